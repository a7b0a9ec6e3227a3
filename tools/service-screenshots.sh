#!/bin/sh
# Makes the pictures of the game service's own screens (docs/images/service-*.png): three users
# play simulated matches into one data folder, then the game opens the service's achievements and
# leaderboards screens from the start screen, in English and in Spanish.
set -e
cd "$(dirname "$0")/.."
bin=build/bin
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
$bin/morvantis-sim --data-dir "$data" --local-player --user Ana --matches 12 --levels 5,1 --seed 3 >/dev/null
$bin/morvantis-sim --data-dir "$data" --local-player --user Bea --matches 6 --levels 4,2 --seed 5 >/dev/null
$bin/morvantis-sim --data-dir "$data" --local-player --user Cris --matches 3 --levels 3,3 --seed 9 >/dev/null
# $1 picture, $2 $3 where the start screen's button is in a 1280x720 window.
shot() {
  xvfb-run -a -s "-screen 0 1280x720x24" sh -c "
    $bin/morvantis --windowed 1280x720 --data-dir '$data' --user Ana --screenshot '$1' \
      --screenshot-after 5 >/dev/null 2>&1 &
    sleep 3.5; xdotool mousemove $2 $3 click 1; wait"
}
LANG=en_GB.UTF-8 shot docs/images/service-achievements-en.png 993 71
LANG=en_GB.UTF-8 shot docs/images/service-leaderboards-en.png 993 138
LANG=es_ES.UTF-8 shot docs/images/service-achievements-es.png 993 71
LANG=es_ES.UTF-8 shot docs/images/service-leaderboards-es.png 993 138
