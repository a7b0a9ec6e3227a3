#!/usr/bin/env bash
# Makes the README's screenshots under a virtual X server:
#   docs/images/match.png     a match in play (the computer plays both sides)
#   docs/images/shootout.png  a penalty shootout started from the menu, the player aiming with the mouse
#   docs/images/{menu,settings,pause,results}-{en,es}.png  the screens, in English and Spanish
# Needs xvfb-run and sqlite3. Build first (scripts/build.sh or cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${MORVANTIS_BIN:-$root/build/bin/morvantis}
out=${1:-$root/docs/images}
for tool in xvfb-run sqlite3; do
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

# 1. A match in play: attract mode on the pine board with round-headed nails and a one-euro coin,
# taken while the computer shows its first shot with the aim display (arrow, power gauge, dotted
# guide), the two teams' nails marked in their colours.
prefs "$tmp/match" 0 2 4 1
cat >"$tmp/match.jsonl" <<JSON
{"at": 6.6, "screenshot": "$out/match.png"}
{"at": 6.8, "quit": true}
JSON
xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --autoplay --windowed 1280x720 --data-dir "$tmp/match" \
  --script "$tmp/match.jsonl" >"$tmp/match.log" 2>&1
echo "wrote $out/match.png"

# 2. A penalty shootout from the menu: the player pulls back from the coin to full power (the
# boost ring, the gauge, the guide towards the goal) and the picture is taken before the release.
prefs "$tmp/shootout" 1 1 8 1
cat >"$tmp/shootout.jsonl" <<JSON
{"at": 1.5, "press": "Shootout"}
{"at": 2.0, "press": "Play"}
{"at": 4.5, "drag": [[640, 470], [652, 700]], "seconds": 1.6}
{"at": 5.9, "screenshot": "$out/shootout.png"}
{"at": 6.2, "quit": true}
JSON
xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --windowed 1280x720 --data-dir "$tmp/shootout" \
  --screen menu --script "$tmp/shootout.jsonl" >"$tmp/shootout.log" 2>&1
echo "wrote $out/shootout.png"

# The game driven by a script of JSON lines (morvantis --script), from a data folder where the
# privacy notice and the what's new were seen, so it opens on the title screen then the menu.
run_script() {
  local name=$1 lang=$2 script=$3
  mkdir -p "$tmp/$name"
  prefs "$tmp/$name" 1 1 8 1
  sqlite3 "$tmp/$name/prefs.sqlite" "INSERT INTO prefs VALUES ('PrivacyPolicy',0,1),('WhatsNew',0,1),
    ('CurrentLanguage',2,'$lang');"
  printf '%s\n' "$script" >"$tmp/$name.jsonl"
  xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --windowed 1280x720 --data-dir "$tmp/$name" \
    --screen menu --script "$tmp/$name.jsonl" >"$tmp/$name.log" 2>&1
}

# 3. The screens: the menu (English and Spanish), the settings, a match paused (with the replay
# button), and the end-of-match panel after one kick.
for lang in en es; do
  run_script "screens-$lang" $lang '{"at":2.0,"press":"OnePlayer"}
{"at":2.1,"press":"Level/3"}
{"at":2.6,"screenshot":"'"$out"'/menu-'$lang'.png"}
{"at":2.8,"press":"Settings"}
{"at":3.8,"screenshot":"'"$out"'/settings-'$lang'.png"}
{"at":4.0,"key":"Escape"}
{"at":5.0,"press":"Play"}
{"at":7.5,"drag":[[640,420],[640,640]],"seconds":0.6}
{"at":11.0,"key":"Escape"}
{"at":12.0,"screenshot":"'"$out"'/pause-'$lang'.png"}
{"at":12.2,"press":"EndMatch"}
{"at":16.0,"screenshot":"'"$out"'/results-'$lang'.png"}
{"at":16.3,"quit":true}'
  echo "wrote $out/menu-$lang.png, settings-$lang.png, pause-$lang.png, results-$lang.png"
done
