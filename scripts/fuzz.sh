#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UBSan) in
# build-fuzz and runs each of them over its seed corpus.
#   scripts/fuzz.sh                 a short run (20000 inputs each)
#   scripts/fuzz.sh -runs=1000000   any libFuzzer options instead
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGW_FUZZ=ON -DGW_TESTS=OFF -DGW_BENCH=OFF >/dev/null

options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-runs=20000)

# Runs the CMake target fuzz_NAME over its working corpus and the seeds.
run() {
    local name=$1
    shift
    cmake --build build-fuzz -j"$jobs" --target "fuzz_$name"
    mkdir -p "build-fuzz/fuzz/corpus/$name"
    echo "== fuzz_$name"
    "build-fuzz/fuzz/fuzz_$name" "${options[@]}" -print_final_stats=1 \
        "build-fuzz/fuzz/corpus/$name" "$@"
}

cmake --build build-fuzz -j"$jobs" --target fuzz_seeds
run table_loader build-fuzz/fuzz/seeds/table_loader
run xlate
for seeds in fuzz/seeds/*/; do
    run "$(basename "$seeds")" "$seeds"
done

# Targets that build themselves: a short run of each (seconds).
for script in fuzz/*/run.sh; do
    echo "== $script"
    "$script" 5
done
