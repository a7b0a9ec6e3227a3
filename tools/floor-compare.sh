#!/usr/bin/env bash
# Puts the game's frame, first game frame and peak memory next to the reference floor's
# (bench/floor/floor.cpp) on the same window size, cores and Xvfb screen, in interleaved rounds
# (game, floor, game, floor, ...), and prints the median of the per-round ratios.
# Usage: tools/floor-compare.sh [--size WxH] [--rounds N] [--frames N] [--cores LIST]
#                               [-- extra options for the game]
# Needs build/bin/morvantis and build/bin/morvantis-floor (scripts/build.sh release), xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=1280x720 rounds=3 frames=600 cores=0,1
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) echo "usage: tools/floor-compare.sh [--size WxH] [--rounds N] [--frames N] [--cores LIST] [-- game options]" >&2; exit 2 ;;
  esac
done
bin=${MORVANTIS_BIN_DIR:-$root/build/bin}
for p in morvantis morvantis-floor; do
  [ -x "$bin/$p" ] || { echo "floor-compare: $bin/$p is missing (scripts/build.sh release)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
screen="-screen 0 1280x720x24"
for r in $(seq 1 "$rounds"); do
  xvfb-run -a -s "$screen" taskset -c "$cores" "$bin/morvantis" --data-dir "$tmp/data" \
    --windowed "$size" --benchmark-frames "$frames" "${extra[@]}" 2>/dev/null | tail -n 1 >"$tmp/game$r"
  xvfb-run -a -s "$screen" taskset -c "$cores" "$bin/morvantis-floor" --size "$size" \
    --frames "$frames" 2>/dev/null | tail -n 1 >"$tmp/floor$r"
  echo "round $r: game $(cat "$tmp/game$r")" >&2
  echo "round $r: floor $(cat "$tmp/floor$r")" >&2
done
python3 - "$tmp" "$rounds" "$size" <<'PY'
import json, statistics, sys
tmp, rounds, size = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = []
for r in range(1, rounds + 1):
    g = json.load(open(f"{tmp}/game{r}"))
    f = json.load(open(f"{tmp}/floor{r}"))
    rows.append({
        "median": g["median_ms"] / f["median_ms"],
        "p95": g["p95_ms"] / f["p95_ms"],
        "first": g["first_game_frame_ms"] / f["first_frame_ms"],
        "rss": g["peak_rss_mib"] / f["peak_rss_mib"],
        "game": g, "floor": f})
med = {k: statistics.median(row[k] for row in rows) for k in ("median", "p95", "first", "rss")}
gm = {k: statistics.median(row["game"][k] for row in rows)
      for k in ("median_ms", "p95_ms", "first_game_frame_ms", "peak_rss_mib")}
fm = {k: statistics.median(row["floor"][k] for row in rows)
      for k in ("median_ms", "p95_ms", "first_frame_ms", "peak_rss_mib")}
print(f"size {size}, {rounds} rounds (medians; ratio = median of per-round ratios)")
print(f"  frame median  game {gm['median_ms']:7.2f} ms  floor {fm['median_ms']:7.2f} ms  ratio {med['median']:.2f}")
print(f"  frame p95     game {gm['p95_ms']:7.2f} ms  floor {fm['p95_ms']:7.2f} ms  ratio {med['p95']:.2f}")
print(f"  first frame   game {gm['first_game_frame_ms']:7.1f} ms  floor {fm['first_frame_ms']:7.1f} ms  ratio {med['first']:.2f}")
print(f"  peak memory   game {gm['peak_rss_mib']:7.1f} MiB floor {fm['peak_rss_mib']:7.1f} MiB ratio {med['rss']:.2f}")
PY
