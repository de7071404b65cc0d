#!/usr/bin/env bash
# Sets up, builds and makes the Debian package tovek2002_<version>_<arch>.deb in build/. Install
# it with: sudo apt-get install ./build/tovek2002_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

cd "$BUILD"
cpack -G DEB
ls "$BUILD"/tovek2002_*.deb
