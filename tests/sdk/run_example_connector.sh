#!/usr/bin/env bash
# Installs the SDK into a fresh prefix, builds the example connector from
# examples/connector with its own Makefile against that SDK alone
# (pkg-config), installs it into the runtime's install directory, and has
# a client list it and connect through it.
set -euo pipefail
source "$(dirname "$0")/install_prefix.sh" "$@"
test -f "$prefix/include/gwx.h"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
test "$(pkg-config --variable=connectordir ngwapi)" = "$prefix/lib/vesko"

# The example is built where it cannot see the source tree's headers.
cp -r "$src/examples/connector" "$work/connector"
make -s -C "$work/connector" CC="${C_COMPILER:-cc}"
make -s -C "$work/connector" install CC="${C_COMPILER:-cc}"
test -f "$prefix/lib/vesko/necho.gwx"

"${C_COMPILER:-cc}" -Wall -Werror -o "$work/list_connectors" "$src/tests/sdk/list_connectors.c" \
    $(pkg-config --cflags --libs ngwapi)
output=$(cd "$work" && env -u LD_LIBRARY_PATH VESKO_CONNECTOR_INIT="$prefix/lib/vesko/qar.ini" \
    ./list_connectors echo)
echo "$output"
# The SDK installs the SQLite connector too: codes follow the listing order.
grep -qE "^connector echo code 0x[12]0000$" <<<"$output"
grep -qE "^connector sqlite code 0x[12]0000$" <<<"$output"
grep -qx "Error: No value supplied for required property 'Server',  Connector 'echo',  Method -Connect-" <<<"$output"
grep -qx "label Echo example connector" <<<"$output"
echo "Example connector checks passed"
