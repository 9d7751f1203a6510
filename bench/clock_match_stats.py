#!/usr/bin/env python3
"""Figures of Korvane's games in the match runner's PGN files, per opponent:
score, Elo difference with its 95 % interval, the share of Korvane's moves
made in under 0.02 s, its moves below depth 5 that were neither the only
legal move nor a mate found (the engine does not deepen a forced mate), its
average clock left after its last move, and the forfeits.

    bench/clock_match_stats.py FILE.pgn...
"""
import math
import re
import sys
from collections import defaultdict

MOVE_COMMENT = re.compile(
    r"^(?:(\S+)/(\d+) )?(\d+\.\d+)s \[%clk (\d+):(\d+):(\d+)\.(\d+)\]( only move)?$")
FAST_MOVE = 0.02  # seconds
SHALLOW_DEPTH = 5


def games(path):
    text = open(path).read()
    for block in re.split(r"\n\n(?=\[Event )", text.strip()):
        headers = dict(re.findall(r'^\[(\w+) "(.*)"\]$', block, re.M))
        body = block[block.rfind("]\n") + 2:] if "]\n" in block else ""
        yield headers, body


def moves_with_comments(headers, body):
    """(side, comment) for every move that has a comment; side 0 White."""
    side = 1 if headers.get("FEN", "w w").split()[1] == "b" else 0
    out, last = [], None
    for token in re.findall(r"\{[^}]*\}|\S+", body):
        if token.startswith("{"):
            if last is not None and MOVE_COMMENT.match(token[1:-1]):
                out.append((last, token[1:-1]))
            continue
        if re.match(r"^\d+\.(\.\.)?$", token) or token in ("1-0", "0-1", "1/2-1/2", "*"):
            continue
        last = side
        side ^= 1
    return out


def elo(p):
    p = min(max(p, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / p - 1)


def main(paths):
    stats = defaultdict(lambda: defaultdict(float))
    for path in paths:
        for headers, body in games(path):
            white, black = headers.get("White", ""), headers.get("Black", "")
            if "Korvane" not in white and "Korvane" not in black:
                continue
            ours = 0 if "Korvane" in white else 1
            opponent = black if ours == 0 else white
            s = stats[opponent]
            result = headers.get("Result", "*")
            points = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}.get(result)
            if points is None:
                s["unfinished"] += 1
                continue
            points = points if ours == 0 else 1 - points
            s["games"] += 1
            s["points"] += points
            s["wins"] += points == 1
            s["draws"] += points == 0.5
            if headers.get("Termination", "normal") != "normal" and "adjudication" not in \
                    headers.get("Termination", ""):
                s["forfeits_ours" if points == 0 else "forfeits_theirs"] += 1
            clock = None
            for side, comment in moves_with_comments(headers, body):
                if side != ours:
                    continue
                m = MOVE_COMMENT.match(comment)
                depth = int(m.group(2)) if m.group(2) else 0
                used = float(m.group(3))
                only = m.group(8) is not None
                s["moves"] += 1
                s["fast"] += used < FAST_MOVE
                mate = m.group(1) is not None and "M" in m.group(1)
                s["shallow"] += depth < SHALLOW_DEPTH and not only and not mate
                clock = (int(m.group(4)) * 3600 + int(m.group(5)) * 60 + int(m.group(6)) +
                         int(m.group(7)) / 1000)
            if clock is not None:
                s["clock_sum"] += clock
                s["clock_games"] += 1
    print("%-16s %6s %7s %19s %7s %8s %7s %9s" %
          ("opponent", "games", "score", "Elo [95 %]", "<0.02s", "shallow", "clock", "forfeits"))
    for opponent, s in sorted(stats.items()):
        n = s["games"]
        if n == 0:
            continue
        p = s["points"] / n
        w, d = s["wins"], s["draws"]
        l = n - w - d
        sd = math.sqrt((w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n) / math.sqrt(n)
        low, high = elo(p - 1.96 * sd), elo(p + 1.96 * sd)
        print("%-16s %6d %7s %5.0f [%5.0f,%5.0f] %6.1f%% %8d %6.1fs %4d/%-4d" %
              (opponent[:16], n, "%g" % s["points"], elo(p), low, high,
               100 * s["fast"] / max(s["moves"], 1), s["shallow"],
               s["clock_sum"] / max(s["clock_games"], 1), s["forfeits_ours"],
               s["forfeits_theirs"]))
    print("shallow: Korvane's moves below depth %d that were neither the only legal move nor "
          "a mate found; "
          "clock: Korvane's average clock after its last move; forfeits: Korvane's/opponent's"
          % SHALLOW_DEPTH)


if __name__ == "__main__":
    main(sys.argv[1:])
