#!/usr/bin/env bash
# Builds and runs every benchmark (bench/README.md says what each measures): the table engine's,
# each figure printed beside the sqlite3 shell doing the same work on the same table file, with
# the ratio; then the windows' and the reports', the reports' beside their targets. The register
# of a million records is made once in build/bench-data (TOVEK_BENCH_DIR), which takes about a
# minute.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
if [ ! -x "$BUILD/bin/bench_table" ]; then
    echo "The benchmarks were not built: Google Benchmark (libbenchmark-dev) is missing" >&2
    exit 1
fi

DATA="${TOVEK_BENCH_DIR:-$BUILD/bench-data}"
export TOVEK_BENCH_DIR="$DATA"
OUT="$BUILD/bench-results.json"
"$BUILD/bin/bench_table" --benchmark_out="$OUT" --benchmark_out_format=json \
    | grep -E "^(open|filter|walk|post|peak)" || true

FILE="$DATA/TakipData.DB"
# The median wall time in ms of an SQL text run by the sqlite3 shell, five runs.
shell_ms() {
    local sql="$1" times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        sqlite3 "$FILE" "$sql" >/dev/null
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p | awk '{printf "%.3f", $1 / 1000}'
}

declare -A SQLITE_MS
SQLITE_MS[open]=$(shell_ms "SELECT count(*) FROM TakipData; SELECT * FROM TakipData ORDER BY rowid LIMIT 1;")
SQLITE_MS[open_then_filter]=$(shell_ms "SELECT rowid FROM TakipData WHERE Soyadi LIKE 'ka%';")
for f in Soyadi Adi Babaadi Il Sucu Makam; do
    SQLITE_MS[filter/$f/k]=$(shell_ms "SELECT rowid FROM TakipData WHERE $f LIKE 'k%';")
    SQLITE_MS[filter/$f/ka]=$(shell_ms "SELECT rowid FROM TakipData WHERE $f LIKE 'ka%';")
done
SQLITE_MS[filter_other/Dyeri]=$(shell_ms "SELECT rowid FROM TakipData WHERE Dyeri LIKE 'an%';")
SQLITE_MS[filter_other/Dtarih]=$(shell_ms "SELECT rowid FROM TakipData WHERE strftime('%d.%m', Dtarih) LIKE '01.01%';")
SQLITE_MS[walk]=$(shell_ms "SELECT Soyadi FROM TakipData ORDER BY rowid;")
SQLITE_MS[post]=$(shell_ms "PRAGMA synchronous=FULL; UPDATE TakipData SET Adi='Ali' WHERE rowid=1;")

python3 - "$OUT" <<PY
import json, sys
shell = {$(for k in "${!SQLITE_MS[@]}"; do printf '"%s": %s, ' "$k" "${SQLITE_MS[$k]}"; done)}
data = json.load(open(sys.argv[1]))
print(f"{'benchmark':28} {'engine ms':>10} {'sqlite3 ms':>11} {'ratio':>7}")
for b in data["benchmarks"]:
    name = b["name"].split("/iterations")[0]
    unit = {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    ms = b["real_time"] * unit
    s = shell.get(name)
    ratio = f"{ms / s:7.2f}" if s else "      -"
    print(f"{name:28} {ms:10.3f} {s if s is not None else '-':>11} {ratio}")
PY
echo "(the sqlite3 shell figures include starting the shell, about 1 ms)"

echo
echo "The windows, on the same register"
"$BUILD/bin/bench_app"
echo
echo "The reports, on the same register"
"$BUILD/bin/bench_report"
