#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each for a short while from its
# seed corpus in fuzz/corpus/NAME. Skipped, with a line saying so, when clang is not installed.
# Usage: scripts/fuzz.sh [seconds per target, default 12]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-12}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ not installed, skipped"
  exit 0
fi
targets=()
for src in fuzz/*.cpp; do targets+=("fuzz-$(basename "$src" .cpp)"); done
scripts/build.sh fuzz "${targets[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in "${targets[@]}"; do
  name=${target#fuzz-}
  mkdir -p "$work/$name"
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # New inputs go to the scratch folder; a finding is written there and fails the run.
  if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" -print_final_stats=0 "$work/$name" "${seeds[@]}" \
      >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    mkdir -p build-fuzz/findings && cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* \
      build-fuzz/findings/ 2>/dev/null || true
    echo "fuzz: $target found a fault (inputs in build-fuzz/findings/)"
    exit 1
  fi
  echo "fuzz: $target ran ${seconds} s: $(grep -Eo 'cov: [0-9]+' "$work/$name.log" | tail -1)," \
    "$(grep -Eo '#[0-9]+' "$work/$name.log" | tail -1 | tr -d '#') inputs, no fault"
done
