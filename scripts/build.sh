#!/usr/bin/env bash
# Configures (once) and builds into ./build; later runs only rebuild what changed.
# QUELLA_BUILD_TARGETS names the targets to build (all of them when unset);
# QUELLA_WERROR=ON (as CI sets it) makes every warning an error.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELLA_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
if [ -n "${QUELLA_WERROR:-}" ]; then
  cmake -S "$here" -B "$build" -DQUELLA_WERROR="$QUELLA_WERROR" >/dev/null
fi
targets=()
for t in ${QUELLA_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" "${targets[@]}" --parallel "$(nproc)"
