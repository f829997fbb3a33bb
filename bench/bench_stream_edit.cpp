#include <benchmark/benchmark.h>

#include <string>

#include "gwapi.h"

namespace {

// Append and extract need the runtime; one start per benchmark run.
struct Runtime {
    Runtime() { GWSystemInit(0); }
    ~Runtime() { GWSystemTerm(); }
};

std::string value_of(benchmark::State &state) {
    return std::string(static_cast<size_t>(state.range(0)), 'v');
}

// Destination = first + second into a separate record; short values stay
// in the small block.
void BM_StreamAppend(benchmark::State &state) {
    Runtime runtime;
    const std::string text = value_of(state);
    GWSTREAM a{}, b{}, d{};
    GWStreamSet(&a, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    GWStreamSet(&b, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    for (auto _ : state) {
        GWStreamAppend(&d, &a, &b);
        benchmark::DoNotOptimize(d.buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * state.range(0));
    GWStreamFreeBuffer(&a);
    GWStreamFreeBuffer(&b);
    GWStreamFreeBuffer(&d);
}
BENCHMARK(BM_StreamAppend)->Arg(4)->Arg(4096);

// Growing a stream by appending to itself, then cutting it back.
void BM_StreamAppendInPlace(benchmark::State &state) {
    Runtime runtime;
    const std::string text = value_of(state);
    GWSTREAM s{}, piece{};
    GWStreamSet(&piece, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    for (auto _ : state) {
        GWStreamSet(&s, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
        GWStreamAppend(&s, &s, &piece);
        benchmark::DoNotOptimize(s.buffer);
    }
    GWStreamFreeBuffer(&s);
    GWStreamFreeBuffer(&piece);
}
BENCHMARK(BM_StreamAppendInPlace)->Arg(4)->Arg(4096);

void BM_StreamExtract(benchmark::State &state) {
    const std::string text = value_of(state) + value_of(state);
    GWSTREAM source{}, d{};
    GWStreamSet(&source, GWSTREAMFMT_VMBCS, text.data(), static_cast<uint32_t>(text.size()));
    const uint32_t half = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        GWStreamExtract(&d, &source, half / 2 + 1, half);
        benchmark::DoNotOptimize(d.buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    GWStreamFreeBuffer(&source);
    GWStreamFreeBuffer(&d);
}
BENCHMARK(BM_StreamExtract)->Arg(4)->Arg(4096);

// Peers: the same work with std::string.
void BM_StdStringAppend(benchmark::State &state) {
    const std::string a = value_of(state), b = value_of(state);
    std::string d;
    for (auto _ : state) {
        d.assign(a).append(b);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * state.range(0));
}
BENCHMARK(BM_StdStringAppend)->Arg(4)->Arg(4096);

void BM_StdStringExtract(benchmark::State &state) {
    const std::string source = value_of(state) + value_of(state);
    const size_t half = static_cast<size_t>(state.range(0));
    std::string d;
    for (auto _ : state) {
        d.assign(source, half / 2, half);
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StdStringExtract)->Arg(4)->Arg(4096);

}  // namespace
