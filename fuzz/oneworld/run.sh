#!/usr/bin/env bash
# Builds the stand-in's fuzz target with clang (libFuzzer, ASan, UBSan) and
# runs it briefly. Usage: run.sh [seconds] [extra libFuzzer flags...]
# The build goes to $OW_FUZZ_BUILD (default build-fuzz/oneworld in the source tree).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
ow=$root/ext/oneworld
out=${OW_FUZZ_BUILD:-$root/build-fuzz/oneworld}
seconds=${1:-20}
shift || true
mkdir -p "$out/corpus"

bin=$out/fuzz_standin
sources=("$ow"/src/*.cpp "$ow"/bsfn/*.cpp "$here/fuzz_standin.cpp")
newest=$(ls -t "${sources[@]}" "$ow"/src/*.h "$ow"/bsfn/*.h "$ow"/include/*.h "$ow"/data/*.sql "$ow"/src/*.c \
         "$here/run.sh" | head -1)
if [ ! -x "$bin" ] || [ "$newest" -nt "$bin" ]; then
    cmake -DOUT="$out/ow_sql_embedded.c" "-DFILES=$ow/data/metadata.sql|$ow/data/seed.sql" \
          -P "$ow/tools/embed_sql.cmake"
    flags=(-g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$ow/include" -I"$ow/src")
    clang -c "${flags[@]/fuzzer,/fuzzer-no-link,}" "$ow/src/ow_bsfn_members.c" -o "$out/members.o"
    clang -c "${flags[@]/fuzzer,/fuzzer-no-link,}" "$out/ow_sql_embedded.c" -o "$out/sql.o"
    clang++ -std=c++17 "${flags[@]}" "${sources[@]}" "$out/members.o" "$out/sql.o" -lsqlite3 -o "$bin"
fi
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$bin" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$@" "$out/corpus" "$here/corpus"
