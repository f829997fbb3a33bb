#!/usr/bin/env bash
# The main job: build the runtime, install the SDK into ./out/sdk, build the
# example clients against the installed SDK only and run them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
prefix=$PWD/out/sdk

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
rm -rf "$prefix"
cmake --install build --prefix "$prefix"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export VESKO_CONNECTOR_INIT=$prefix/lib/vesko/qar.ini
for example in hello_session values translate sqlite; do
    cc -Wall -o out/$example examples/$example.c $(pkg-config --cflags --libs ngwapi)
done
./out/hello_session "$@"
echo
./out/values
echo
./out/translate
echo
./out/sqlite
