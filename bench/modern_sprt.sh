#!/usr/bin/env bash
# A change to the Modern search against the Modern before it: games in waves
# of JOBS match processes side by side, each BLOCK games over its own slice
# of bench/modern_openings.txt with colours swapped, until the sequential test
# (bench/sprt.py, Elo bounds [ELO0, ELO1], alpha = beta = 0.05) decides or
# MAXGAMES are played.
#
#   bench/modern_sprt.sh LABEL NEW_KORVANE OLD_KORVANE [TC] [MAXGAMES]
#
# NEW_KORVANE and OLD_KORVANE are korvane executables (copy each build away
# first: a rebuild during the run would change it); OLD_KORVANE may instead
# be phalanx (through the xboard_adapter beside NEW_KORVANE) or glaurung; TC is BASE+INC (default
# 5+0.05), MAXGAMES 1000 by default. SEARCH_NEW and SEARCH_OLD (classic or
# modern, default modern both) choose the search style of each, so one executable can also
# be measured against its own Classic search. Output in build/sprt/LABEL.
# Environment: JOBS (6), BLOCK (20), ELO0 (0), ELO1 (5), HASH (16 MB), OPTIONS_NEW and
# OPTIONS_OLD (more UCI options of each korvane, as NAME=VALUE words, e.g.
# OPTIONS_OLD="Evaluation=Terms" for the network against the terms); FIXED=1 plays
# MAXGAMES whatever the test says (a final measurement); OFFSET=N starts at
# the openings of block N (a second run of a test on fresh openings).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 3 ] || { sed -n 2,20p "$0"; exit 2; }
label=$1 new=$(realpath "$2") tc=${4:-5+0.05} max=${5:-1000}
# The second engine's command and options, as words for eval.
case $3 in
phalanx) second="--engine2 \"'$(dirname "$new")/xboard_adapter' /usr/games/phalanx -b- -l- -r0 -t 65536\"" ;;
glaurung)
  second="--engine2 /usr/games/glaurung --option2 Threads=1 --option2 Hash=64"
  second+=" --option2 OwnBook=false --option2 Ponder=false"
  ;;
*)
  second="--engine2 \"'$(realpath "$3")' uci\" --search2 ${SEARCH_OLD:-modern} --option2 Hash=${HASH:-16}"
  for o in ${OPTIONS_OLD:-}; do second+=" --option2 $o"; done
  ;;
esac
first=""
for o in ${OPTIONS_NEW:-}; do first+=" --option1 $o"; done
jobs=${JOBS:-6} block=${BLOCK:-20}
out=build/sprt/$label
mkdir -p "$out"
grep -v '^#' bench/modern_openings.txt > "$out/openings.all"
openings=$(wc -l < "$out/openings.all")
per=$((block / 2))

play() {
  local b=$1
  awk -v first=$((((b + ${OFFSET:-0}) * per) % openings)) -v per="$per" 'NR > first && NR <= first + per' \
    "$out/openings.all" > "$out/openings.$b"
  mkdir -p "$out/work-$b"
  eval "'$new' match --engine1 \"'$new' uci\" --search1 ${SEARCH_NEW:-modern} \
    --option1 Hash=${HASH:-16} $first $second --dir2 '$out/work-$b' --games $block --tc $tc \
    --openings '$out/openings.$b' --pgn '$out/$b.pgn'" > "$out/$b.log" 2>&1 || true
}
export -f play
export out new first second tc per openings block

blocks=$(((max + block - 1) / block))
# A wave of JOBS blocks between two looks at the test; one wave of every
# block for a fixed count.
wave=$jobs
[ -z "${FIXED:-}" ] || wave=$blocks
status=2 b=0
while [ $status -eq 2 ] && [ $b -lt $blocks ]; do
  seq $b $((b + wave < blocks ? b + wave - 1 : blocks - 1)) | xargs -P "$jobs" -I{} bash -c 'play {}'
  b=$((b + wave))
  status=0
  python3 bench/sprt.py --elo0 "${ELO0:-0}" --elo1 "${ELO1:-5}" "$out"/*.log | tee "$out/summary.txt" ||
    status=$?
done
exit $status
