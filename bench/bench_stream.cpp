#include <benchmark/benchmark.h>

#include "gwapi.h"

// Short values live in the small block: resetting them must not allocate.
static void BM_StreamSetShort(benchmark::State &state) {
    GWSTREAM s{};
    for (auto _ : state) {
        GWStreamSet(&s, GWSTREAMFMT_VMBCS, "abcdef", 6);
        GWStreamSet(&s, GWSTREAMFMT_VMBCS, "xyz", 3);
        benchmark::DoNotOptimize(s.buffer);
    }
    GWStreamFreeBuffer(&s);
}
BENCHMARK(BM_StreamSetShort);
