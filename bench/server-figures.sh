#!/usr/bin/env bash
# The register on a database server, at a million records (TOVEK_BENCH_RECORDS), each figure
# beside libpq or psql doing the same work on the same server: one line per figure, as
# bench/tool-figures.sh prints them,
#   figure<TAB>ours_ms<TAB>anchor_ms<TAB>goal_ratio<TAB>peak_mb
# The open, the filters and the post come from server_figures (bench/server_figures.cpp);
# tovek-db query and import-csv are timed from the shell, medians of TOVEK_TOOL_ROUNDS rounds
# (default 5). Everything runs on a throw-away cluster (tests/server/pg-cluster.sh) that makes
# every commit durable, as a clerks' server does; it is stopped and removed at the end.
#
#   bench/server-figures.sh [BUILD_DIR]    (default build/)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-${TOVEK_BUILD_DIR:-$ROOT/build}}" && pwd)
RECORDS=${TOVEK_BENCH_RECORDS:-1000000}
ROUNDS=${TOVEK_TOOL_ROUNDS:-5}
TOOL="$BUILD/bin/tovek-db"
FIGURES="$BUILD/bin/server_figures"

export PG_CLUSTER_DURABLE=1
source "$ROOT/bench/server-cluster.sh"

psql -X -q "$base" -c "CREATE DATABASE bench" -c "CREATE DATABASE imported" -c "CREATE DATABASE shell"
alias_to bench
"$TOOL" init >/dev/null
"$TOOL" demo --records "$RECORDS" --quiet >&2
psql -X -q "$(uri bench)" -c "VACUUM ANALYZE" >/dev/null

"$FIGURES" "$(uri bench)"

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ms_of() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
}

# tovek-db query beside psql: the records whose surname begins with "ka", their Kod and Soyadi,
# both written out the same way (a header, then the fields separated by tabs).
key=$("$FIGURES" --key Soyadi)
sql="SELECT \"Kod\", \"Soyadi\" FROM \"TakipData\" WHERE $key >= 'ka' AND $key < 'kb' ORDER BY \"Kod\""
ours=("$TOOL" query --filter "[Soyadi]='ka*'" --fields Kod,Soyadi)
shell=(psql -X -A -F $'\t' -P footer=off -d "$(uri bench)" -c "$sql")
cmp -s <("${ours[@]}") <("${shell[@]}") ||
    echo "warning: tovek-db query and psql give different records" >&2
ours_ms=() shell_ms=()
for _ in $(seq "$ROUNDS"); do
    ours_ms+=("$(ms_of "${ours[@]}")")
    shell_ms+=("$(ms_of "${shell[@]}")")
done
printf 'server/query\t%s\t%s\t1.2\t-\n' "$(median "${ours_ms[@]}")" "$(median "${shell_ms[@]}")"

# import-csv of the records into an empty register, beside psql's \copy of the same records in
# the server's own text form into an empty table; once each, the figures being tens of seconds.
"$TOOL" export-csv TakipData.DB "$WORK/records.csv" --quiet >/dev/null
psql -X -q "$(uri bench)" -c "\\copy \"TakipData\" TO '$WORK/records.txt'"
alias_to shell
"$TOOL" init >/dev/null
alias_to imported
"$TOOL" init >/dev/null
ours=$(ms_of "$TOOL" import-csv TakipData.DB "$WORK/records.csv" --quiet)
shell=$(ms_of psql -X -q "$(uri shell)" -c "\\copy \"TakipData\" FROM '$WORK/records.txt'")
printf 'server/import_csv\t%s\t%s\t-\t-\n' "$ours" "$shell"
