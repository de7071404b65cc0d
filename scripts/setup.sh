#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds
# into build/. Sourced by run.sh and test.sh.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TOVEK_BUILD_DIR:-$ROOT/build}"

source "$ROOT/scripts/packages.sh"

build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TOVEK_BUILD_TYPE:-RelWithDebInfo}" \
        ${TOVEK_CMAKE_ARGS:-} >/dev/null
    cmake --build "$BUILD" --parallel
}

install_missing "${BUILD_PACKAGES[@]}"
build
