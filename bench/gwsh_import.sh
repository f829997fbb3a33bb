#!/usr/bin/env bash
# Loading CSV records into SQLite: gwsh's `load` (the SQLite connector
# through the runtime) beside the sqlite3 shell's `.import`, the same file
# into the same table definition, in one run; the two tables are compared.
#   bench/gwsh_import.sh [GWSH [RECORDS]]
# GWSH defaults to the installed SDK's out/sdk/bin/gwsh, RECORDS to 10^6.
set -euo pipefail
cd "$(dirname "$0")/.."
gwsh=${1:-$PWD/out/sdk/bin/gwsh}
records=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/data.csv" "$records" <<'PY'
import random, sys
random.seed(1)
names = ["Anna Smith", "Boris Novak", "Иван Петров", "山田 太郎", "Clara \"CJ\" Ito", "Olga, Ltd"]
with open(sys.argv[1], "w") as f:
    f.write("id,name,city,balance,joined\n")
    for i in range(1, int(sys.argv[2]) + 1):
        name = random.choice(names)
        if '"' in name or "," in name:
            name = '"' + name.replace('"', '""') + '"'
        f.write("%d,%s,city %d,%d.%02d,2024-%02d-%02d\n" % (i, name, i % 1000,
                random.randint(-500, 20000), random.randint(0, 99),
                random.randint(1, 12), random.randint(1, 28)))
PY
table="CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, city TEXT, balance NUMERIC, joined TEXT)"
sqlite3 "$work/a.db" "$table"
sqlite3 "$work/b.db" "$table"

seconds() { python3 -c 'import time; print(time.monotonic())'; }

# Each load into a fresh copy of the empty table; the fastest of three
# interleaved repetitions of each counts (the machine is shared).
best() { python3 -c "import sys; print(f'{min(map(float, sys.argv[1:])):.2f}')" "$@"; }
sqlite_times=() gwsh_times=()
for run in 1 2 3; do
    cp "$work/a.db" "$work/a$run.db"
    cp "$work/b.db" "$work/b$run.db"
    start=$(seconds)
    sqlite3 "$work/a$run.db" ".import --csv --skip 1 $work/data.csv t"
    end=$(seconds)
    sqlite_times+=("$(python3 -c "print($end - $start)")")
    start=$(seconds)
    "$gwsh" sqlite "Database=$work/b$run.db" -c "load t $work/data.csv" >/dev/null
    end=$(seconds)
    gwsh_times+=("$(python3 -c "print($end - $start)")")
done
sqlite_time=$(best "${sqlite_times[@]}")
gwsh_time=$(best "${gwsh_times[@]}")

# Both loads hold the same rows with the same values and storage classes.
differ=$(sqlite3 "$work/a1.db" "ATTACH '$work/b1.db' AS b;
    SELECT count(*) FROM (SELECT id, name, city, balance, typeof(balance), joined FROM main.t
                          EXCEPT SELECT id, name, city, balance, typeof(balance), joined FROM b.t)")
count_a=$(sqlite3 "$work/a1.db" "SELECT count(*) FROM t")
count_b=$(sqlite3 "$work/b1.db" "SELECT count(*) FROM t")
[ "$count_a" = "$records" ] && [ "$count_b" = "$records" ] && [ "$differ" = 0 ] || {
    echo "the loads differ: sqlite3 $count_a rows, gwsh $count_b, expected $records;" \
         "$differ rows of sqlite3's not in gwsh's" >&2
    exit 1
}
echo "records:                $records"
echo "sqlite3 .import:        ${sqlite_time} s (fastest of 3)"
echo "gwsh load:              ${gwsh_time} s (fastest of 3)"
echo "ratio gwsh / sqlite3:   $(python3 -c "print(f'{$gwsh_time / $sqlite_time:.2f}')")"
