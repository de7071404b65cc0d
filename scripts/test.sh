#!/usr/bin/env bash
# Sets up, builds and runs every test on Qt's offscreen platform, in the users' locale
# (tr_TR.UTF-8, generated when the system lacks it) or the one named by TOVEK_TEST_LOCALE.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

export LC_ALL="${TOVEK_TEST_LOCALE:-tr_TR.UTF-8}"
ensure_locale "$LC_ALL"
echo "Tests in the locale $LC_ALL"

cd "$BUILD"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" "$@"
