// Character services: loading the table file and opening sessions on it.
// Peer: mapping and unmapping the same file with nothing else, the floor
// of a first load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "xstxt.h"

namespace {

XSTXTSTATUS init(xsTXTAnchorBlock *&anchor) {
    xsTXTTLBPath path = {};
    strncpy(path.path, XSTXT_BENCH_TABLE, sizeof path.path - 1);
    const xsTXTInitBlock block = {&path, 0, 0};
    return xsTXTInit(&anchor, &block);
}

// A first load: registry entry, mapping, directory check, pivot sessions.
void BM_InitExitFirstLoad(benchmark::State &state) {
    for (auto _ : state) {
        xsTXTAnchorBlock *anchor = nullptr;
        if (init(anchor) != 0) {
            state.SkipWithError("xsTXTInit failed");
            return;
        }
        xsTXTExit(&anchor);
    }
}
BENCHMARK(BM_InitExitFirstLoad)->Unit(benchmark::kMicrosecond);

// Another anchor on a file the process has already loaded.
void BM_InitExitShared(benchmark::State &state) {
    xsTXTAnchorBlock *held = nullptr;
    if (init(held) != 0) {
        state.SkipWithError("xsTXTInit failed");
        return;
    }
    for (auto _ : state) {
        xsTXTAnchorBlock *anchor = nullptr;
        init(anchor);
        xsTXTExit(&anchor);
    }
    xsTXTExit(&held);
}
BENCHMARK(BM_InitExitShared)->Unit(benchmark::kMicrosecond);

void BM_MapFilePeer(benchmark::State &state) {
    for (auto _ : state) {
        const int fd = open(XSTXT_BENCH_TABLE, O_RDONLY | O_CLOEXEC);
        struct stat st;
        fstat(fd, &st);
        void *view = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        benchmark::DoNotOptimize(view);
        munmap(view, static_cast<std::size_t>(st.st_size));
    }
}
BENCHMARK(BM_MapFilePeer)->Unit(benchmark::kMicrosecond);

// Opening and closing a session once the file is mapped: argument 0 the
// csid, argument 1 the optimization group.
void BM_OpenCloseSession(benchmark::State &state) {
    xsTXTAnchorBlock *anchor = nullptr;
    if (init(anchor) != 0) {
        state.SkipWithError("xsTXTInit failed");
        return;
    }
    const uint16_t csid = static_cast<uint16_t>(state.range(0));
    const uint8_t group = static_cast<uint8_t>(state.range(1));
    for (auto _ : state) {
        xsTXTStrSession *session = nullptr;
        if (xsTXTOpenStrSession(&session, XSTXT_LOCALE_PAIR, "USen", csid, group, nullptr, anchor) != 0) {
            state.SkipWithError("xsTXTOpenStrSession failed");
            break;
        }
        xsTXTCloseStrSession(session);
    }
    xsTXTExit(&anchor);
}
BENCHMARK(BM_OpenCloseSession)
    ->Args({160, 1})   // Unicode
    ->Args({256, 1})   // VMBCS with its companion session on csid 9
    ->Args({9, 1})     // cp850
    ->Args({18, 1})    // cp932, a double-byte set
    ->Unit(benchmark::kMicrosecond);

// The runtime's way: locale from the platform's language abbreviation.
void BM_OpenCloseSessionPlatformLocale(benchmark::State &state) {
    xsTXTAnchorBlock *anchor = nullptr;
    if (init(anchor) != 0) {
        state.SkipWithError("xsTXTInit failed");
        return;
    }
    for (auto _ : state) {
        xsTXTStrSession *session = nullptr;
        xsTXTOpenStrSession(&session, 0, "ENU", 256, 1, nullptr, anchor);
        xsTXTCloseStrSession(session);
    }
    xsTXTExit(&anchor);
}
BENCHMARK(BM_OpenCloseSessionPlatformLocale)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---------------------------------------------------------------------------
// Comparison and case: xsTXTEqual in a Unicode session on two equal texts
// of about 1 MB that differ in case only (the comparison walks them whole),
// and xsTXTConv to upper case of about 1 MB, in place.
// Argument 0: the comparison flags; argument 1: 0 ASCII text, 1 non-ASCII
// (Latin letters with accents, Greek and Cyrillic).

namespace {

std::u16string bench_text(bool nonAscii, bool upper) {
    const char16_t *ascii = upper ? u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. " : u"the quick brown fox jumps over the lazy dog. ";
    const char16_t *other = upper ? u"\u00C9T\u00C9 \u00C0 M\u00DCNCHEN \u0391\u0392\u0393\u0394 \u041F\u0420\u0418\u0412\u0415\u0422 "
                                  : u"\u00E9t\u00E9 \u00E0 m\u00FCnchen \u03B1\u03B2\u03B3\u03B4 \u043F\u0440\u0438\u0432\u0435\u0442 ";
    const std::u16string piece = nonAscii ? other : ascii;
    std::u16string text;
    while (text.size() * 2 < (1u << 20)) text += piece;
    return text;
}

class UnicodeSession {
public:
    UnicodeSession() {
        if (init(anchor_) != 0) return;
        if (xsTXTOpenStrSession(&session_, XSTXT_LOCALE_PAIR, "USen", 160, 1, nullptr, anchor_) != 0) session_ = nullptr;
    }
    ~UnicodeSession() {
        xsTXTCloseStrSession(session_);
        if (anchor_) xsTXTExit(&anchor_);
    }
    xsTXTStrSession *get() const { return session_; }

private:
    xsTXTAnchorBlock *anchor_ = nullptr;
    xsTXTStrSession *session_ = nullptr;
};

void BM_EqualUnicode(benchmark::State &state) {
    UnicodeSession session;
    if (!session.get()) {
        state.SkipWithError("no session");
        return;
    }
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    const bool nonAscii = state.range(1) != 0;
    const std::u16string a = bench_text(nonAscii, false);
    // Flag 1 compares the text with its upper-case form, flag 0 with a copy.
    const std::u16string b = flags & 1 ? bench_text(nonAscii, true) : a;
    for (auto _ : state) {
        int16_t result = 9;
        xsTXTEqual(session.get(), a.c_str(), b.c_str(), flags, &result);
        if (result != 0) {
            state.SkipWithError("texts compare unequal");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(a.size() * 2));
}
BENCHMARK(BM_EqualUnicode)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_ConvUpperUnicode(benchmark::State &state) {
    UnicodeSession session;
    if (!session.get()) {
        state.SkipWithError("no session");
        return;
    }
    const std::u16string source = bench_text(state.range(0) != 0, false);
    std::u16string work;
    for (auto _ : state) {
        state.PauseTiming();
        work = source;
        state.ResumeTiming();
        xsTXTConv(session.get(), &work[0], work.c_str(), 0x1);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size() * 2));
}
BENCHMARK(BM_ConvUpperUnicode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
