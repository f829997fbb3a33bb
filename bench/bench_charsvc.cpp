// Character services: loading the table file and opening sessions on it.
// Peer: mapping and unmapping the same file with nothing else, the floor
// of a first load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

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
