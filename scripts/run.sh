#!/usr/bin/env bash
# Installs the dependencies, builds the program (not the tests or benchmarks),
# and starts it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# The program reads its shipped files from data/ in the source tree when it
# runs from the build tree, so the program and its update manager are all it needs.
QUELLA_BUILD_TARGETS="quella norvaneupd" bash "$here/scripts/build.sh"
build="${QUELLA_BUILD_DIR:-$here/build}"
exec "$build/src/app/quella" "$@"
