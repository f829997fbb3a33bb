#!/usr/bin/env bash
# The main job: build the runtime, install the SDK into ./out/sdk, build the
# example client against the installed SDK only and run it.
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
cc -Wall -o out/hello_session examples/hello_session.c $(pkg-config --cflags --libs ngwapi)
VESKO_CONNECTOR_INIT=$prefix/lib/vesko/qar.ini ./out/hello_session "$@"
