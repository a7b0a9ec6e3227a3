#!/usr/bin/env bash
# Makes the README's screenshots under a virtual X server:
#   docs/images/match.png     a match in play (the computer plays both sides)
#   docs/images/shootout.png  a penalty shootout, started from the start screen and kicked with the mouse
# Needs xvfb-run, sqlite3, xdotool and ImageMagick's import. Build first (scripts/build.sh or cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${MORVANTIS_BIN:-$root/build/bin/morvantis}
out=${1:-$root/docs/images}
for tool in xvfb-run sqlite3 xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$bin" ] || { echo "screenshots.sh: build the game first ($bin is missing)" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A fresh data folder with the board, nail model, coin and camera view chosen.
prefs() {
  local dir=$1 board=$2 pin=$3 coin=$4 view=$5
  mkdir -p "$dir"
  sqlite3 "$dir/prefs.sqlite" "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);
    INSERT INTO prefs VALUES ('BoardIndex',0,$board),('PinType',0,$pin),('SelectedCoin',0,$coin),('CameraIndex',0,$view);"
}

# 1. A match in play: attract mode on the pine board with round-headed nails and a one-euro coin.
prefs "$tmp/match" 0 2 4 1
xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --autoplay --windowed 1280x720 --data-dir "$tmp/match" \
  --screenshot "$out/match.png" --screenshot-after 3.5 >"$tmp/match.log" 2>&1
echo "wrote $out/match.png"

# 2. A penalty shootout: the start screen's button, then a kick dragged with the mouse (pull back
# from the coin and let go), then the computer's kick.
prefs "$tmp/shootout" 1 1 8 1
export MORVANTIS_SHOT_BIN=$bin MORVANTIS_SHOT_DATA=$tmp/shootout MORVANTIS_SHOT_OUT=$out/shootout.png
xvfb-run -a -s "-screen 0 1280x720x24" bash -c '
  "$MORVANTIS_SHOT_BIN" --windowed 1280x720 --data-dir "$MORVANTIS_SHOT_DATA" >/dev/null 2>&1 &
  game=$!
  sleep 3
  xdotool mousemove 640 424 click 1          # "Penalty shootout"
  sleep 1.5
  xdotool mousemove 640 520 mousedown 1
  for y in 540 570 600 630 660 690 710; do xdotool mousemove 641 $y; sleep 0.05; done
  sleep 0.2
  xdotool mouseup 1
  sleep 6
  import -window root "$MORVANTIS_SHOT_OUT"
  kill $game
  wait $game 2>/dev/null || true
'
echo "wrote $out/shootout.png"
