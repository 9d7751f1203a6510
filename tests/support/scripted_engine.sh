#!/bin/bash
# A UCI engine for the match-runner tests that plays a fixed script: on its
# n-th "go" of a game it answers with its n-th argument. Two arguments have a
# special meaning: "crash" exits at once, "wait" answers only when stopped.
script=("$@")
turn=0
while read -r line; do
  case "$line" in
    uci) echo "id name Scripted"; echo "uciok" ;;
    isready) echo "readyok" ;;
    ucinewgame) turn=0 ;;
    go*)
      move="${script[$turn]:-0000}"
      turn=$((turn + 1))
      case "$move" in
        crash) exit 3 ;;
        wait) ;;
        *) echo "info depth 1 score cp 12"; echo "bestmove $move" ;;
      esac ;;
    stop) echo "bestmove 0000" ;;
    quit) exit 0 ;;
  esac
done
