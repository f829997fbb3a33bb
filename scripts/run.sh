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

# gwsh, the shell over any connector, against a fresh SQLite file: create a
# table, load the customers of examples/data (a progress bar on standard
# error when a load runs over a second), select, update, the catalog, and a
# failing command with the runtime's message and gwsh's exit status.
gwsh=$prefix/bin/gwsh
echo
"$gwsh" --list
if [ -f "$prefix/lib/vesko/nsqlite.gwx" ]; then
    db=out/demo.db
    rm -f "$db"
    # Each step: the command line shown, then gwsh running it.
    step() {
        local shown="\$ gwsh sqlite Database=$db" arg
        for arg in "$@"; do
            case $arg in *" "*) shown+=" \"$arg\"" ;; *) shown+=" $arg" ;; esac
        done
        echo
        echo "$shown"
        "$gwsh" sqlite "Database=$db" "$@" 2>&1
    }
    step -c "execute CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT, balance NUMERIC(12,2), joined TEXT, note TEXT)"
    step -c "load customers examples/data/customers.csv"
    step -c "select customers id=3"
    step -c "update customers city=Sofia balance=100.05 where id=3"
    step --format json -c "select customers id=3"
    step -c "execute SELECT city, count(*) AS customers, round(sum(balance), 2) AS balance FROM customers GROUP BY city ORDER BY 2 DESC LIMIT 5"
    step -c "tables"
    step -c "fields customers"
    status=0
    step -c "select no_such_table" || status=$?
    echo "(gwsh exit status: $status)"
fi
