#!/usr/bin/env bash
# tovek-db import-csv of a million records onto a register on a database server, beside psql's
# \copy of the same records into the same empty table: both on a throw-away cluster of their own
# (tests/server/pg-cluster.sh), which is stopped and removed at the end. The CSV file is made
# once, in TOVEK_BENCH_DIR (by default build/bench-data), from the demo records.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/setup.sh"
DATA="${TOVEK_BENCH_DIR:-$BUILD/bench-data}"
RECORDS="${TOVEK_BENCH_RECORDS:-1000000}"
TOOL="$BUILD/bin/tovek-db"
source "$ROOT/bench/server-cluster.sh"
mkdir -p "$DATA"

csv="$DATA/server-import-$RECORDS.csv"
if [ ! -f "$csv" ]; then
    mkdir -p "$WORK/files"
    "$TOOL" init --dir "$WORK/files" >/dev/null
    "$TOOL" demo --records "$RECORDS" --quiet >/dev/null
    "$TOOL" export-csv TakipData.DB "$csv" --quiet >/dev/null
fi

psql -q "$base" -c "CREATE DATABASE tool" -c "CREATE DATABASE shell"
alias_to tool
"$TOOL" init >/dev/null
ms() { echo $(( ($2 - $1) / 1000000 )); }
start=$(date +%s%N)
"$TOOL" import-csv TakipData.DB "$csv" --quiet
end=$(date +%s%N)
tool_ms=$(ms "$start" "$end")

# psql: the same records, already in the server's own text form, into an empty table.
alias_to shell
"$TOOL" init >/dev/null
psql -q "$(uri tool)" -c "\\copy \"TakipData\" TO '$WORK/records.txt'"
start=$(date +%s%N)
psql -q "$(uri shell)" -c "\\copy \"TakipData\" FROM '$WORK/records.txt'"
end=$(date +%s%N)
shell_ms=$(ms "$start" "$end")
printf 'import-csv of %s records: %s ms (psql \\copy: %s ms, ratio %s)\n' "$RECORDS" "$tool_ms" \
    "$shell_ms" "$(awk -v a="$tool_ms" -v b="$shell_ms" 'BEGIN { printf "%.2f", a / b }')"
