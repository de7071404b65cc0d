#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, ASan and UBSan into build-fuzz/ and runs each
# for the given number of seconds (default 60) on a copy of its seed corpus and regressions, so
# the committed corpus never grows by itself. Prints, per target, the executions and findings;
# exits non-zero when any target found a crash, a hang, a leak or a sanitizer report. Findings
# are kept in build-fuzz/findings/<target>/ to be added to fuzz/regressions/<target>/. A target
# may have a dictionary of tokens, fuzz/<target>.dict.
# Installs what it needs when missing: the build's packages, clang and its libFuzzer runtime.
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TOVEK_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_PER_TARGET="${1:-60}"
TARGETS=(filter ini csv textvalues)
source "$ROOT/scripts/packages.sh"
install_missing "${BUILD_PACKAGES[@]}" clang libclang-rt-dev || exit 2
CXX="${CXX_FUZZ:-$(command -v clang++ || command -v clang++-14)}"
if [ -z "$CXX" ]; then
    echo "fuzz.sh: needs clang++ with libFuzzer (Debian: clang, libclang-rt-dev)" >&2
    exit 2
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOVEK_FUZZ=ON \
    -DCMAKE_CXX_COMPILER="$CXX" >/dev/null || exit 2
cmake --build "$BUILD" --parallel "$(nproc)" --target "${TARGETS[@]/#/fuzz_}" >/dev/null || {
    cmake --build "$BUILD" -j1 --target "${TARGETS[@]/#/fuzz_}"; exit 2; }

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LC_ALL=C.UTF-8
total=0
printf '%-12s %12s %9s\n' target executions findings | tee "$BUILD/fuzz-summary.txt"
for t in "${TARGETS[@]}"; do
    work="$BUILD/run/$t"
    findings="$BUILD/findings/$t"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$findings"
    cp "$ROOT/fuzz/corpus/$t/"* "$work/corpus/"
    [ -d "$ROOT/fuzz/regressions/$t" ] && cp "$ROOT/fuzz/regressions/$t/"* "$work/corpus/" 2>/dev/null
    before=$(ls "$findings" | wc -l)
    dict=()
    [ -f "$ROOT/fuzz/$t.dict" ] && dict=(-dict="$ROOT/fuzz/$t.dict")
    "$BUILD/bin/fuzz_$t" "$work/corpus" "${dict[@]}" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/" \
        -close_fd_mask=1 >"$work/log" 2>&1
    rc=$?
    found=$(( $(ls "$findings" | wc -l) - before ))
    [ "$rc" -ne 0 ] && [ "$found" -eq 0 ] && found=1
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
    printf '%-12s %12s %9s\n' "$t" "${execs:-?}" "$found" | tee -a "$BUILD/fuzz-summary.txt"
    if [ "$found" -ne 0 ]; then
        grep -m1 -A12 -E "ERROR: |runtime error|check failed|==[0-9]+==" "$work/log" >&2
        echo "  log: $work/log, inputs: $findings" >&2
    fi
    total=$((total + found))
done
[ "$total" -eq 0 ]
