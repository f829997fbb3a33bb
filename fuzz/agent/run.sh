#!/usr/bin/env bash
# Builds the usage agent's fuzz target with libFuzzer (clang++) and runs it
# for a short while; findings land in the build directory.
#
#   fuzz/agent/run.sh [SECONDS]      default 60; FUZZ_BUILD names the directory
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=${FUZZ_BUILD:-build-fuzz}/agent
mkdir -p "$out/corpus"
clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Iagent fuzz/agent/fuzz_usetrack.cpp agent/tables.cpp agent/filter.cpp -o "$out/fuzz_usetrack"
cd "$out"
./fuzz_usetrack -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    corpus ../../fuzz/agent/corpus
