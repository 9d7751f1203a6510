#!/usr/bin/python3
"""Writes a training data file of made-up positions, for tests and speed
runs of the trainer: random placements with both kings and no pawn on the
first or last rank, scored by their material with some noise, and game
results that follow the material."""

import argparse

import numpy as np

import training_data

PAWN_VALUES = np.array([1, 3, 3, 5, 9, 0])  # pawn to king
KIND_ODDS = np.array([0.5, 0.12, 0.12, 0.14, 0.12])  # pawn to queen


def random_records(count, seed):
    rng = np.random.default_rng(seed)
    squares = np.argsort(rng.random((count, 64)), axis=1)  # the squares of the men in turn
    men = rng.integers(2, training_data.MAX_MEN + 1, count)
    kinds = rng.choice(5, size=(count, 64), p=KIND_ODDS)
    colours = rng.integers(0, 2, (count, 64))
    kinds[:, :2], colours[:, 0], colours[:, 1] = 5, 0, 1  # the first two men are the kings
    rank = squares // 8
    kinds[(kinds == 0) & ((rank == 0) | (rank == 7))] = 1
    position, slot = np.nonzero(np.arange(64) < men[:, None])
    boards = np.full((count, 64), -1, np.int64)
    boards[position, squares[position, slot]] = colours[position, slot] * 8 + kinds[position, slot]

    sign = 1 - 2 * colours[position, slot]
    material = np.zeros(count)
    np.add.at(material, position, sign * PAWN_VALUES[kinds[position, slot]])
    stm = rng.integers(0, 2, count)
    score = np.rint((material * 100 + rng.normal(0, 80, count)) * (1 - 2 * stm))
    outlook = material + rng.normal(0, 2, count)
    result = np.where(outlook > 2, 2, np.where(outlook < -2, 0, 1))
    ply = rng.integers(0, 200, count)
    return training_data.encode(boards, stm, score, result, ply)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="data file to write")
    parser.add_argument("--positions", type=int, default=10000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    training_data.write_file(args.output, random_records(args.positions, args.seed))


if __name__ == "__main__":
    main()
