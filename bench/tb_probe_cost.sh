#!/usr/bin/env bash
# The cost of probing five-man tables inside a search: six-man endings whose
# captures lead into the tables, searched for the same time through the
# exports with the tables on the path and without, and the nodes per second
# of each. Usage: bench/tb_probe_cost.sh TABLE_DIR [seconds] (default 10);
# the directory needs krpkr and kqnkr with what they read.
set -euo pipefail
cd "$(dirname "$0")/.."
tables=${1:?usage: bench/tb_probe_cost.sh TABLE_DIR [seconds]}
seconds=${2:-10}
korvane=build/release/korvane
with=$(mktemp -d) without=$(mktemp -d)
trap 'rm -rf "$with" "$without"' EXIT
# Without a path of their own, think reads the default table directory: an
# empty data directory keeps it out of both runs.
export XDG_DATA_HOME=$without
printf '[Tablebase]\nPath=%s\nCacheSizeKB=65536\n' "$tables" > "$with/Velmoral.ini"

positions=(
  "8/5k2/8/4p3/8/2K5/2P4r/R7 w - - 0 1"    # KRP-KRP: a pawn taken is KRPKR
  "6NK/8/4Q3/8/5k2/6r1/P7/8 w - - 0 1"     # KQNP-KR: the pawn taken is KQNKR
  "8/8/1k6/8/2R5/4K3/3P4/r6b b - - 0 1"   # KRP-KRB: the bishop taken is KRPKR
)
# The last report's nodes per second and depth: a search that the tables end
# at once (a mate found through them) reports few nodes, and its rate says
# little.
nps() {
  KORVANE_INI_DIR=$1 "$korvane" think "$2" --time "$seconds" |
    awk '$1 == "depth" { d = $2; for (i = 1; i < NF; i++) if ($i == "nps") n = $(i + 1) }
         END { print n, d }'
}
printf '%-40s %18s %18s %7s\n' position "nps (depth), tables" "nps (depth), none" ratio
for fen in "${positions[@]}"; do
  read -r a da < <(nps "$with" "$fen")
  read -r b db < <(nps "$without" "$fen")
  awk -v f="$fen" -v a="$a" -v b="$b" -v da="$da" -v db="$db" \
    'BEGIN { printf "%-40s %12s (%3s) %12s (%3s) %7.2f\n", f, a, da, b, db, a / b }'
done
