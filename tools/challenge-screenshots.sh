#!/usr/bin/env bash
# Makes the README's pictures of the challenge mode under a virtual X server:
#   docs/images/challenge-list.png  the list, with the best scores of a few computer runs stored
#   docs/images/challenge.png       a challenge in play, a moment after a shot dragged with the mouse
# Needs xvfb-run, sqlite3 and xdotool. Build first (scripts/build.sh or cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${MORVANTIS_BIN:-$root/build/bin/morvantis}
sim=${MORVANTIS_SIM:-$root/build/bin/morvantis-sim}
out=${1:-$root/docs/images}
for tool in xvfb-run sqlite3 xdotool; do
  command -v "$tool" >/dev/null || { echo "challenge-screenshots.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$bin" ] && [ -x "$sim" ] || { echo "challenge-screenshots.sh: build the game first" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The pine board, round-headed nails, the one-euro coin, the default view.
mkdir -p "$tmp/data"
sqlite3 "$tmp/data/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);
  INSERT INTO prefs VALUES ('BoardIndex',0,0),('PinType',0,2),('SelectedCoin',0,4),('CameraIndex',0,1);"

# 1. The list: the first three challenges played by the computer, so two more are open.
for id in 1 2 3; do
  "$sim" --challenge "$id" --runs 2 --seed 4 --level 5 --data-dir "$tmp/data" >/dev/null
done
xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --windowed 1280x720 --data-dir "$tmp/data" \
  --challenge list --screenshot "$out/challenge-list.png" --screenshot-after 2.5 >"$tmp/list.log" 2>&1
echo "wrote $out/challenge-list.png"

# 2. In play: the first challenge; a pull back from the coin and a release, then the picture.
export SHOT_BIN=$bin SHOT_DATA=$tmp/data SHOT_OUT=$out/challenge.png
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  "$SHOT_BIN" --windowed 1280x720 --data-dir "$SHOT_DATA" --challenge 1 \
    --screenshot "$SHOT_OUT" --screenshot-after 8.2 >/dev/null 2>&1 &
  game=$!
  sleep 6
  xdotool mousemove 700 420 mousedown 1
  for y in 430 450 480 510 540 570; do xdotool mousemove 690 $y; sleep 0.05; done
  sleep 0.3
  xdotool mouseup 1
  wait $game'
echo "wrote $out/challenge.png"
