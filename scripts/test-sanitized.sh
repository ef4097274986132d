#!/usr/bin/env bash
# Builds the core (project, engine, units, reports) with AddressSanitizer and
# UBSan into ./build-sanitize and runs its tests there; any report fails the run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUELLA_SANITIZE_BUILD_DIR:-$here/build-sanitize}"
if [ ! -f "$build/build.ninja" ]; then
  # -O1 with line tables only: far quicker to compile than the usual build's
  # flags, and the reports still name file and line.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DQUELLA_SANITIZE=ON -DQUELLA_BUILD_UI=OFF -DQUELLA_BUILD_BENCH=OFF "$@"
fi
targets=(quella_project_tests quella_engine_tests quella_units_tests quella_reports_tests)
args=()
for t in "${targets[@]}"; do args+=(--target "$t"); done
cmake --build "$build" "${args[@]}" --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt"
export QUELLA_OFFLINE_TESTS=1
cd "$build"
# Only the executables above were built; the others' placeholders are left out.
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 -E '_NOT_BUILT$'
