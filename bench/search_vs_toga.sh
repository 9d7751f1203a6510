#!/usr/bin/env bash
# Search speed against Toga II, Glaurung and Ethereal: every engine searches
# each bench position (those of `korvane bench`) for the same `go movetime`,
# with 16 MB of hash, one thread and no book, on one core, one engine after
# the other position by position, so that a change in the machine's load
# falls on all of them alike. Each engine counts nodes its own way: the
# ratios compare speeds, not work. A round prints every engine's nodes per
# second and Korvane's ratio to each peer; the last line is the median ratio
# over the rounds.
# usage: bench/search_vs_toga.sh [movetime ms] [rounds] [build dir]
# TOGA, GLAURUNG, ETHEREAL name the peers (an absent one is left out), CORE the
# processor they all run on (default: the last one), SEARCH Korvane's style
# (default classic: the speed figures are Classic's).
set -euo pipefail
movetime="${1:-1000}"
rounds="${2:-3}"
build="${3:-$(dirname "$0")/../build/release}"
core="${CORE:-$(($(nproc) - 1))}"
names=(korvane toga2 glaurung ethereal)
commands=("$build/korvane uci" "${TOGA:-/usr/games/toga2}" "${GLAURUNG:-/usr/games/glaurung}"
  "${ETHEREAL:-/usr/games/ethereal-chess}")
for k in "${!names[@]}"; do
  [[ -x "${commands[k]%% *}" ]] || { echo "${names[k]}: ${commands[k]%% *} not found, left out"; unset "names[k]"; }
done
[[ -n "${names[0]:-}" ]] || { echo "no korvane in $build" >&2; exit 2; }

mapfile -t fens < <("$build/korvane" bench 1 | sed -n 's/^position.* time *[0-9.]*s  //p')
echo "${#fens[@]} positions, go movetime $movetime, core $core, $rounds rounds"

# Searches `fen` with a fresh engine process; prints "nodes milliseconds" of
# its last report that gives both.
search() {
  local command="$1" fen="$2" line options=() nodes=0 ms=0
  coproc ENGINE { exec taskset -c "$core" $command 2>/dev/null; }
  local in="${ENGINE[1]}" out="${ENGINE[0]}" pid="$ENGINE_PID"
  echo uci >&"$in"
  while IFS= read -r -t 10 line <&"$out"; do
    [[ "$line" == uciok* ]] && break
    [[ "$line" =~ ^option\ name\ (.*)\ type ]] && options+=("${BASH_REMATCH[1]}")
  done
  for option in "${options[@]}"; do
    case "$option" in
      Hash) echo "setoption name Hash value 16" >&"$in" ;;
      Threads | "Number of Threads") echo "setoption name $option value 1" >&"$in" ;;
      OwnBook) echo "setoption name OwnBook value false" >&"$in" ;;
      # Korvane's speed figures are Classic's (SEARCH=modern for the other).
      Search) echo "setoption name Search value ${SEARCH:-classic}" >&"$in" ;;
    esac
  done
  printf 'isready\nucinewgame\nposition fen %s\ngo movetime %s\n' "$fen" "$movetime" >&"$in"
  while IFS= read -r -t 60 line <&"$out"; do
    [[ "$line" == bestmove* ]] && break
    if [[ "$line" == info*" nodes "* && "$line" == *" time "* ]]; then
      nodes=$(awk '{ for (i = 1; i < NF; i++) if ($i == "nodes") print $(i + 1) }' <<<"$line")
      ms=$(awk '{ for (i = 1; i < NF; i++) if ($i == "time") print $(i + 1) }' <<<"$line")
    fi
  done
  echo quit >&"$in"
  wait "$pid" 2>/dev/null || true
  echo "$nodes $ms"
}

declare -A ratios
for ((round = 1; round <= rounds; round++)); do
  nodes=() ms=() nps=()
  for fen in "${fens[@]}"; do
    for k in "${!names[@]}"; do
      read -r n t < <(search "${commands[k]}" "$fen")
      nodes[k]=$((${nodes[k]:-0} + n)) ms[k]=$((${ms[k]:-0} + t))
    done
  done
  line="round $round:"
  for k in "${!names[@]}"; do
    nps[k]=$((ms[k] > 0 ? nodes[k] * 1000 / ms[k] : 0))
    line+=" ${names[k]} ${nps[k]} nps"
    if ((k > 0 && nps[k] > 0)); then
      ratio=$(awk -v a="${nps[0]}" -v b="${nps[k]}" 'BEGIN { printf "%.2f", a / b }')
      line+=" (x$ratio)"
      ratios[$k]+="$ratio "
    fi
    line+=","
  done
  echo "${line%,}"
done

line="median ratio of korvane's nps over $rounds rounds:"
for k in "${!names[@]}"; do
  ((k > 0)) || continue
  median=$(tr ' ' '\n' <<<"${ratios[$k]:-}" | grep . | sort -g | awk '{ r[NR] = $1 }
    END { print NR ? (NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2) : "none" }')
  line+=" ${names[k]} $median,"
done
echo "${line%,}"
