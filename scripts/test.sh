#!/usr/bin/env bash
# Installs what is missing, checks the format, builds the release preset with warnings as errors,
# runs every test, then gives each fuzz target a short run (scripts/fuzz.sh; skipped without
# clang). Arguments go to ctest; with arguments the fuzz run is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
cmake --preset release -DMORVANTIS_WERROR=ON >/dev/null
scripts/build.sh release
ctest --preset release -j "$(nproc)" "$@"
if [ $# -eq 0 ]; then
  scripts/fuzz.sh
fi
