#!/usr/bin/env bash
# Sets up, builds, creates the default database when there is none, and starts the program.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

"$BUILD/bin/tovek-db" init
exec "$BUILD/bin/Tovek2002" "$@"
