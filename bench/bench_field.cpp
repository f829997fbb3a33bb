// Field values: typed get and set of 10^6 scalars through the handle
// store (beside a plain array walk of the same values, the floor), with
// other fields live in the store so that lookups walk real chains; and
// converting a 10^4-value text field into an int field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gwapi.h"

namespace {

constexpr int kValues = 1000000;
constexpr int kTextValues = 10000;

// The runtime with a few hundred other fields in the store.
struct Runtime {
    std::vector<GWFIELD> others;
    Runtime() {
        GWSystemInit(0);
        for (int i = 0; i < 1000; ++i) {
            GWFIELD f = 0;
            GWFieldAlloc(&f, GWTYPE_INT, 1);
            others.push_back(f);
        }
    }
    ~Runtime() {
        for (GWFIELD f : others) GWFieldFree(f);
        GWSystemTerm();
    }
};

void BM_FieldSetInt(benchmark::State &state) {
    Runtime rt;
    GWFIELD f = 0;
    GWFieldAlloc(&f, GWTYPE_INT, kValues);
    for (auto _ : state) {
        for (GWINT i = 1; i <= kValues; ++i) GWFieldSetInt(f, uint32_t(i), &i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    GWFieldFree(f);
}
BENCHMARK(BM_FieldSetInt)->Unit(benchmark::kMillisecond);

void BM_FieldGetInt(benchmark::State &state) {
    Runtime rt;
    GWFIELD f = 0;
    GWFieldAlloc(&f, GWTYPE_INT, kValues);
    for (GWINT i = 1; i <= kValues; ++i) GWFieldSetInt(f, uint32_t(i), &i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (uint32_t i = 1; i <= uint32_t(kValues); ++i) {
            GWINT v;
            int isNull;
            GWFieldGetInt(f, i, &v, &isNull);
            sum += v + isNull;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    GWFieldFree(f);
}
BENCHMARK(BM_FieldGetInt)->Unit(benchmark::kMillisecond);

void BM_FieldSetFloatIntoInt(benchmark::State &state) {
    Runtime rt;
    GWFIELD f = 0;
    GWFieldAlloc(&f, GWTYPE_INT, kValues);
    for (auto _ : state) {
        for (uint32_t i = 1; i <= uint32_t(kValues); ++i) {
            const GWFLOAT v = i * 0.5;
            GWFieldSetFloat(f, i, &v);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    GWFieldFree(f);
}
BENCHMARK(BM_FieldSetFloatIntoInt)->Unit(benchmark::kMillisecond);

// The same values through the record buffer's pointers, once per value:
// what a connector filling the buffer in place pays.
void BM_FieldBufferWalk(benchmark::State &state) {
    Runtime rt;
    GWFIELD f = 0;
    GWFieldAlloc(&f, GWTYPE_INT, kValues);
    void *values = nullptr;
    uint32_t *nulls = nullptr;
    GWFieldGetBuffer(f, 1, &values, &nulls);
    GWINT *v = static_cast<GWINT *>(values);
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) {
            v[i] = i;
            nulls[i] = 0;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    GWFieldFree(f);
}
BENCHMARK(BM_FieldBufferWalk)->Unit(benchmark::kMillisecond);

void BM_FieldConvertTextToInt(benchmark::State &state) {
    Runtime rt;
    GWFIELD text = 0, ints = 0;
    GWFieldAlloc(&text, GWTYPE_TEXT, kTextValues);
    GWFieldAlloc(&ints, GWTYPE_INT, kTextValues);
    for (uint32_t i = 1; i <= uint32_t(kTextValues); ++i) {
        const std::string s = std::to_string(int64_t(i) * 7919 - 40000000);
        GWSTREAM v{};
        GWStreamSet(&v, GWSTREAMFMT_NATIVE, s.data(), uint32_t(s.size()));
        GWFieldSetStream(text, i, &v);
        GWStreamFreeBuffer(&v);
    }
    for (auto _ : state) {
        GWSTATUS rc = GWFieldConvert(ints, 1, text, 1, kTextValues);
        benchmark::DoNotOptimize(rc);
    }
    state.SetItemsProcessed(state.iterations() * kTextValues);
    GWFieldFree(text);
    GWFieldFree(ints);
}
BENCHMARK(BM_FieldConvertTextToInt)->Unit(benchmark::kMicrosecond);

}  // namespace
