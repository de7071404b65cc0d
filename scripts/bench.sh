#!/usr/bin/env bash
# Builds and runs every benchmark and anchor program (bench/README.md says what each measures) at
# each number of records asked for, and prints one table of the figures of bench/figures.tsv:
# ours, the anchor, the ratio and the goal at each size. The table is also written to
# build/bench-table.md.
#
#   scripts/bench.sh [--records 100000,1000000] [--filter REGEX]
#
# Each size has its register in the bench data folder ($TOVEK_BENCH_DIR, by default
# build/bench-data), records-N/, made once with `tovek-db demo --records N` and then reused:
# about 10 s for 100k records, a minute for 1M, 17 minutes for 10M (a 7 GB file, and 15 GB of
# disk while it is made).
# --filter runs only the benchmarks whose names match (Google Benchmark's --benchmark_filter).
set -euo pipefail

RECORDS=100000,1000000
FILTER=
while [ $# -gt 0 ]; do
    case "$1" in
        --records) RECORDS="$2"; shift 2 ;;
        --records=*) RECORDS="${1#*=}"; shift ;;
        --filter) FILTER="$2"; shift 2 ;;
        --filter=*) FILTER="${1#*=}"; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "bench.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done
IFS=, read -r -a SIZES <<<"$RECORDS"
for n in "${SIZES[@]}"; do
    if ! [[ "$n" =~ ^[1-9][0-9]*$ ]]; then
        echo "bench.sh: --records wants numbers separated by commas, not '$n'" >&2
        exit 2
    fi
done

source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
if [ ! -x "$BUILD/bin/bench_table" ]; then
    echo "The benchmarks were not built: Google Benchmark (libbenchmark-dev) is missing" >&2
    exit 1
fi

DATA="${TOVEK_BENCH_DIR:-$BUILD/bench-data}"
RESULTS="$BUILD/bench-results"
# The tool and the programs run with a home of their own, never the user's.
BENCH_HOME=$(mktemp -d)
trap 'rm -rf "$BENCH_HOME"' EXIT

seconds_since() { echo $(( $(date +%s) - $1 )); }

# The register of $1 records in $2, made once: under another name until it is whole.
make_register() {
    local n="$1" dir="$2" start
    [ -f "$dir/TakipData.DB" ] && return
    echo "making the register of $n records in $dir ..." >&2
    start=$(date +%s)
    rm -rf "$dir.part"
    HOME="$BENCH_HOME" "$BUILD/bin/tovek-db" init --dir "$dir.part" >/dev/null
    HOME="$BENCH_HOME" "$BUILD/bin/tovek-db" demo --records "$n" --database "$dir.part" --quiet >&2
    mv "$dir.part" "$dir"
    echo "made in $(seconds_since "$start") s" >&2
}

PROGRAMS=()
for p in "$BUILD"/bin/bench_* "$BUILD"/bin/anchor_*; do
    [ -x "$p" ] && PROGRAMS+=("$p")
done

for n in "${SIZES[@]}"; do
    dir="$DATA/records-$n"
    make_register "$n" "$dir"
    out="$RESULTS/$n"
    rm -rf "$out"
    mkdir -p "$out"
    echo "$dir/TakipData.DB" >"$out/table-path"
    for p in "${PROGRAMS[@]}"; do
        name=$(basename "$p")
        start=$(date +%s)
        printf '%s at %s records ... ' "$name" "$n" >&2
        if HOME="$BENCH_HOME" TOVEK_BENCH_DIR="$dir" TOVEK_BENCH_RECORDS="$n" "$p" \
            --benchmark_out="$out/$name.json" --benchmark_out_format=json \
            ${FILTER:+--benchmark_filter="$FILTER"} >"$out/$name.log" 2>&1; then
            echo "$(seconds_since "$start") s" >&2
        else
            echo "failed after $(seconds_since "$start") s (see $out/$name.log)" >&2
        fi
    done
    if [ -x "$ROOT/bench/tool-figures.sh" ] && [ -z "$FILTER" ]; then
        start=$(date +%s)
        printf 'tool-figures.sh at %s records ... ' "$n" >&2
        # At ten million records one round of each command takes minutes already.
        rounds=${TOVEK_TOOL_ROUNDS:-$([ "$n" -ge 10000000 ] && echo 1 || echo 3)}
        if HOME="$BENCH_HOME" TOVEK_TOOL_ROUNDS="$rounds" \
            "$ROOT/bench/tool-figures.sh" "$dir" "$BUILD/bin/tovek-db" \
            >"$out/tool.tsv" 2>"$out/tool.log"; then
            echo "$(seconds_since "$start") s" >&2
        else
            echo "failed after $(seconds_since "$start") s (see $out/tool.log)" >&2
        fi
    fi
    # The same register on a database server of its own; beyond a million records loading it
    # alone takes longer than the rest.
    if [ -x "$ROOT/bench/server-figures.sh" ] && [ -z "$FILTER" ] && [ "$n" -le 1000000 ]; then
        start=$(date +%s)
        printf 'server-figures.sh at %s records ... ' "$n" >&2
        status=0
        HOME="$BENCH_HOME" TOVEK_BENCH_RECORDS="$n" "$ROOT/bench/server-figures.sh" "$BUILD" \
            >>"$out/tool.tsv" 2>"$out/server.log" || status=$?
        case $status in
            0) echo "$(seconds_since "$start") s" >&2 ;;
            77) echo "no database server can start here (see $out/server.log)" >&2 ;;
            *) echo "failed after $(seconds_since "$start") s (see $out/server.log)" >&2 ;;
        esac
    fi
done

echo >&2
python3 "$ROOT/scripts/bench-figures.py" "$ROOT/bench/figures.tsv" "$RESULTS" \
    "$BUILD/bench-table.md" "${SIZES[@]}" \
    --title "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) processors, $(lscpu | sed -n 's/^Model name: *//p' | head -1)"
echo
echo "(also in $BUILD/bench-table.md; each program's own output in $RESULTS/<records>/)"
