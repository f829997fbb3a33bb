// Number text both ways, 10^6 values per iteration, beside the C library
// (strtol/strtod/snprintf) and std::to_chars/from_chars on the same data;
// and packed-decimal addition of 38- and 88-digit values.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gwapi.h"

namespace {

// Times text conversion of integers, floats, currency and numerics, the runtime's calls and their
// library peers working from the same million values of each kind. The value tables are
// function-local statics filled from one seeded generator, and the text tables are printed from
// them, so rival parsers read the same characters. The marks from settings() must be in place
// before the runtime reads or writes currency or numerics. Numeric addition stands apart: it
// builds its own operands and does one operation per iteration.
constexpr int kValues = 1000000;

// Keeps each text twice under one index: a string for the library parsers and a stream for the
// runtime's. The destructor frees the stream buffers, so a copy would free them a second time;
// hence the deleted copy constructor.
struct Texts {
    std::vector<std::string> text;
    std::vector<GWSTREAM> stream;
    Texts() = default;
    Texts(const Texts &) = delete;
    ~Texts() {
        for (auto &s : stream) GWStreamFreeBuffer(&s);
    }
    // add() passes this to every stream it makes, so it must be set before the first add.
    uint32_t format = GWSTREAMFMT_NATIVE;
    void add(const char *t) {
        text.emplace_back(t);
        GWSTREAM s{};
        GWStreamSet(&s, format, t, uint32_t(std::strlen(t)));
        stream.push_back(s);
    }
};

// One generator with a fixed seed feeds all the value tables. Each table draws from where the last
// one stopped, so its contents depend on which were built before it, and running a filtered set of
// benchmarks can change them.
std::mt19937_64 &rng() {
    static std::mt19937_64 r(20261216);
    return r;
}

// Installs the separators once, through the initializer of a static, however often it is called.
// The texts made here use a point as the decimal mark, so this must come before the runtime parses
// them.
void settings() {
    static bool done = [] {
        GWINTLFORMAT marks{};
        std::strcpy(marks.currencySymbol, "$");
        std::strcpy(marks.thousandSeparator, ",");
        std::strcpy(marks.decimalSeparator, ".");
        return GWPlatSetIntlFormat(&marks) == 0;
    }();
    (void)done;
}

const std::vector<GWINT> &ints() {
    static const std::vector<GWINT> v = [] {
        std::vector<GWINT> out(kValues);
        // Narrowing 64 random bits to GWINT spreads the values over the type's whole range, so
        // about half are negative and most have many digits.
        for (auto &x : out) x = GWINT(rng()());
        return out;
    }();
    return v;
}

const std::vector<double> &doubles() {
    static const std::vector<double> v = [] {
        std::vector<double> out(kValues);
        std::uniform_real_distribution<double> mantissa(-1, 1);
        std::uniform_int_distribution<int> exponent(-30, 30);
        // The exponent is drawn evenly from -30 to 30, so tiny and huge magnitudes are equally
        // common; a mantissa of 0.25 with exponent 3 gives 250.
        for (auto &x : out) x = mantissa(rng()) * std::pow(10.0, exponent(rng()));
        return out;
    }();
    return v;
}

const std::vector<GWCURRENCY> &currencies() {
    static const std::vector<GWCURRENCY> v = [] {
        std::vector<GWCURRENCY> out(kValues);
        // Counts of ten-thousandths: the limits are plus and minus 10,000,000,000.0000.
        std::uniform_int_distribution<int64_t> amount(-100000000000000, 100000000000000);
        for (auto &x : out) x = amount(rng());
        return out;
    }();
    return v;
}

// 38 digits with 10 after the point, as a (38,10) numeric holds them.
const std::vector<GWNUMERIC> &numerics() {
    static const std::vector<GWNUMERIC> v = [] {
        settings();
        std::vector<GWNUMERIC> out(kValues);
        char text[48];
        for (auto &n : out) {
            GWNumericCreate(&n, 38, 10);
            // Takes two draws, as one 64-bit integer can't hold all the digits: up to 19 before
            // the point and exactly 10 after. Zero padding keeps the fraction's places, so a = 42
            // and b = 7 print 42.0000000007. The longest text, 31 characters with its sign, fits
            // the buffer.
            const uint64_t a = rng()() % 10000000000000000000u, b = rng()() % 10000000000u;
            std::snprintf(text, sizeof text, "%s%" PRIu64 ".%010" PRIu64, rng()() & 1 ? "-" : "", a, b);
            GWSTREAM s{};
            GWStreamSet(&s, GWSTREAMFMT_VMBCS, text, uint32_t(std::strlen(text)));
            GWNumericFromStream(&n, &s);
            GWStreamFreeBuffer(&s);
        }
        return out;
    }();
    return v;
}

// Streams in the format the runtime's parser reads: native text for
// integers and floats, VMBCS for currency and numerics.
template <typename Values, typename Print>
const Texts &texts_of(const Values &values, Print print, uint32_t format = GWSTREAMFMT_NATIVE) {
    auto *t = new Texts;  // kept for the whole run
    t->format = format;
    char buf[128];
    for (const auto &v : values) {
        // print must leave a terminated string of at most 127 characters, as add() measures it
        // with strlen.
        print(buf, v);
        t->add(buf);
    }
    return *t;
}

const Texts &int_texts() {
    static const Texts &t = texts_of(ints(), [](char *b, GWINT v) { std::sprintf(b, "%d", v); });
    return t;
}
const Texts &float_texts() {
    static const Texts &t = texts_of(doubles(), [](char *b, double v) { std::sprintf(b, "%.15g", v); });
    return t;
}
const Texts &currency_texts() {
    static const Texts &t = texts_of(currencies(), [](char *b, GWCURRENCY v) {
        // Negating in unsigned arithmetic is defined for every int64_t, the lowest included. The
        // sign is printed apart because the whole part can be zero: -5 gives m = 5 and the text
        // -0.0005.
        const uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
        std::sprintf(b, "%s%" PRIu64 ".%04" PRIu64, v < 0 ? "-" : "", m / 10000, m % 10000);
    }, GWSTREAMFMT_VMBCS);
    return t;
}
const Texts &numeric_texts() {
    static const Texts &t = texts_of(numerics(), [](char *b, GWNUMERIC v) {
        GWSTREAM s{};
        GWStreamFromNumeric(&s, &v, GWSTREAMFMT_VMBCS);
        // Takes the byte after the text as well, which add() needs as the terminator.
        std::memcpy(b, s.buffer, s.length + 1);
        GWStreamFreeBuffer(&s);
    }, GWSTREAMFMT_VMBCS);
    return t;
}

void report(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * kValues);
}

// ---- integers -----------------------------------------------------------

void BM_IntParse_Runtime(benchmark::State &state) {
    const Texts &t = int_texts();
    for (auto _ : state)
        for (const auto &s : t.stream) {
            GWINT v;
            GWIntFromStream(&v, &s);
            benchmark::DoNotOptimize(v);
        }
    report(state);
}
void BM_IntParse_Strtol(benchmark::State &state) {
    const Texts &t = int_texts();
    for (auto _ : state)
        for (const auto &s : t.text) benchmark::DoNotOptimize(std::strtol(s.c_str(), nullptr, 10));
    report(state);
}
void BM_IntFormat_Runtime(benchmark::State &state) {
    GWSTREAM s{};
    for (auto _ : state)
        for (GWINT v : ints()) {
            GWStreamFromInt(&s, &v, GWSTREAMFMT_NATIVE);
            benchmark::DoNotOptimize(s.buffer);
        }
    GWStreamFreeBuffer(&s);
    report(state);
}
void BM_IntFormat_Snprintf(benchmark::State &state) {
    char buf[16];
    for (auto _ : state)
        for (GWINT v : ints()) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%d", v));
    report(state);
}

// ---- floats -------------------------------------------------------------

void BM_FloatParse_Runtime(benchmark::State &state) {
    const Texts &t = float_texts();
    for (auto _ : state)
        for (const auto &s : t.stream) {
            double v;
            GWFloatFromStream(&v, &s);
            benchmark::DoNotOptimize(v);
        }
    report(state);
}
void BM_FloatParse_Strtod(benchmark::State &state) {
    const Texts &t = float_texts();
    for (auto _ : state)
        for (const auto &s : t.text) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    report(state);
}
void BM_FloatParse_FromChars(benchmark::State &state) {
    const Texts &t = float_texts();
    for (auto _ : state)
        for (const auto &s : t.text) {
            double v;
            // from_chars takes a pointer range and ignores the locale, where strtod needs a
            // terminated string and follows the locale's decimal point.
            std::from_chars(s.data(), s.data() + s.size(), v);
            benchmark::DoNotOptimize(v);
        }
    report(state);
}
void BM_FloatFormat_Runtime(benchmark::State &state) {
    GWSTREAM s{};
    for (auto _ : state)
        for (const double &v : doubles()) {
            GWStreamFromFloat(&s, &v, GWSTREAMFMT_NATIVE);
            benchmark::DoNotOptimize(s.buffer);
        }
    GWStreamFreeBuffer(&s);
    report(state);
}
void BM_FloatFormat_Snprintf(benchmark::State &state) {
    char buf[32];
    for (auto _ : state)
        for (double v : doubles()) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.15g", v));
    report(state);
}
void BM_FloatFormat_ToChars(benchmark::State &state) {
    // General format with precision 15 gives the same text as %.15g in the C locale. to_chars
    // writes no terminator, only returning the end of the text.
    char buf[32];
    for (auto _ : state)
        for (double v : doubles())
            benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr);
    report(state);
}

// ---- currency -----------------------------------------------------------

void BM_CurrencyParse_Runtime(benchmark::State &state) {
    settings();
    const Texts &t = currency_texts();
    for (auto _ : state)
        for (const auto &s : t.stream) {
            GWCURRENCY v;
            GWCurrencyFromStream(&v, &s);
            benchmark::DoNotOptimize(v);
        }
    report(state);
}
// strtod yields the nearest double rather than a count of ten-thousandths, so the comparison is of
// speed, not of equal results.
void BM_CurrencyParse_Strtod(benchmark::State &state) {
    const Texts &t = currency_texts();
    for (auto _ : state)
        for (const auto &s : t.text) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    report(state);
}
void BM_CurrencyFormat_Runtime(benchmark::State &state) {
    settings();
    GWSTREAM s{};
    for (auto _ : state)
        for (const GWCURRENCY &v : currencies()) {
            GWStreamFromCurrency(&s, &v, GWSTREAMFMT_VMBCS);
            benchmark::DoNotOptimize(s.buffer);
        }
    GWStreamFreeBuffer(&s);
    report(state);
}
void BM_CurrencyFormat_Snprintf(benchmark::State &state) {
    char buf[32];
    for (auto _ : state)
        for (GWCURRENCY v : currencies()) {
            const uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
            benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%04" PRIu64,
                                                   v < 0 ? "-" : "", m / 10000, m % 10000));
        }
    report(state);
}

// ---- numeric (38 digits, scale 10) ---------------------------------------

void BM_NumericParse_Runtime(benchmark::State &state) {
    settings();
    const Texts &t = numeric_texts();
    GWNUMERIC n;
    GWNumericCreate(&n, 38, 10);
    for (auto _ : state)
        for (const auto &s : t.stream) {
            GWNumericFromStream(&n, &s);
            benchmark::DoNotOptimize(n);
        }
    report(state);
}
// These texts run to 29 digits, more than a double can hold, so strtod rounds them.
void BM_NumericParse_Strtod(benchmark::State &state) {
    const Texts &t = numeric_texts();
    for (auto _ : state)
        for (const auto &s : t.text) benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
    report(state);
}
void BM_NumericFormat_Runtime(benchmark::State &state) {
    settings();
    // A local copy lets the loop bind non-const references, so no GWNUMERIC is copied in the timed
    // part.
    std::vector<GWNUMERIC> values = numerics();
    GWSTREAM s{};
    for (auto _ : state)
        for (GWNUMERIC &v : values) {
            GWStreamFromNumeric(&s, &v, GWSTREAMFMT_VMBCS);
            benchmark::DoNotOptimize(s.buffer);
        }
    GWStreamFreeBuffer(&s);
    report(state);
}
void BM_NumericFormat_Snprintf(benchmark::State &state) {
    // The nearest C library peer: the same values as doubles, all 38 digits.
    std::vector<double> values;
    for (GWNUMERIC v : numerics()) {
        double f;
        GWFloatFromNumeric(&f, &v);
        values.push_back(f);
    }
    char buf[64];
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.38g", v));
    report(state);
}

// ---- numeric addition ---------------------------------------------------

void numeric_add(benchmark::State &state, int precision, int scale) {
    GWNUMERIC a, b, r;
    GWNumericCreate(&a, precision, scale);
    GWNumericCreate(&b, precision, scale);
    GWNumericCreate(&r, precision, scale);
    for (int i = 0; i < precision; i += 2) {
        // Two decimal digits go in each byte, so 38 digits fill 19 bytes and 88 fill 44. The steps
        // keep both halves of a byte at 9 or below: a cycles through 0x12, 0x14, 0x16, 0x18, 0x13,
        // 0x15, 0x17 and b through 0x45, 0x47, 0x46.
        a.digits[i / 2] = uint8_t(0x12 + i % 7);
        b.digits[i / 2] = uint8_t(0x45 + i % 3);
    }
    a.digits[0] &= 0x0F;  // room for the carry
    b.digits[0] &= 0x0F;
    for (auto _ : state) {
        GWNumericAdd(&r, &a, &b);
        benchmark::DoNotOptimize(r);
        b.sign ^= 1;  // alternate addition and subtraction
    }
    // One addition per iteration, so report(), which counts kValues, doesn't fit here.
    state.SetItemsProcessed(state.iterations());
}
void BM_NumericAdd38(benchmark::State &state) { numeric_add(state, 38, 10); }
void BM_NumericAdd88(benchmark::State &state) { numeric_add(state, 88, 44); }

}  // namespace

// One iteration is a million conversions, so times are shown in milliseconds, and iterations
// repeat until at least half a second has been measured.
#define GW_NUMBER_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->MinTime(0.5)
GW_NUMBER_BENCH(BM_IntParse_Runtime);
GW_NUMBER_BENCH(BM_IntParse_Strtol);
GW_NUMBER_BENCH(BM_IntFormat_Runtime);
GW_NUMBER_BENCH(BM_IntFormat_Snprintf);
GW_NUMBER_BENCH(BM_FloatParse_Runtime);
GW_NUMBER_BENCH(BM_FloatParse_Strtod);
GW_NUMBER_BENCH(BM_FloatParse_FromChars);
GW_NUMBER_BENCH(BM_FloatFormat_Runtime);
GW_NUMBER_BENCH(BM_FloatFormat_Snprintf);
GW_NUMBER_BENCH(BM_FloatFormat_ToChars);
GW_NUMBER_BENCH(BM_CurrencyParse_Runtime);
GW_NUMBER_BENCH(BM_CurrencyParse_Strtod);
GW_NUMBER_BENCH(BM_CurrencyFormat_Runtime);
GW_NUMBER_BENCH(BM_CurrencyFormat_Snprintf);
GW_NUMBER_BENCH(BM_NumericParse_Runtime);
GW_NUMBER_BENCH(BM_NumericParse_Strtod);
GW_NUMBER_BENCH(BM_NumericFormat_Runtime);
GW_NUMBER_BENCH(BM_NumericFormat_Snprintf);
BENCHMARK(BM_NumericAdd38);
BENCHMARK(BM_NumericAdd88);
