#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
if [ -x build/bin/morvantis ]; then
  exec build/bin/morvantis "$@"
else
  exec build/bin/morvantis-sim --matches 1 "$@"
fi
