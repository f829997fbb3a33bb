#!/usr/bin/env bash
# Builds everything and runs the whole test suite twice, a plain build and
# one under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# threaded tests once more under ThreadSanitizer, and a short run of every
# fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)

# Prints how long each pass took, so a slow one stands out in CI logs.
phase() { echo "== [$((SECONDS / 60))m$((SECONDS % 60))s] $*"; }

phase "plain build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

phase "AddressSanitizer and UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGW_SANITIZE=ON -DGW_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -E '^sdk_|_against_python$')

# Threaded tests: locks and named objects, threads and processes, the
# status slot, the session and system life cycle, the field and fieldlist
# stores, and connections of one connector used from many threads.  Killing
# a thread inside a named-object call is left out: the sanitizer does not
# follow a cancellation that unwinds through its own interceptors.
threaded='^(NamedMutex|Event|RWLock|SharedMemory|NamedCancel|CriticalSection|Thread|Process|Session|SessionTest|Status|System|FieldThreads|FieldlistThreads|ConnectorThreads|TranslationThreads|PoolThreads)\.'
phase "ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGW_TSAN=ON -DGW_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target test_plat test_core test_data
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/../tests/tsan.supp" \
    ctest --output-on-failure -j"$jobs" -R "$threaded" -E '^NamedCancel\.')

phase "fuzz targets"
./scripts/fuzz.sh -runs=20000
phase "done"
