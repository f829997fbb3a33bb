// Fieldlists of many fields: finding a field by name and merging by name.
// The lookup through the per-column index is set beside a scan of the
// same list (the names compared in slot order, as a lookup without an
// index would), so the figures show how both grow with the list.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gwapi.h"

namespace {

struct Runtime {
    Runtime() { GWSystemInit(0); }
    ~Runtime() { GWSystemTerm(); }
};

struct Text {
    GWSTREAM s{};
    explicit Text(const std::string &t) {
        GWStreamSet(&s, GWSTREAMFMT_VMBCS, t.data(), static_cast<uint32_t>(t.size()));
    }
    ~Text() { GWStreamFreeBuffer(&s); }
};

std::string column(int i) { return "Column_" + std::to_string(i); }

GWFIELDLIST make_list(int n, GWINT records, bool reversed = false) {
    GWFIELDLIST l = 0;
    GWFieldlistAlloc(&l, records, 0);
    for (int i = 0; i < n; ++i) {
        Text name(column(reversed ? n - 1 - i : i));
        GWFieldlistAppend(l, &name.s, GWTYPE_INT, nullptr);
    }
    return l;
}

// Looks up names spread over the whole list, in upper case.
void BM_LookupByName(benchmark::State &state) {
    Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    const GWFIELDLIST l = make_list(n, 1);
    std::vector<std::string> probes;
    for (int i = 0; i < 64; ++i) {
        std::string p = column(static_cast<int>((i * 7919L) % n));
        for (char &c : p) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        probes.push_back(p);
    }
    size_t i = 0;
    for (auto _ : state) {
        Text probe(probes[i++ % probes.size()]);
        GWINT slot = 0;
        benchmark::DoNotOptimize(GWFieldlistLookup(l, &probe.s, nullptr, &slot));
    }
    GWFieldlistFree(l);
}
BENCHMARK(BM_LookupByName)->RangeMultiplier(10)->Range(10, 10000);

// The same lookups as a scan: every name compared until the match.
void BM_LookupByScan(benchmark::State &state) {
    Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    const GWFIELDLIST l = make_list(n, 1);
    size_t i = 0;
    for (auto _ : state) {
        Text probe(column(static_cast<int>((i++ * 7919L) % n)));
        const GWSTREAM *name = nullptr;
        for (int t = 1; GWFieldlistList(l, t, nullptr, nullptr, nullptr, nullptr, &name) == 0; t = 2) {
            GWINT order = 1;
            if (name->length == probe.s.length && GWStreamCompare(&probe.s, name, &order) == 0 && order == 0)
                break;
        }
        benchmark::DoNotOptimize(name);
    }
    GWFieldlistFree(l);
}
BENCHMARK(BM_LookupByScan)->RangeMultiplier(10)->Range(10, 10000);

// Merging a data list into a names list of the same names in reverse order.
void BM_MergeByName(benchmark::State &state) {
    Runtime runtime;
    const int n = static_cast<int>(state.range(0));
    const GWFIELDLIST names = make_list(n, 0);
    const GWFIELDLIST data = make_list(n, 4, true);
    for (auto _ : state) {
        GWFIELDLIST merged = 0;
        if (GWFieldlistMerge(&merged, names, data, GWMERGEF_BYNAME) != 0) state.SkipWithError("merge failed");
        GWFieldlistFree(merged);
    }
    state.SetItemsProcessed(state.iterations() * n);
    GWFieldlistFree(data);
    GWFieldlistFree(names);
}
BENCHMARK(BM_MergeByName)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace
