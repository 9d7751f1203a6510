#!/usr/bin/env bash
# The search on several threads through `korvane uci`: the speed with Threads
# 1, 2, 4 and 8 (nodes per second of the last info line of a `go movetime`,
# summed over a few bench positions), then a match of Threads 4 against
# Threads 1 with its Elo and 95 % error bar.
#
#   bench/threads_bench.sh [SECONDS] [BUILD]
#
# SECONDS per position and thread count (default 5, 0 skips the speed); BUILD the build directory
# whose korvane (and the engine library beside it) is measured (default
# build/release). Environment: GAMES (default 200, 0 skips the match), TC
# (default 10+0.1), JOBS match processes at a time (default 1: a game of 4 + 1
# threads keeps five cores busy), each over its own slice of
# bench/clock_openings.txt; SEARCH (classic, or modern) the style. Output in
# build/threads_bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
build=${2:-build/release}
games=${GAMES:-200}
tc=${TC:-10+0.1}
jobs=${JOBS:-1}
out=build/threads_bench
mkdir -p "$out/tools"
# Copies: a rebuild during the run leaves them be.
cp "$build/korvane" "$build/korvane 3-14.eng" "$out/tools/"
korvane=$(realpath "$out/tools/korvane")

positions=(
  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
  "r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 7"
  "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
  "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)

# "NODES MS" of the last info line that has both, for one search.
search() {
  local threads=$1 fen=$2
  {
    printf 'uci\nsetoption name Search value %s\nsetoption name Threads value %s\nsetoption name Hash value 64\nisready\n' \
      "${SEARCH:-classic}" "$threads"
    printf 'ucinewgame\nposition fen %s\ngo movetime %d\n' "$fen" $((seconds * 1000))
    sleep $((seconds + 1))
    printf 'quit\n'
  } | "$korvane" uci |
    awk '/^info/ && / nodes / && / time / {
           for (i = 1; i < NF; i++) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) }
         }
         END { print n, t }'
}

[ "$seconds" -gt 0 ] && echo "nodes per second, ${#positions[@]} positions, ${seconds} s each" |
  tee "$out/nps.txt"
base=0
for threads in 1 2 4 8; do
  [ "$seconds" -gt 0 ] || break
  nodes=0 ms=0
  for fen in "${positions[@]}"; do
    read -r n t < <(search "$threads" "$fen")
    nodes=$((nodes + n)) ms=$((ms + t))
  done
  nps=$((nodes * 1000 / ms))
  [ "$threads" = 1 ] && base=$nps
  awk -v t="$threads" -v nps="$nps" -v base="$base" \
    'BEGIN { printf "Threads %d: %d nps, %.2fx one thread\n", t, nps, nps / base }' |
    tee -a "$out/nps.txt"
done

[ "$games" -gt 0 ] || exit 0
grep -v '^#' bench/clock_openings.txt > "$out/openings.all"
count=$(wc -l < "$out/openings.all")
per=$((games / jobs))
rm -f "$out"/match-*.pgn
play() {
  local j=$1
  # Slice j of the openings; each is played twice, colours swapped.
  awk -v j="$j" -v jobs="$jobs" '(NR - 1) % jobs == j' "$out/openings.all" > "$out/openings.$j"
  mkdir -p "$out/work-$j-a" "$out/work-$j-b"
  "$korvane" match --engine1 "'$korvane' uci" --search1 "${SEARCH:-classic}" --search2 "${SEARCH:-classic}" --option1 Threads=4 --option1 Hash=64 \
    --dir1 "$out/work-$j-a" --engine2 "'$korvane' uci" --option2 Threads=1 --option2 Hash=64 \
    --dir2 "$out/work-$j-b" --games "$per" --tc "$tc" --openings "$out/openings.$j" \
    --pgn "$out/match-$j.pgn" > "$out/match-$j.log" 2>&1 || true
}
export -f play
export out korvane jobs per tc
[ "$count" -ge "$jobs" ] || { echo "more jobs than openings" >&2; exit 2; }
seq 0 $((jobs - 1)) | xargs -P "$jobs" -I{} bash -c 'play {}'

# Engine 1 (Threads 4) is White in the odd rounds of every match.
python3 - "$out"/match-*.pgn <<'EOF' | tee "$out/match.txt"
import math, re, sys
points = []
for path in sys.argv[1:]:
    for block in open(path).read().split("[Event ")[1:]:
        rnd = int(re.search(r'\[Round "(\d+)"\]', block).group(1))
        result = re.search(r'\[Result "([^"]+)"\]', block).group(1)
        white = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result)
        if white is not None:
            points.append(white if rnd % 2 == 1 else 1.0 - white)
n = len(points)
if n == 0:
    sys.exit("no finished game")
score = sum(points) / n
var = sum((p - score) ** 2 for p in points) / n
margin = 1.96 * math.sqrt(var / n)
def elo(s):
    s = min(max(s, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / s - 1)
wins = points.count(1.0)
losses = points.count(0.0)
print(f"Threads 4 against Threads 1: {n} games, +{wins} -{losses} ={n - wins - losses}, "
      f"score {100 * score:.1f} %, Elo {elo(score):+.0f} "
      f"(95 %: {elo(score - margin):+.0f} to {elo(score + margin):+.0f})")
EOF
