#!/usr/bin/env bash
# Korvane's own fast games, turned into the quiet positions Texel's method
# fits Modern's weights to, and (with `tune`) the fit itself.
#
#   bench/texel_positions.sh BUILD OUT GAMES [MATCH_ARGS]
#   bench/texel_positions.sh tune BUILD OUT
#
# BUILD is a build directory (its korvane and bench/texel_tune), OUT the
# output directory, GAMES the games per match process. JOBS (default 2)
# matches run at once, each taking about one core (the engines alternate); TC
# (default 1+0.01) is the clock. Every match plays OPENINGS (default
# bench/clock_openings.txt) with colours swapped, match N starting at the
# N-th of JOBS equal slices, so that short runs still cover every opening; the
# games go to OUT/games-N.pgn and their quiet positions to OUT/positions.txt
# (repeats dropped). MATCH_ARGS, when given, are extra options of the match,
# e.g. "--search2 modern" for Classic against Modern or
# "--search1 modern --search2 modern" for Modern against itself.
# `tune` fits the weights to OUT/positions.txt and writes engine/eval/modern_weights.h
# (PASSES, default 20, THREADS, default 4, START, default modern: the weights
# the descent begins from and is held to, and L2, default the tuner's, go to
# the tuner).
# Example (two processes of 600 games, then the fit):
#   bench/texel_positions.sh build/release /tmp/texel 600
#   bench/texel_positions.sh tune build/release /tmp/texel
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = tune ]; then
  [ $# -eq 3 ] || { sed -n 2,25p "$0"; exit 2; }
  "$2/bench/texel_tune" tune "$3/positions.txt" engine/eval/modern_weights.h \
    --passes "${PASSES:-20}" --threads "${THREADS:-4}" --start "${START:-modern}" \
    ${L2:+--l2 "$L2"} | tee "$3/tune.log"
  exit 0
fi
[ $# -ge 3 ] || { sed -n 2,25p "$0"; exit 2; }
build=$(realpath "$1") out=$2 games=$3 extra=${4:-}
jobs=${JOBS:-2} tc=${TC:-1+0.01} openings=${OPENINGS:-bench/clock_openings.txt}
mkdir -p "$out/tools"
grep -v '^#' "$openings" >"$out/openings.all"
count=$(wc -l <"$out/openings.all")
# A copy of the engine: a rebuild during the run leaves it be.
cp "$build/korvane" "$out/tools/"
engine=$(realpath "$out/tools/korvane")
for n in $(seq 1 "$jobs"); do
  first=$(((n - 1) * count / jobs))
  { tail -n +$((first + 1)) "$out/openings.all" && head -n "$first" "$out/openings.all"; } >"$out/openings-$n.txt"
  # shellcheck disable=SC2086
  "$engine" match --engine1 "$engine uci" --engine2 "$engine uci" $extra --tc "$tc" \
    --games "$games" --openings "$out/openings-$n.txt" --pgn "$out/games-$n.pgn" --quiet \
    >"$out/match-$n.log" 2>&1 &
done
wait
"$build/bench/texel_tune" extract "$out/positions.txt" "$out"/games-*.pgn
