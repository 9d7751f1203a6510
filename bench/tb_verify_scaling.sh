#!/usr/bin/env bash
# How a whole check with `tb verify` scales with its threads: makes the set of
# so many men (compressed, as a user keeps it) in a temporary directory, or
# takes DIR when given, checks every position of it with each thread count
# and prints the wall-clock time and the speed-up over the first count.
# usage: bench/tb_verify_scaling.sh [men] [thread counts, e.g. "1 4"] [build dir] [DIR]
set -euo pipefail
men="${1:-4}"
counts="${2:-1 4}"
build="${3:-$(dirname "$0")/../build/release}"
dir="${4:-}"
if [[ -z "$dir" ]]; then
  dir="$(mktemp -d)"
  trap 'rm -rf "$dir"' EXIT
  "$build/korvane" tb generate --men "$men" --compress --drop-uncompressed --out "$dir" >/dev/null
fi
first=""
for threads in $counts; do
  start=$(date +%s.%N)
  "$build/korvane" tb verify --men "$men" --threads "$threads" --path "$dir" >/dev/null
  seconds=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  first="${first:-$seconds}"
  awk -v m="$men" -v t="$threads" -v s="$seconds" -v f="$first" \
    'BEGIN { printf "tb verify --men %s --threads %s: %s s, %.2fx\n", m, t, s, f / s }'
done
