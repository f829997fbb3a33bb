// Character set translation: this library's engine beside glibc iconv and
// ICU's converters, on the same text of about 1 MB per pair.
//   Western (ASCII-heavy): cp1252 and UTF-8 to and from Unicode (UTF-16LE)
//   Cyrillic: cp1251 to and from Unicode
//   Japanese: cp932 to and from Unicode
//   VMBCS to and from Unicode, Western text in a group 1 session and
//   Japanese text in a group 0x10 session.  Neither peer knows VMBCS; their
//   rows for it translate the same text between UTF-8 and UTF-16, the
//   nearest multi-byte form they have.
// Every benchmark reports bytes processed (the source bytes), so the
// figures read as MB/s of input; ratios are taken between the rows of a
// pair.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unicode/ucnv.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "xstxt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The texts, in UTF-8.
const char kWestern[] =
    "The committee met on Tuesday to review the quarterly figures. Sales in the northern region rose by 4.5%, "
    "while costs stayed flat at 12,300 EUR (12.300 €). Müller & Söhne GmbH asked for a revised offer; the café in "
    "São Paulo will open naïvely late — \"déjà vu\". Please send the signed contract, the invoice and the delivery "
    "note before Friday.\r\n";
const char kCyrillic[] =
    "Съешь же ещё этих мягких французских булок, да выпей чаю. В чащах юга жил бы цитрус? Да, но фальшивый "
    "экземпляр! Отчёт за 2024 год готов.\r\n";
const char kJapanese[] =
    "東京都の天気は晴れ時々曇り、最高気温は25度です。カタカナとひらがなを含む日本語の文章（ERPシステム）を変換します。"
    "\r\n";

constexpr std::size_t kTarget = 1 << 20;

std::string repeat(const char *piece) {
    std::string s;
    while (s.size() < kTarget) s += piece;
    return s;
}

// The text in a set, through iconv (setting up only).
Bytes iconv_all(const std::string &utf8, const char *to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    Bytes out(utf8.size() * 4 + 16);
    char *in = const_cast<char *>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char *o = reinterpret_cast<char *>(out.data());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

struct Library {
    xsTXTAnchorBlock *anchor = nullptr;
    std::map<std::string, xsTXTStrSession *> sessions;
    Library() {
        xsTXTTLBPath path = {};
        strncpy(path.path, XSTXT_BENCH_TABLE, sizeof path.path - 1);
        const xsTXTInitBlock block = {&path, 0, 0};
        xsTXTInit(&anchor, &block);
    }
    xsTXTStrSession *session(uint16_t csid, uint8_t group = 1, const char *locale = "****") {
        const std::string key = std::to_string(csid) + "/" + std::to_string(group);
        auto it = sessions.find(key);
        if (it != sessions.end()) return it->second;
        xsTXTStrSession *s = nullptr;
        xsTXTOpenStrSession(&s, XSTXT_LOCALE_PAIR, locale, csid, group, nullptr, anchor);
        return sessions[key] = s;
    }
};

Library &library() {
    static Library lib;
    return lib;
}

struct Pair {
    const char *name;
    const char *text;
    // This library.
    uint16_t fromCsid, toCsid;
    uint8_t fromGroup, toGroup;
    const char *locale;
    // The peers' names of the two sets (iconv, ICU).
    const char *fromIconv, *toIconv, *fromIcu, *toIcu;
};

// The source of a pair in its own set.
const Bytes &source_of(const Pair &p) {
    static std::map<std::string, Bytes> cache;
    auto it = cache.find(p.name);
    if (it != cache.end()) return it->second;
    const std::string utf8 = repeat(p.text);
    Bytes bytes;
    if (p.fromCsid == 256) {
        // VMBCS through this library, from Unicode.
        const Bytes units = iconv_all(utf8, "UTF-16LE");
        bytes.resize(units.size() * 2 + 16);
        const uint32_t length = static_cast<uint32_t>(units.size());
        const xsTXTXlateOptions opts = {0x1, 0, nullptr, nullptr, nullptr};
        xsTXTXlateResult r;
        xsTXTCpyXlateExt(library().session(256, p.fromGroup, p.locale), library().session(160), bytes.data(),
                         static_cast<uint32_t>(bytes.size()), units.data(), &length, &opts, nullptr, &r);
        bytes.resize(r.outputBytes);
    } else {
        bytes = iconv_all(utf8, p.fromIconv);
    }
    return cache[p.name] = bytes;
}

void run_library(benchmark::State &state, const Pair &p) {
    const Bytes &src = source_of(p);
    xsTXTStrSession *from = library().session(p.fromCsid, p.fromGroup, p.locale);
    xsTXTStrSession *to = library().session(p.toCsid, p.toGroup, p.locale);
    if (!from || !to) {
        state.SkipWithError("no session");
        return;
    }
    Bytes out(src.size() * 4 + 64);
    const uint32_t length = static_cast<uint32_t>(src.size());
    const xsTXTXlateOptions opts = {0x1, 0, nullptr, nullptr, nullptr};
    xsTXTXlateResult r = {};
    for (auto _ : state) {
        xsTXTCpyXlateExt(to, from, out.data(), static_cast<uint32_t>(out.size()), src.data(), &length, &opts, nullptr,
                         &r);
        benchmark::DoNotOptimize(out.data());
    }
    if (r.flags & 0x401) state.SkipWithError("characters lost or output truncated");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
    state.counters["out_bytes"] = r.outputBytes;
}

void run_iconv(benchmark::State &state, const Pair &p) {
    const Bytes &own = source_of(p);
    // VMBCS rows: the same text from UTF-8 (or to it).
    const Bytes src = p.fromCsid == 256 ? iconv_all(repeat(p.text), p.fromIconv) : own;
    iconv_t cd = iconv_open(p.toIconv, p.fromIconv);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    Bytes out(src.size() * 4 + 64);
    for (auto _ : state) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(reinterpret_cast<const char *>(src.data()));
        size_t inLeft = src.size(), outLeft = out.size();
        char *o = reinterpret_cast<char *>(out.data());
        iconv(cd, &in, &inLeft, &o, &outLeft);
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

void run_icu(benchmark::State &state, const Pair &p) {
    const Bytes &own = source_of(p);
    const Bytes src = p.fromCsid == 256 ? iconv_all(repeat(p.text), p.fromIconv) : own;
    UErrorCode err = U_ZERO_ERROR;
    const bool fromUnicode = strcmp(p.fromIcu, "UTF-16LE") == 0;
    UConverter *cnv = ucnv_open(fromUnicode ? p.toIcu : p.fromIcu, &err);
    if (U_FAILURE(err)) {
        state.SkipWithError("ucnv_open failed");
        return;
    }
    Bytes out(src.size() * 4 + 64);
    for (auto _ : state) {
        err = U_ZERO_ERROR;
        ucnv_reset(cnv);
        int32_t n;
        if (fromUnicode)
            n = ucnv_fromUChars(cnv, reinterpret_cast<char *>(out.data()), static_cast<int32_t>(out.size()),
                                reinterpret_cast<const UChar *>(src.data()), static_cast<int32_t>(src.size() / 2), &err);
        else
            n = ucnv_toUChars(cnv, reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size() / 2),
                              reinterpret_cast<const char *>(src.data()), static_cast<int32_t>(src.size()), &err);
        benchmark::DoNotOptimize(n);
    }
    ucnv_close(cnv);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}

const Pair kPairs[] = {
    {"cp1252_to_unicode", kWestern, 82, 160, 1, 1, "****", "CP1252", "UTF-16LE", "windows-1252", "UTF-16LE"},
    {"unicode_to_cp1252", kWestern, 160, 82, 1, 1, "****", "UTF-16LE", "CP1252", "UTF-16LE", "windows-1252"},
    {"utf8_to_unicode", kWestern, 171, 160, 1, 1, "****", "UTF-8", "UTF-16LE", "UTF-8", "UTF-16LE"},
    {"unicode_to_utf8", kWestern, 160, 171, 1, 1, "****", "UTF-16LE", "UTF-8", "UTF-16LE", "UTF-8"},
    {"cp1251_to_unicode", kCyrillic, 81, 160, 1, 1, "****", "CP1251", "UTF-16LE", "windows-1251", "UTF-16LE"},
    {"unicode_to_cp1251", kCyrillic, 160, 81, 1, 1, "****", "UTF-16LE", "CP1251", "UTF-16LE", "windows-1251"},
    {"cp932_to_unicode", kJapanese, 18, 160, 1, 1, "****", "CP932", "UTF-16LE", "windows-31j", "UTF-16LE"},
    {"unicode_to_cp932", kJapanese, 160, 18, 1, 1, "****", "UTF-16LE", "CP932", "UTF-16LE", "windows-31j"},
    {"vmbcs_to_unicode_western", kWestern, 256, 160, 1, 1, "USen", "UTF-8", "UTF-16LE", "UTF-8", "UTF-16LE"},
    {"unicode_to_vmbcs_western", kWestern, 160, 256, 1, 1, "USen", "UTF-16LE", "UTF-8", "UTF-16LE", "UTF-8"},
    {"vmbcs_to_unicode_japanese", kJapanese, 256, 160, 0x10, 1, "JPja", "UTF-8", "UTF-16LE", "UTF-8", "UTF-16LE"},
    {"unicode_to_vmbcs_japanese", kJapanese, 160, 256, 1, 0x10, "JPja", "UTF-16LE", "UTF-8", "UTF-16LE", "UTF-8"},
};

int register_all() {
    for (const Pair &p : kPairs) {
        benchmark::RegisterBenchmark((std::string("xlate/") + p.name + "/library").c_str(),
                                     [&p](benchmark::State &s) { run_library(s, p); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("xlate/") + p.name + "/iconv").c_str(),
                                     [&p](benchmark::State &s) { run_iconv(s, p); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("xlate/") + p.name + "/icu").c_str(),
                                     [&p](benchmark::State &s) { run_icu(s, p); })
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int kRegistered = register_all();

}  // namespace
