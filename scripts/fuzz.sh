#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UBSan) in
# build-fuzz and runs the table loader's target over its seed corpus.
#   scripts/fuzz.sh                 a short run (20000 inputs)
#   scripts/fuzz.sh -runs=1000000   any libFuzzer options instead
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGW_FUZZ=ON -DGW_TESTS=OFF -DGW_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_table_loader fuzz_seeds

corpus=build-fuzz/fuzz/corpus/table_loader
mkdir -p "$corpus"
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-runs=20000)
build-fuzz/fuzz/fuzz_table_loader "${options[@]}" -print_final_stats=1 \
    "$corpus" build-fuzz/fuzz/seeds/table_loader
