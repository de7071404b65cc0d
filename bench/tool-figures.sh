#!/usr/bin/env bash
# The database tool's figures on one register, each beside the sqlite3 shell doing the same work
# on the same file where the shell can: one line per figure,
#   figure<TAB>ours_ms<TAB>anchor_ms<TAB>goal_ratio<TAB>peak_mb
# ours_ms and anchor_ms are medians of interleaved rounds; goal_ratio is the ratio ours/anchor
# the tool should stay within, "-" where there is no anchor or no goal; peak_mb is the tool's
# peak resident memory in its last round.
#
# Usage: bench/tool-figures.sh DATA_DIR [TOOL]
#   DATA_DIR  a register's folder (TakipData.DB; a missing SucData.db is made there), e.g. one
#             filled by "tovek-db demo --records 1000000"
#   TOOL      the tovek-db program (default: $TOVEK_DB, else build/bin/tovek-db)
# TOVEK_TOOL_ROUNDS sets the rounds (default 3); TOVEK_TOOL_FIGURES a space-separated list of the
# figures to run (default all: query query_nokey export_csv export_xlsx import_csv check backup
# report).
set -euo pipefail

if [ $# -lt 1 ] || [ ! -f "$1/TakipData.DB" ]; then
    echo "usage: $0 DATA_DIR [TOOL]  (DATA_DIR holding TakipData.DB)" >&2
    exit 2
fi
DATA=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
TOOL=${2:-${TOVEK_DB:-$ROOT/build/bin/tovek-db}}
ROUNDS=${TOVEK_TOOL_ROUNDS:-3}
FIGURES=${TOVEK_TOOL_FIGURES:-query query_nokey export_csv export_xlsx import_csv check backup report}
FILE="$DATA/TakipData.DB"

# The tool and the shell run with a home of their own and leave their files in it.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local"
mkdir -p "$HOME"
[ -f "$DATA/SucData.db" ] || "$TOOL" init --dir "$DATA" >/dev/null

# The folded key's SQL expression over Soyadi, as the file's own index holds it.
FOLD=$(sqlite3 "$FILE" "SELECT sql FROM sqlite_master WHERE name = 'TakipData_Soyadi_key'" |
    sed -E 's/^CREATE INDEX "[^"]*" ON "[^"]*"\((.*), "Soyadi"\)$/\1/')

now_ns() { date +%s%N; }

# Runs a command once: its wall time in ms in $LAST_MS, its peak memory in MB in $LAST_MB.
run_once() {
    local start end
    start=$(now_ns)
    /usr/bin/time -f %M -o "$WORK/rss" "$@" >/dev/null 2>"$WORK/err" ||
        { echo "failed: $* ($(tail -n 2 "$WORK/err"))" >&2; return 1; }
    end=$(now_ns)
    LAST_MS=$(( (end - start) / 1000000 ))
    LAST_MB=$(( $(tail -n 1 "$WORK/rss") / 1024 ))
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# figure GOAL PREPARE OURS... -- ANCHOR...: rounds of ours then the anchor (either run after
# PREPARE, a shell command clearing what the last round left); ANCHOR empty for none.
figure() {
    local name=$1 goal=$2 prepare=$3
    shift 3
    local ours=() anchor=() ours_ms=() anchor_ms=() peak=0 in_anchor=0 arg
    for arg in "$@"; do
        if [ "$arg" = "--" ]; then in_anchor=1; continue; fi
        if [ $in_anchor = 1 ]; then anchor+=("$arg"); else ours+=("$arg"); fi
    done
    for _ in $(seq "$ROUNDS"); do
        eval "$prepare"
        run_once "${ours[@]}"
        ours_ms+=("$LAST_MS")
        peak=$LAST_MB
        if [ ${#anchor[@]} -gt 0 ]; then
            eval "$prepare"
            run_once "${anchor[@]}"
            anchor_ms+=("$LAST_MS")
        fi
    done
    local a="-"
    [ ${#anchor_ms[@]} -gt 0 ] && a=$(median "${anchor_ms[@]}")
    printf '%s\t%s\t%s\t%s\t%s\n' "tool/$name" "$(median "${ours_ms[@]}")" "$a" "$goal" "$peak"
}

# Both sides must give the same records; says so on the standard error when they do not.
same_output() {
    if ! cmp -s <("${@:2}") <(sqlite3 -header -tabs "$FILE" "$1"); then
        echo "warning: $2 ${*:3} and the shell give different records" >&2
    fi
}

# query_figure NAME FIELD PREFIX WHERE: the records whose FIELD begins with PREFIX, their Kod
# and FIELD, by the tool's filter and by the shell's WHERE.
query_figure() {
    local sql="SELECT Kod, $2 FROM TakipData WHERE $4 ORDER BY rowid"
    local ours=("$TOOL" query --database "$DATA" --filter "[$2]='$3*'" --fields "Kod,$2")
    same_output "$sql" "${ours[@]}"
    figure "$1" 1.0 : "${ours[@]}" -- sqlite3 -header -tabs "$FILE" "$sql"
}

for f in $FIGURES; do
    case $f in
        query)
            query_figure query Soyadi ka "$FOLD >= 'ka' AND $FOLD < 'kb'"
            ;;
        query_nokey)
            fold=${FOLD//\"Soyadi\"/\"Dyeri\"}
            query_figure query_nokey Dyeri an "substr($fold, 1, 2) = 'an'"
            ;;
        export_csv)
            figure export_csv 1.5 "rm -f '$WORK/out.csv'" \
                "$TOOL" export-csv TakipData.DB "$WORK/out.csv" --database "$DATA" --quiet -- \
                bash -c 'sqlite3 -header -csv "$1" "SELECT * FROM TakipData" >"$0"' \
                "$WORK/out.csv" "$FILE"
            ;;
        export_xlsx)
            # A worksheet holds 1,048,575 records besides its header row; the tool refuses more.
            if [ "$(sqlite3 "$FILE" "SELECT count(*) FROM TakipData")" -le 1048575 ]; then
                figure export_xlsx - "rm -f '$WORK/out.xlsx'" \
                    "$TOOL" export-xlsx TakipData.DB "$WORK/out.xlsx" --database "$DATA" --quiet
            fi
            ;;
        import_csv)
            # The register's records exported once, then imported into a new register each round.
            "$TOOL" export-csv TakipData.DB "$WORK/in.csv" --database "$DATA" --quiet >/dev/null
            fresh="rm -rf '$WORK/new' && '$TOOL' init --dir '$WORK/new' --redefine >/dev/null"
            figure import_csv - "$fresh" \
                "$TOOL" import-csv TakipData.DB "$WORK/in.csv" --database "$WORK/new" --quiet
            rm -rf "$WORK/in.csv" "$WORK/new"
            ;;
        check)
            # The goal is 10 s at a million records, where the integrity check takes some 40.
            figure check 0.25 : "$TOOL" check --database "$DATA" -- \
                sqlite3 "$FILE" "PRAGMA integrity_check"
            ;;
        backup)
            figure backup - "rm -rf '$WORK/copy'" \
                "$TOOL" backup "$WORK/copy" --database "$DATA" --quiet -- \
                bash -c 'mkdir -p "$0" && sqlite3 "$1" ".backup $0/TakipData.DB" &&
                         sqlite3 "$2" ".backup $0/SucData.db"' "$WORK/copy" "$FILE" \
                "$DATA/SucData.db"
            ;;
        report)
            figure report_list_pdf - "rm -f '$WORK/list.pdf'" \
                "$TOOL" report list --pdf "$WORK/list.pdf" --database "$DATA" --quiet
            ;;
        *)
            echo "unknown figure '$f'" >&2
            exit 2
            ;;
    esac
done
