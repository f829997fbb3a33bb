#!/usr/bin/env bash
# Installs the SDK into a fresh prefix, checks that the SQLite connector is
# there, builds examples/sqlite.c against the installed SDK alone and runs
# it: create, 10^4 inserts, select by key, windows, update, remove, commit,
# rollback and catalog on a fresh database file.
set -euo pipefail
source "$(dirname "$0")/install_prefix.sh" "$@"
test -f "$prefix/lib/vesko/nsqlite.gwx"

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
"${C_COMPILER:-cc}" -Wall -Werror -o "$work/sqlite" "$src/examples/sqlite.c" \
    $(pkg-config --cflags --libs ngwapi)
output=$(cd "$work" && env -u LD_LIBRARY_PATH VESKO_CONNECTOR_INIT="$prefix/lib/vesko/qar.ini" \
    ./sqlite "$work/orders.db")
echo "$output"
grep -q "records after commit and rollback *9900$" <<<"$output"
grep -qx "All steps gave what they should" <<<"$output"
echo "SQLite example checks passed"
