#!/usr/bin/env bash
# Fails when clang-format would change any tracked C++ source, and names the files.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
count=$(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' | wc -l)
if [ "$count" -eq 0 ]; then
  echo "check-format: no sources found" >&2
  exit 1
fi
# One clang-format a batch of files; every file it would change gets a
# "-Wclang-format-violations" line naming it.
report=$(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc' |
  xargs -0 -n 40 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null || true)
bad=$(printf '%s\n' "$report" | grep -- '-Wclang-format-violations' | cut -d: -f1 | sort -u || true)
other=$(printf '%s\n' "$report" | grep -v -- '-Wclang-format-violations' | grep -E ': error: ' || true)
if [ -n "$other" ]; then
  echo "check-format: clang-format failed:" >&2
  printf '%s\n' "$other" >&2
  exit 1
fi
if [ -n "$bad" ]; then
  echo "check-format: clang-format would change these files; run clang-format -i on them:" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "check-format: $count files formatted"
