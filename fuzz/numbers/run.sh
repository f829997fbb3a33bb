#!/bin/sh
# Builds the number parser fuzz targets and runs each one briefly.
#   run.sh 20          each target for 20 seconds
#   run.sh 100000r     each target for 100000 inputs
# BUILD_DIR (default build-fuzz-numbers in the repository) holds binaries
# and the working corpora; the seeds here stay untouched.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
budget=${1:-10}
out=${BUILD_DIR:-$root/build-fuzz-numbers}
mkdir -p "$out"
CXX=${CXX:-clang++}
flags="-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
includes="-I$root/include -I$root/runtime"
sources="$root/runtime/data/currency_text.cpp $root/runtime/data/numeric_text.cpp $root/runtime/data/scalar_text.cpp"

case $budget in
  *r) limit="-runs=${budget%r}" ;;
  *) limit="-max_total_time=$budget" ;;
esac

objects=
for source in $sources; do
  object="$out/$(basename "$source" .cpp).o"
  $CXX $flags $includes -c "$source" -o "$object"
  objects="$objects $object"
done

for target in currency numeric int float; do
  $CXX $flags $includes "$here/fuzz_$target.cpp" $objects -o "$out/fuzz_$target"
  mkdir -p "$out/corpus_$target"
  "$out/fuzz_$target" $limit -max_len=512 "$out/corpus_$target" "$here/seeds/$target" \
      > "$out/fuzz_$target.log" 2>&1 || { tail -40 "$out/fuzz_$target.log"; exit 1; }
  grep -E '^(#[0-9]+.*DONE|Done)' "$out/fuzz_$target.log" | tail -1 | sed "s/^/$target: /"
done
