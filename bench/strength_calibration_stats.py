#!/usr/bin/env python3
"""Figures of a strength calibration run (bench/strength_calibration.sh), per
UCI_Elo asked of Korvane: Stockfish's setting, the games, Korvane's score, the
Elo difference with its 95 % interval, and the rating that puts Korvane at
(Stockfish's setting plus the difference, with the same interval) beside the
one asked for. The PGN files are named elo<E>-sf<S>-<block>.pgn.

    bench/strength_calibration_stats.py DIR [ELO...]
"""
import glob
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from clock_match_stats import elo, games  # noqa: E402

POINTS = {"1-0": 1.0, "0-1": 0.0, "1/2-1/2": 0.5}


def level_figures(paths):
    """(Stockfish's setting, games, wins, draws) of Korvane's finished games."""
    sf, n, w, d = None, 0, 0, 0
    for path in paths:
        sf = int(re.search(r"-sf(\d+)-", os.path.basename(path)).group(1))
        for headers, _ in games(path):
            points = POINTS.get(headers.get("Result", "*"))
            if points is None:
                continue
            if "Korvane" not in headers.get("White", ""):
                points = 1 - points
            n += 1
            w += points == 1
            d += points == 0.5
    return sf, n, w, d


def main(out, levels):
    if not levels:
        found = glob.glob(os.path.join(out, "elo*-sf*-*.pgn"))
        levels = sorted({int(re.match(r"elo(\d+)-", os.path.basename(p)).group(1)) for p in found})
    print("%7s %9s %6s %7s %19s %19s %7s" %
          ("UCI_Elo", "Stockfish", "games", "score", "Elo [95 %]", "Korvane at [95 %]", "off by"))
    for level in levels:
        sf, n, w, d = level_figures(glob.glob(os.path.join(out, "elo%d-sf*-*.pgn" % level)))
        if n == 0:
            continue
        p = (w + d / 2) / n
        l = n - w - d
        sd = math.sqrt((w * (1 - p) ** 2 + d * (0.5 - p) ** 2 + l * p ** 2) / n) / math.sqrt(n)
        diff, low, high = elo(p), elo(p - 1.96 * sd), elo(p + 1.96 * sd)
        # A bound past a score of 0 or 1 is no bound: the interval is open there.
        lows = ("%5.0f" % low, "%5.0f" % (sf + low)) if p - 1.96 * sd > 0 else ("-inf",) * 2
        highs = ("%5.0f" % high, "%5.0f" % (sf + high)) if p + 1.96 * sd < 1 else ("+inf",) * 2
        print("%7d %9d %6d %6.1f%% %5.0f [%5s,%5s] %5.0f [%5s,%5s] %+7.0f" %
              (level, sf, n, 100 * p, diff, lows[0], highs[0], sf + diff, lows[1], highs[1],
               sf + diff - level))


if __name__ == "__main__":
    main(sys.argv[1], [int(e) for e in sys.argv[2:]])
