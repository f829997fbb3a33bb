#!/usr/bin/env bash
# Loading CSV records into SQLite: gwsh's `load` (the SQLite connector
# through the runtime) beside the sqlite3 shell's `.import`, the same file
# into the same table definition, in one run.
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

start=$(seconds)
sqlite3 "$work/a.db" ".import --csv --skip 1 $work/data.csv t"
end=$(seconds)
sqlite_time=$(python3 -c "print(f'{$end - $start:.2f}')")

start=$(seconds)
"$gwsh" sqlite "Database=$work/b.db" -c "load t $work/data.csv" >/dev/null
end=$(seconds)
gwsh_time=$(python3 -c "print(f'{$end - $start:.2f}')")

count_a=$(sqlite3 "$work/a.db" "SELECT count(*) FROM t")
count_b=$(sqlite3 "$work/b.db" "SELECT count(*) FROM t")
[ "$count_a" = "$records" ] && [ "$count_b" = "$records" ] || {
    echo "record counts differ: sqlite3 $count_a, gwsh $count_b, expected $records" >&2
    exit 1
}
echo "records:                $records"
echo "sqlite3 .import:        ${sqlite_time} s"
echo "gwsh load:              ${gwsh_time} s"
echo "ratio gwsh / sqlite3:   $(python3 -c "print(f'{$gwsh_time / $sqlite_time:.2f}')")"
