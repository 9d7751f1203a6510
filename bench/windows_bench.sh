#!/usr/bin/env bash
# Speed of the Windows builds under Wine against the Linux build, in one run:
# `korvane bench [depth]` of build/release, of build/win64 (64-bit module) and
# of build/win32 (32-bit module), ROUNDS rounds taken in turn (default 3) so
# that a busy machine slows all three alike; each build's best round counts.
# Every run, and the Wine server, is pinned to one core (CORE, default the
# last one), so that the builds never run on different cores or move between
# them. LINUX, WIN64 and WIN32 name other build directories.
# The node totals must agree. Goals: the 64-bit build within 10 % of native,
# the 32-bit build at least 0.75 of it.
# usage: bench/windows_bench.sh [depth]   (build the presets release, win32 and win64 first)
set -euo pipefail
cd "$(dirname "$0")/.."
depth="${1:-8}"
rounds="${ROUNDS:-3}"
core="${CORE:-$(($(nproc) - 1))}"
pin="taskset -c $core"

if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=$(mktemp -d)
  trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
fi
export WINEPREFIX WINEDEBUG=-all
unset DISPLAY # no notice windows: Wine is slow to take them down without a window manager
$pin wineserver -p
$pin wineboot -i >/dev/null 2>&1

declare -A command=([linux]="$pin ${LINUX:-build/release}/korvane"
                    [win64]="$pin wine ${WIN64:-build/win64}/korvane.exe"
                    [win32]="$pin wine ${WIN32:-build/win32}/korvane.exe")
declare -A best nodes
for ((round = 1; round <= rounds; round++)); do
  for build in linux win64 win32; do
    read -r total _ nps _ < <(${command[$build]} bench "$depth" | tail -1)
    echo "round $round  $build  $total nodes  $nps nps"
    nodes[$build]=$total
    [ "${best[$build]:-0}" -ge "$nps" ] || best[$build]=$nps
  done
done

echo "core $core"
for build in linux win64 win32; do
  ratio=$(awk -v a="${best[$build]}" -v b="${best[linux]}" 'BEGIN { printf "%.2f", a / b }')
  echo "$build: ${nodes[$build]} nodes, ${best[$build]} nps, $ratio of linux"
done
if [ "${nodes[win64]}" != "${nodes[linux]}" ] || [ "${nodes[win32]}" != "${nodes[linux]}" ]; then
  echo "node totals differ" >&2
  exit 1
fi
