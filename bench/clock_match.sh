#!/usr/bin/env bash
# Korvane on the clock against Glaurung 2.2, Phalanx and Fairy-Max through the
# match runner (the xboard engines through build/release/xboard_adapter), then
# the figures per opponent: score, Elo with its 95 % error bar, the share of
# moves made in under 0.02 s, the moves below depth 5 that were not forced,
# the clock left at the end and the forfeits.
#
#   bench/clock_match.sh LABEL KORVANE TC GAMES [OPPONENTS...]
#
# LABEL names the output directory (build/clock_match/LABEL-TC), KORVANE is the
# korvane executable to measure (its engine library beside it), TC is
# BASE+INC in seconds, GAMES the games per opponent, played in blocks of
# BLOCK games (default 20; a divisor of GAMES and of 100), each block its own
# match over the next BLOCK/2 openings of bench/clock_openings.txt with
# colours swapped. OPPONENTS: any of glaurung phalanx fairymax (default: all
# three). At most JOBS (default 5) games run at a time. Debian packages:
# glaurung, phalanx, fairymax. Example, today's main against this tree:
#   git archive main | tar -x -C /tmp/main && cmake -S /tmp/main -B /tmp/main/b -G Ninja \
#     -DKORVANE_TESTS=OFF && cmake --build /tmp/main/b
#   bench/clock_match.sh before /tmp/main/b/korvane 10+0.1 100
#   bench/clock_match.sh after build/release/korvane 10+0.1 100
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 4 ] || { sed -n 2,20p "$0"; exit 2; }
label=$1 korvane=$(realpath "$2") tc=$3 games=$4
shift 4
opponents=("$@")
[ ${#opponents[@]} -gt 0 ] || opponents=(glaurung phalanx fairymax)
jobs=${JOBS:-5}
block=${BLOCK:-20}
out=build/clock_match/$label-$tc
mkdir -p "$out/tools"
# Copies of the runner and the adapter: a rebuild during the run leaves them be.
cp build/release/korvane build/release/xboard_adapter "$out/tools/"
runner=$(realpath "$out/tools/korvane")
adapter=$(realpath "$out/tools/xboard_adapter")

opponent_command() {
  case $1 in
  glaurung) echo "/usr/games/glaurung" ;;
  phalanx) echo "$adapter /usr/games/phalanx -b- -l- -r0 -t 65536" ;;
  fairymax) echo "$adapter --memory 64 /usr/games/fairymax" ;;
  esac
}

# Every block plays openings of its own.
blocks=$((games / block))
per=$((block / 2))
grep -v '^#' bench/clock_openings.txt > "$out/openings.all"
tasks=()
for opp in "${opponents[@]}"; do
  for ((b = 0; b < blocks; b++)); do
    awk -v first=$(((b * per) % 50)) -v per=$per 'NR > first && NR <= first + per' \
      "$out/openings.all" \
      > "$out/openings.$b"
    tasks+=("$opp $b")
  done
done

play() {
  local opp=$1 b=$2 extra=()
  [ "$opp" = glaurung ] && extra=(--option2 Threads=1 --option2 Hash=64 --option2 OwnBook=false
    --option2 Ponder=false)
  # Each engine in a scratch directory: learning files and logs stay there.
  local dir="$out/work-$opp-$b"
  mkdir -p "$dir"
  "$runner" match --engine1 "'$korvane' uci" --option1 Hash=64 \
    --engine2 "$(opponent_command "$opp")" "${extra[@]}" --dir2 "$dir" \
    --games "$block" --tc "$tc" --openings "$out/openings.$b" --pgn "$out/$opp-$b.pgn" \
    > "$out/$opp-$b.log" 2>&1 || true
}
export -f play opponent_command
export out runner korvane adapter tc block

printf '%s\n' "${tasks[@]}" | xargs -P "$jobs" -L 1 bash -c 'play $0 $1'
python3 bench/clock_match_stats.py "$out"/*.pgn | tee "$out/summary.txt"
