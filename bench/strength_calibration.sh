#!/usr/bin/env bash
# Calibration of the strength limit: Korvane with UCI_LimitStrength and
# UCI_Elo=E against Stockfish with UCI_LimitStrength and the same UCI_Elo (its
# lowest where E is below it), one thread and 64 MB each, through the match
# runner; then for each E the score, the Elo difference with its 95 % error
# bar, and the rating it puts Korvane at (Stockfish's setting plus the
# difference) beside the one asked for (bench/strength_calibration_stats.py,
# which also reads a finished run's directory again).
#
#   bench/strength_calibration.sh LABEL KORVANE TC GAMES ELO...
#
# LABEL names the output directory (build/strength_calibration/LABEL-TC),
# KORVANE is the korvane executable to measure, TC is BASE+INC in seconds,
# GAMES the games per rating, played in blocks of BLOCK games (default 20; a
# divisor of GAMES and of 100), each block its own match over the next BLOCK/2
# openings of bench/clock_openings.txt with colours swapped, from opening
# SKIP + 1 on (default 0; another run's SKIP plays other openings). At most
# JOBS (default 3) matches run at a time. Debian package: stockfish. Example:
#   bench/strength_calibration.sh main build/release/korvane 10+0.1 40 1000 1200 1400 1600 1800 1900
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 5 ] || { sed -n 2,19p "$0"; exit 2; }
label=$1 korvane=$(realpath "$2") tc=$3 games=$4
shift 4
levels=("$@")
jobs=${JOBS:-3}
block=${BLOCK:-20}
skip=${SKIP:-0}
stockfish=${STOCKFISH:-/usr/games/stockfish}
out=build/strength_calibration/$label-$tc
mkdir -p "$out/tools"
# Copies of the engine and runner: a rebuild during the run leaves them be.
cp "$korvane" "$out/tools/korvane"
runner=$(realpath "$out/tools/korvane")

# Stockfish's range of UCI_Elo, from its own option line.
range=$( (echo uci; sleep 0.5; echo quit) | "$stockfish" | awk '/name UCI_Elo/ {
  for (i = 1; i <= NF; i++) { if ($i == "min") lo = $(i + 1); if ($i == "max") hi = $(i + 1) }
  print lo, hi }')
read -r sfMin sfMax <<< "$range"
[ -n "$sfMin" ] || { echo "$stockfish has no UCI_Elo option" >&2; exit 1; }

blocks=$((games / block))
per=$((block / 2))
grep -v '^#' bench/clock_openings.txt > "$out/openings.all"
tasks=()
for elo in "${levels[@]}"; do
  sf=$((elo < sfMin ? sfMin : elo > sfMax ? sfMax : elo))
  for ((b = 0; b < blocks; b++)); do
    awk -v first=$(((skip + b * per) % 50)) -v per=$per 'NR > first && NR <= first + per' \
      "$out/openings.all" > "$out/openings.$b"
    tasks+=("$elo $sf $b")
  done
done

play() {
  local elo=$1 sf=$2 b=$3
  local dir="$out/work-$elo-$b"
  mkdir -p "$dir"
  "$runner" match --engine1 "'$runner' uci" --option1 Hash=64 \
    --option1 UCI_LimitStrength=true --option1 UCI_Elo="$elo" \
    --engine2 "$stockfish" --option2 Threads=1 --option2 Hash=64 \
    --option2 UCI_LimitStrength=true --option2 UCI_Elo="$sf" --dir2 "$dir" \
    --games "$block" --tc "$tc" --openings "$out/openings.$b" --pgn "$out/elo$elo-sf$sf-$b.pgn" \
    > "$out/elo$elo-$b.log" 2>&1 || true
}
export -f play
export out runner stockfish tc block

printf '%s\n' "${tasks[@]}" | xargs -P "$jobs" -L 1 bash -c 'play $0 $1 $2'
python3 bench/strength_calibration_stats.py "$out" "${levels[@]}" | tee "$out/summary.txt"
