#!/usr/bin/env bash
# Korvane's own fast games, turned into the quiet positions Texel's method
# fits Modern's weights to, and (with `tune`) the fit itself.
#
#   bench/texel_positions.sh BUILD OUT GAMES [ENGINE2_ARGS]
#   bench/texel_positions.sh tune BUILD OUT
#
# BUILD is a build directory (its korvane and bench/texel_tune), OUT the
# output directory, GAMES the games per match process. JOBS (default 2)
# matches run at once, each game taking two cores; TC (default 1+0.01) is the
# clock. Every match plays bench/clock_openings.txt with colours swapped; the
# games go to OUT/games-N.pgn and their quiet positions to OUT/positions.txt
# (repeats dropped). ENGINE2_ARGS, when given, are extra options of engine 2,
# e.g. "--option2 Search=Modern" for Classic against Modern.
# `tune` fits the weights to OUT/positions.txt and writes eval/modern_weights.h
# (PASSES, default 20, and THREADS, default 4, go to the tuner).
# Example (two processes of 600 games, then the fit):
#   bench/texel_positions.sh build/release /tmp/texel 600
#   bench/texel_positions.sh tune build/release /tmp/texel
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = tune ]; then
  [ $# -eq 3 ] || { sed -n 2,20p "$0"; exit 2; }
  "$2/bench/texel_tune" tune "$3/positions.txt" eval/modern_weights.h \
    --passes "${PASSES:-20}" --threads "${THREADS:-4}" | tee "$3/tune.log"
  exit 0
fi
[ $# -ge 3 ] || { sed -n 2,20p "$0"; exit 2; }
build=$(realpath "$1") out=$2 games=$3 extra=${4:-}
jobs=${JOBS:-2} tc=${TC:-1+0.01}
mkdir -p "$out/tools"
# A copy of the engine: a rebuild during the run leaves it be.
cp "$build/korvane" "$out/tools/"
engine=$(realpath "$out/tools/korvane")
for n in $(seq 1 "$jobs"); do
  # shellcheck disable=SC2086
  "$engine" match --engine1 "$engine uci" --engine2 "$engine uci" $extra --tc "$tc" \
    --games "$games" --openings bench/clock_openings.txt --pgn "$out/games-$n.pgn" --quiet \
    >"$out/match-$n.log" 2>&1 &
done
wait
"$build/bench/texel_tune" extract "$out/positions.txt" "$out"/games-*.pgn
