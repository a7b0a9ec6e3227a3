#!/usr/bin/env bash
# Checks that every C++ source is formatted as .clang-format says (skipped without clang-format).
# Usage: scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "check-format: clang-format not installed, skipped"
  exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -E '^(engine|game|app|tests|bench|fuzz|tools)/')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/morvantis-format.$$; then
  head -n 20 /tmp/morvantis-format.$$
  rm -f /tmp/morvantis-format.$$
  echo "check-format: files above are not formatted (scripts/check-format.sh --fix)"
  exit 1
fi
rm -f /tmp/morvantis-format.$$
