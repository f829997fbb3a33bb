#!/usr/bin/env bash
# Installs the SDK into a fresh prefix and builds a C client against it alone
# (pkg-config and the CMake package), then runs it with only
# VESKO_CONNECTOR_INIT pointing at the installed configuration.
set -euo pipefail
source "$(dirname "$0")/install_prefix.sh" "$@"

test -f "$prefix/include/gwapi.h"
test -f "$prefix/lib/libngwapi.so"
grep -qx "Directory=$prefix/lib/vesko/" "$prefix/lib/vesko/qar.ini"

# pkg-config client.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
"${C_COMPILER:-cc}" -Wall -Werror -o "$work/client" "$src/tests/sdk/sdk_client.c" \
    $(pkg-config --cflags --libs ngwapi)
(cd "$work" && env -u LD_LIBRARY_PATH VESKO_CONNECTOR_INIT="$prefix/lib/vesko/qar.ini" ./client)

# CMake package client.
mkdir -p "$work/cmake-client"
cat > "$work/cmake-client/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(sdk_cmake_client C)
find_package(ngwapi REQUIRED)
add_executable(client "$src/tests/sdk/sdk_client.c")
target_link_libraries(client PRIVATE ngwapi::ngwapi)
CMAKE
"${CMAKE_COMMAND:-cmake}" -S "$work/cmake-client" -B "$work/cmake-client/build" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="${C_COMPILER:-cc}" >/dev/null
"${CMAKE_COMMAND:-cmake}" --build "$work/cmake-client/build" >/dev/null
VESKO_CONNECTOR_INIT="$prefix/lib/vesko/qar.ini" LD_LIBRARY_PATH="$prefix/lib" \
    "$work/cmake-client/build/client"
echo "SDK client checks passed"
