#!/usr/bin/env bash
# Modern's speed with each evaluation: `korvane bench DEPTH --search modern`
# with the terms (--eval terms), the built-in network and each network FILE
# named, ROUNDS rounds taken in turn (default 5) so that a busy machine slows
# them alike, every run pinned to one core (CORE, default the last one). The
# trees differ with the evaluation, so the node totals do; the figure is the
# best round's nodes per second, and its ratio to the terms'. Random networks
# of any size: build/release/bench/network_bench --random HIDDEN FILE.
# usage: bench/network_speed.sh [depth] [FILE...]   (BUILD: the build directory)
set -euo pipefail
cd "$(dirname "$0")/.."
depth="${1:-10}"
shift || true
rounds="${ROUNDS:-5}"
core="${CORE:-$(($(nproc) - 1))}"
korvane="${BUILD:-build/release}/korvane"

names=(terms built-in)
options=("--eval terms" "")
for file in "$@"; do
  names+=("$file")
  options+=("--evalfile $file")
done
declare -A best
for ((round = 1; round <= rounds; round++)); do
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086 # the options are words
    read -r total _ nps _ < <(taskset -c "$core" "$korvane" bench "$depth" --search modern \
      ${options[$i]} | tail -1)
    echo "round $round  ${names[$i]}  $total nodes  $nps nps"
    [ "${best[$i]:-0}" -ge "$nps" ] || best[$i]=$nps
  done
done
for i in "${!names[@]}"; do
  awk -v name="${names[$i]}" -v nps="${best[$i]}" -v terms="${best[0]}" \
    'BEGIN { printf "%-24s %10d nps  %.2f of the terms\n", name, nps, nps / terms }'
done
