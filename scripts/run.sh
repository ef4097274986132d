#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the program.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${QUELLA_BUILD_DIR:-$here/build}"
exec "$build/src/app/quella" "$@"
