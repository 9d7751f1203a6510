"""Boards of FEN strings, in the layout of training_data.encode."""

import numpy as np

KINDS = "pnbrqk"


def parse(fen):
    """(board, side to move) of a FEN: the board a row of 64 squares from a1,
    -1 for empty, colour * 8 + kind for a man (colour 0 White, kind 0 pawn
    to 5 king)."""
    fields = fen.split()
    if len(fields) < 2 or fields[1] not in ("w", "b"):
        raise ValueError(f"not a FEN: {fen!r}")
    rows = fields[0].split("/")
    if len(rows) != 8:
        raise ValueError(f"not eight ranks: {fen!r}")
    board = np.full(64, -1, np.int64)
    for rank, row in zip(range(7, -1, -1), rows):
        file = 0
        for c in row:
            if c.isdigit():
                file += int(c)
            elif c.lower() in KINDS and file < 8:
                board[rank * 8 + file] = (8 if c.islower() else 0) + KINDS.index(c.lower())
                file += 1
            else:
                raise ValueError(f"bad rank {row!r} in {fen!r}")
        if file != 8:
            raise ValueError(f"rank {row!r} is not eight squares in {fen!r}")
    return board, 0 if fields[1] == "w" else 1
