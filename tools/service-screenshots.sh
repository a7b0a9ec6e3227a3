#!/bin/sh
# Makes the pictures of the game service's own screens (docs/images/service-*.png): three users
# play simulated matches into one data folder, then the game opens the service's achievements and
# leaderboards screens from the main menu, in English and in Spanish.
set -e
cd "$(dirname "$0")/.."
bin=build/bin
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
$bin/morvantis-sim --data-dir "$data" --local-player --user Ana --matches 12 --levels 5,1 --seed 3 >/dev/null
$bin/morvantis-sim --data-dir "$data" --local-player --user Bea --matches 6 --levels 4,2 --seed 5 >/dev/null
$bin/morvantis-sim --data-dir "$data" --local-player --user Cris --matches 3 --levels 3,3 --seed 9 >/dev/null
for lang in en es; do
  script="$data/script-$lang.jsonl"
  cat >"$script" <<END
{"at": 2.5, "press": "Achievements"}
{"at": 4.0, "screenshot": "docs/images/service-achievements-$lang.png"}
{"at": 4.2, "key": "Escape"}
{"at": 4.8, "press": "Leaderboards"}
{"at": 6.0, "screenshot": "docs/images/service-leaderboards-$lang.png"}
{"at": 6.2, "quit": true}
END
  locale=en_GB.UTF-8
  [ "$lang" = es ] && locale=es_ES.UTF-8
  LANG=$locale xvfb-run -a -s "-screen 0 1280x720x24" $bin/morvantis --windowed 1280x720 \
    --data-dir "$data" --user Ana --screen menu --script "$script" >/dev/null 2>&1
done
