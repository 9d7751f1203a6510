#!/usr/bin/env bash
# Search speed against Toga II: runs `korvane bench [depth]`, then gives Toga II
# (UCI, one thread, the same 16 MB of hash, no book) each bench position for
# the time Korvane spent on it, and compares nodes per second.
# usage: bench/search_vs_toga.sh [depth] [build dir]
set -euo pipefail
depth="${1:-8}"
build="${2:-$(dirname "$0")/../build/release}"
toga="${TOGA:-/usr/games/toga2}"

bench_output="$("$build/korvane" bench "$depth")"
echo "$bench_output" | tail -1 | sed 's/^/korvane bench: /'

coproc TOGA_PROC { "$toga" 2>/dev/null; }
send() { echo "$1" >&"${TOGA_PROC[1]}"; }
wait_for() {
  local line
  while IFS= read -r line <&"${TOGA_PROC[0]}"; do
    [[ "$line" == $1* ]] && { REPLY_LINE="$line"; return 0; }
    [[ "$line" == "info time "* ]] && LAST_INFO="$line"
  done
  return 1
}
send uci; wait_for uciok
send "setoption name Hash value 16"
send "setoption name OwnBook value false"
send "setoption name Number of Threads value 1"
send isready; wait_for readyok

korvane_nodes=0 korvane_ms=0 toga_nodes=0 toga_ms=0
while read -r _ index _ nodes _ seconds fen; do
  ms=$(awk -v s="${seconds%s}" 'BEGIN { printf "%d", s * 1000 + 0.5 }')
  (( ms < 1 )) && ms=1
  LAST_INFO=""
  send "ucinewgame"
  send "position fen $fen"
  send "go movetime $ms"
  wait_for bestmove
  t=$(sed -n 's/.*info time \([0-9]*\) nodes \([0-9]*\).*/\1/p' <<<"$LAST_INFO")
  n=$(sed -n 's/.*info time \([0-9]*\) nodes \([0-9]*\).*/\2/p' <<<"$LAST_INFO")
  korvane_nodes=$((korvane_nodes + nodes)); korvane_ms=$((korvane_ms + ms))
  toga_nodes=$((toga_nodes + ${n:-0})); toga_ms=$((toga_ms + ${t:-0}))
  printf 'position %2d  korvane %10d nodes %6d ms   toga %10d nodes %6d ms\n' \
    "$index" "$nodes" "$ms" "${n:-0}" "${t:-0}"
done < <(grep '^position' <<<"$bench_output")
send quit

awk -v kn="$korvane_nodes" -v km="$korvane_ms" -v tn="$toga_nodes" -v tm="$toga_ms" 'BEGIN {
  knps = km > 0 ? kn * 1000 / km : 0; tnps = tm > 0 ? tn * 1000 / tm : 0
  printf "korvane %d nodes in %d ms: %d nps\n", kn, km, knps
  printf "toga2   %d nodes in %d ms: %d nps\n", tn, tm, tnps
  printf "ratio %.2f\n", (tnps > 0 ? knps / tnps : 0) }'
