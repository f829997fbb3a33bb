// Datetime text both ways beside the C library: GWDatetimeFromStream against
// strptime + timegm, GWStreamFromDatetime against gmtime_r + strftime, over
// the same 10^6 moments.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <string>
#include <vector>

#include "gwapi.h"

namespace {

// Times four conversions over one table of a million moments, each held as text, as seconds and as
// a GWDATETIME under the same index. Both parsers read the text; the runtime's formatter starts
// from the GWDATETIME values and the C library's from the seconds. Every benchmark calls moments()
// before its timed loop, so neither starting the runtime nor filling the table on the first call
// is measured.
constexpr int kValues = 1000000;

struct Moments {
    std::vector<std::string> text;  // "%m/%d/%Y %H:%M:%S", the runtime's US form in 24-hour time
    std::vector<time_t> seconds;
    std::vector<GWDATETIME> values;

    Moments() {
        GWSystemInit(0);
        GWINTLFORMAT intl{};
        // Date order, separators and the 24-hour flag must describe the layout strftime writes
        // below, and be set before the runtime converts anything.
        intl.dateOrder = 1;
        intl.flags = GWINTLF_24HOUR;
        std::strcpy(intl.dateSeparator, "/");
        intl.dateSeparatorLength = 1;
        std::strcpy(intl.timeSeparator, ":");
        intl.timeSeparatorLength = 1;
        std::strcpy(intl.decimalSeparator, ".");
        intl.decimalSeparatorLength = 1;
        GWPlatSetIntlFormat(&intl);
        uint64_t state = 88172645463325252ull;
        for (int i = 0; i < kValues; ++i) {
            // A xorshift step from a fixed start, so every run gets the same moments. A state of
            // zero would stay zero.
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const time_t t = static_cast<time_t>(state % 4102444800ull);  // 1970 to 2100
            struct tm parts {};
            gmtime_r(&t, &parts);
            char buffer[32];
            strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &parts);
            text.emplace_back(buffer);
            seconds.push_back(t);
            // Time of day in hundredths of a second, then the day number: t = 90061, one day and
            // 3661 seconds, gives {366100, 2440589}.
            GWDATETIME dt{static_cast<uint32_t>(t % 86400) * 100,
                          static_cast<uint32_t>(t / 86400 + 2440588)};
            values.push_back(dt);
        }
    }
};

Moments &moments() {
    static Moments m;
    return m;
}

void DatetimeParse(benchmark::State &state) {
    Moments &m = moments();
    GWSTREAM text{};
    GWDATETIME value;
    for (auto _ : state) {
        for (const std::string &s : m.text) {
            // Setting the stream is part of the measured time; strptime reads its string directly.
            GWStreamSet(&text, GWSTREAMFMT_VMBCS, s.data(), static_cast<uint32_t>(s.size()));
            benchmark::DoNotOptimize(GWDatetimeFromStream(&value, &text));
        }
    }
    GWStreamFreeBuffer(&text);
    state.SetItemsProcessed(state.iterations() * kValues);
}

void StrptimeParse(benchmark::State &state) {
    Moments &m = moments();
    for (auto _ : state) {
        for (const std::string &s : m.text) {
            // Cleared for each text, since strptime sets only what its format names. timegm takes
            // the fields as UTC, matching gmtime_r.
            struct tm parts {};
            strptime(s.c_str(), "%m/%d/%Y %H:%M:%S", &parts);
            benchmark::DoNotOptimize(timegm(&parts));
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void DatetimeFormat(benchmark::State &state) {
    Moments &m = moments();
    GWSTREAM text{};
    for (auto _ : state) {
        for (const GWDATETIME &v : m.values)
            benchmark::DoNotOptimize(GWStreamFromDatetime(&text, &v, GWSTREAMFMT_VMBCS));
    }
    GWStreamFreeBuffer(&text);
    state.SetItemsProcessed(state.iterations() * kValues);
}

void StrftimeFormat(benchmark::State &state) {
    Moments &m = moments();
    char buffer[32];
    for (auto _ : state) {
        for (time_t t : m.seconds) {
            struct tm parts {};
            // Splitting the seconds into calendar fields is timed too, as the runtime also starts
            // from an unsplit value.
            gmtime_r(&t, &parts);
            benchmark::DoNotOptimize(strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &parts));
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

}  // namespace

BENCHMARK(DatetimeParse)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StrptimeParse)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DatetimeFormat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StrftimeFormat)->Unit(benchmark::kMillisecond)->Iterations(1);
