#!/usr/bin/env bash
# Sets up, builds and runs every test on Qt's offscreen platform, in the users' locale
# (tr_TR.UTF-8, generated when the system lacks it) or the one named by TOVEK_TEST_LOCALE.
#   test.sh [--quick] [ctest arguments...]
# --quick leaves out the tests labelled slow (kills, two instances, the X server, printing, the
# package, the real waits). Further arguments go to ctest, e.g. -R tst_dbedit.
set -euo pipefail
quick=()
if [ "${1:-}" = "--quick" ]; then
    quick=(-LE slow)
    shift
fi
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export LC_ALL="${TOVEK_TEST_LOCALE:-tr_TR.UTF-8}"
ensure_locale "$LC_ALL"
echo "Tests in the locale $LC_ALL"

cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "${quick[@]}" "$@"
