#!/usr/bin/env bash
# Builds every target with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ (or
# $TOVEK_ASAN_BUILD_DIR) and runs every test there on Qt's offscreen platform. Any sanitizer
# report fails the run. A report ends its program with exit code 23, which fails a test, and a
# test that starts tovek-db or crash_child sees that code as the child's failure. AddressSanitizer
# and LeakSanitizer also write each report to a log file, printed here, so a report of a child
# whose output the test drops is still seen; gcc's UndefinedBehaviorSanitizer ignores log_path
# and writes to the standard error.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

export TOVEK_BUILD_DIR="${TOVEK_ASAN_BUILD_DIR:-$(dirname "$HERE")/build-asan}"
export TOVEK_CMAKE_ARGS="${TOVEK_CMAKE_ARGS:-} -DCMAKE_CXX_COMPILER=g++ -DTOVEK_SANITIZE=ON"
source "$HERE/setup.sh"

LOGS="$BUILD/sanitizer-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"

# No command of tovek-db ends with exit code 23.
export ASAN_OPTIONS="exitcode=23:log_path=$LOGS/report:halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="exitcode=23:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$HERE/sanitizers/lsan.supp:print_suppressions=0"

export LC_ALL="${TOVEK_TEST_LOCALE:-tr_TR.UTF-8}"
ensure_locale "$LC_ALL"

cd "$BUILD"
status=0
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?

# The kill tests end children with SIGKILL, which may come while a child's leak check runs at
# its exit: its log is then empty, or holds only the checker's notice that it lost the thread.
# Neither is a finding.
for r in "$LOGS"/report.*; do
    [ -e "$r" ] || continue
    if ! grep -qv 'Unable to get registers from thread' "$r"; then
        echo "(a child killed during its leak check: $(cat "$r"))"
        rm -f "$r"
    fi
done

reports=("$LOGS"/report.*)
if [ -e "${reports[0]}" ]; then
    for r in "${reports[@]}"; do
        echo "==== sanitizer report $r"
        cat "$r"
    done
    echo "${#reports[@]} sanitizer report(s); see above" >&2
    status=1
fi
exit "$status"
