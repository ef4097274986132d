#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build="${QUELLA_BUILD_DIR:-$here/build}"
export QT_QPA_PLATFORM=offscreen
# Tests never reach the network: the update manager then reads only files and the loopback.
export QUELLA_OFFLINE_TESTS=1
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
