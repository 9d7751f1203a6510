#!/usr/bin/env python3
"""Score, Elo with its 95 % interval and the SPRT log-likelihood ratio of
engine 1 in korvane match logs (the last 'score W-L-D' line of each log,
wins of engine 1 first).

    bench/sprt.py [--elo0 0 --elo1 5 --alpha 0.05 --beta 0.05] LOG...

Exit status 0 when H1 is accepted (the change gains), 1 when H0 is, 2 while
the test is still open.
"""
import argparse
import math
import re

SCORE = re.compile(r"score (\d+)-(\d+)-(\d+)")


def totals(paths):
    wins = losses = draws = 0
    for path in paths:
        found = None
        for line in open(path, errors="replace"):
            m = SCORE.search(line)
            if m:
                found = m
        if found:
            wins += int(found.group(1))
            losses += int(found.group(2))
            draws += int(found.group(3))
    return wins, losses, draws


def expected(elo):
    return 1 / (1 + 10 ** (-elo / 400))


def elo_of(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def figures(wins, losses, draws, elo0, elo1):
    n = wins + losses + draws
    if n == 0:
        return None
    s = (wins + draws / 2) / n
    var = (wins * (1 - s) ** 2 + draws * (0.5 - s) ** 2 + losses * s ** 2) / n
    margin = 1.96 * math.sqrt(var / n)
    s0, s1 = expected(elo0), expected(elo1)
    llr = n * (s1 - s0) * (2 * s - s0 - s1) / (2 * var) if var > 0 else 0.0
    return s, elo_of(s), elo_of(s - margin), elo_of(s + margin), llr


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--elo0", type=float, default=0)
    p.add_argument("--elo1", type=float, default=5)
    p.add_argument("--alpha", type=float, default=0.05)
    p.add_argument("--beta", type=float, default=0.05)
    p.add_argument("logs", nargs="+")
    a = p.parse_args()
    wins, losses, draws = totals(a.logs)
    f = figures(wins, losses, draws, a.elo0, a.elo1)
    if f is None:
        print("no games")
        return 2
    s, elo, low, high, llr = f
    lower = math.log(a.beta / (1 - a.alpha))
    upper = math.log((1 - a.beta) / a.alpha)
    verdict = "H1 accepted" if llr >= upper else "H0 accepted" if llr <= lower else "open"
    print(f"games {wins + losses + draws}: +{wins} -{losses} ={draws}  score {100 * s:.1f} %  "
          f"Elo {elo:+.1f} [{low:+.1f}, {high:+.1f}]  "
          f"LLR {llr:.2f} ({lower:.2f}, {upper:.2f}) [{a.elo0:g}, {a.elo1:g}] {verdict}")
    return 0 if llr >= upper else 1 if llr <= lower else 2


if __name__ == "__main__":
    raise SystemExit(main())
