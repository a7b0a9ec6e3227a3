#!/usr/bin/env bash
# Installs what is missing, builds the game program (only what it needs) and starts it. Extra
# arguments go to the game (`scripts/play.sh --help` lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release morvantis
exec build/bin/morvantis "$@"
