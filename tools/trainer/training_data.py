"""The training data that `korvane datagen` writes: opening the files as
memory maps, choosing the positions to train on, and decoding a batch of
records into the network's feature indices, vectorised over the batch."""

import os
import struct
from dataclasses import dataclass

import numpy as np

MAGIC = b"KORVDATA"
VERSION = 1
HEADER_BYTES = 16
RECORD_BYTES = 32
MAX_MEN = 32

# One position. The eight bytes of occupancy are little-endian, so bit s of
# the u64 is bit s % 8 of byte s // 8.
RECORD = np.dtype([
    ("occupancy", "<u8"),
    ("men", "u1", (16,)),   # 32 nibbles colour * 8 + kind, low nibble first
    ("score", "<i2"),       # centipawns, side to move's view
    ("stm", "u1"),          # 0 White, 1 Black
    ("result", "u1"),       # White's view: 0 loss, 1 draw, 2 win
    ("ply", "<u2"),
    ("reserved", "<u2"),
])
assert RECORD.itemsize == RECORD_BYTES

FEATURES = 768


class DataError(Exception):
    """A data file that is not in the training data format."""


def open_records(path):
    """The records of one data file as a read-only memory map. A cut record
    at the end (a file whose length is not 16 + 32k) is left out."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        header = f.read(HEADER_BYTES)
    if len(header) < HEADER_BYTES or header[:8] != MAGIC:
        raise DataError(f"{path}: not a training data file (no KORVDATA header)")
    version, record_bytes = struct.unpack_from("<II", header, 8)
    if version != VERSION:
        raise DataError(f"{path}: data version {version}, this trainer reads {VERSION}")
    if record_bytes != RECORD_BYTES:
        raise DataError(f"{path}: records of {record_bytes} bytes, expected {RECORD_BYTES}")
    count = (size - HEADER_BYTES) // RECORD_BYTES
    if count == 0:
        return np.zeros(0, RECORD)  # a memory map cannot be empty
    return np.memmap(path, dtype=RECORD, mode="r", offset=HEADER_BYTES, shape=(count,))


@dataclass
class DataSet:
    """Several data files read as one run of records."""
    paths: list
    files: list        # one memory map per path
    starts: np.ndarray  # the global index of each file's first record, then the total

    @property
    def size(self):
        return int(self.starts[-1])


def open_data_set(paths):
    files = [open_records(p) for p in paths]
    starts = np.zeros(len(files) + 1, np.int64)
    starts[1:] = np.cumsum([len(f) for f in files])
    return DataSet(list(paths), files, starts)


def select_positions(data, min_ply, max_score, chunk=1 << 20):
    """The global indices of the records to train on: from ply min_ply on and
    with |score| <= max_score. Checks the side to move and the result of every
    record on the way."""
    kept = []
    for path, records, start in zip(data.paths, data.files, data.starts):
        for first in range(0, len(records), chunk):
            part = records[first:first + chunk]
            bad = (part["stm"] > 1) | (part["result"] > 2)
            if bad.any():
                at = first + int(np.argmax(bad))
                raise DataError(f"{path}: record {at} has side to move {records[at]['stm']}"
                                f" and result {records[at]['result']}")
            keep = (part["ply"] >= min_ply) & (np.abs(part["score"].astype(np.int32)) <= max_score)
            kept.append(np.flatnonzero(keep) + (start + first))
    return np.concatenate(kept) if kept else np.zeros(0, np.int64)


def gather(data, indices):
    """The records at the given global indices, which must be ascending (the
    memory maps are then read forward)."""
    which = np.searchsorted(data.starts, indices, side="right") - 1
    parts = []
    for f in np.unique(which):
        mine = indices[which == f] - data.starts[f]
        parts.append(data.files[f][mine])
    return np.concatenate(parts) if parts else np.zeros(0, RECORD)


def feature_index(perspective, colour, kind, square):
    """The input of a man seen from one side: the perspective's own men first,
    then the other side's, each by kind and square, Black's board turned over
    so that both sides see their men from their own first rank. Works on
    numbers and on arrays alike."""
    own = np.where(colour == perspective, 0, 384)
    seen = np.where(perspective == 0, square, square ^ 56)
    return own + 64 * kind + seen


@dataclass
class Batch:
    """Positions as bags of feature indices, laid out for an embedding bag:
    the indices of all bags one after another and where each bag starts. The
    first `size` bags are the side to move's of each position, the next
    `size` the other side's."""
    indices: np.ndarray
    offsets: np.ndarray
    score: np.ndarray       # centipawns, side to move's view
    result: np.ndarray      # 1 win, 0.5 draw, 0 loss, side to move's view

    @property
    def size(self):
        return len(self.score)


def encode(boards, stm, score, result, ply):
    """Records of positions given as boards: one row of 64 squares each, -1
    for an empty square, colour * 8 + kind for a man."""
    boards = np.asarray(boards, np.int64).reshape(-1, 64)
    occupied = boards >= 0
    records = np.zeros(len(boards), RECORD)
    records["occupancy"] = np.packbits(occupied, axis=1, bitorder="little").view("<u8")[:, 0]
    position, square = np.nonzero(occupied)
    rank = np.cumsum(occupied, axis=1)[position, square] - 1
    nibbles = np.zeros((len(boards), MAX_MEN), np.uint8)
    nibbles[position, rank] = boards[position, square]
    records["men"] = nibbles[:, 0::2] | (nibbles[:, 1::2] << 4)
    records["score"] = np.clip(score, -10000, 10000)
    records["stm"], records["result"], records["ply"] = stm, result, ply
    return records


def write_file(path, records):
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack("<II", VERSION, RECORD_BYTES))
        f.write(np.ascontiguousarray(records, RECORD).tobytes())


def decode_men(records):
    """Every man of the records: (position, square, colour, kind), ordered by
    position and then by rising square, as the records store them."""
    occupancy = records["occupancy"].astype("<u8").view(np.uint8).reshape(-1, 8)
    board = np.unpackbits(occupancy, axis=1, bitorder="little").view(bool)
    counts = board.sum(axis=1)
    if (counts > MAX_MEN).any():
        raise DataError(f"a record with {counts.max()} men")
    occupied = np.flatnonzero(board)  # by position, then by rising square
    position, square = occupied >> 6, occupied & 63
    rank = np.arange(len(occupied)) - np.repeat(np.cumsum(counts) - counts, counts)
    packed = records["men"][position, rank >> 1].astype(np.int64)
    man = (packed >> ((rank & 1) << 2)) & 15  # the low nibble first
    colour, kind = man >> 3, man & 7
    if (kind > 5).any():
        raise DataError("a record with a man of kind above 5")
    return position, square, colour, kind, counts


def decode(records):
    """The batch of the records, for training or evaluation."""
    position, square, colour, kind, counts = decode_men(records)
    stm = records["stm"].astype(np.int64)
    mover = stm[position]
    indices = np.concatenate([feature_index(mover, colour, kind, square),
                              feature_index(1 - mover, colour, kind, square)])
    offsets = np.zeros(2 * len(records), np.int64)
    offsets[1:] = np.cumsum(np.tile(counts, 2))[:-1]
    white_result = records["result"].astype(np.float32) / 2
    result = np.where(stm == 0, white_result, 1 - white_result).astype(np.float32)
    return Batch(indices, offsets, records["score"].astype(np.float32), result)


def bags_by_feature(batch):
    """The transpose of a batch: for every feature in turn the bags that hold
    it, and where each feature's list starts (the backward pass of the
    feature weights sums the bags' gradients feature by feature)."""
    bag = np.repeat(np.arange(len(batch.offsets)), np.diff(batch.offsets, append=len(batch.indices)))
    order = np.argsort(batch.indices.astype(np.int16), kind="stable")  # a radix sort
    starts = np.zeros(FEATURES, np.int64)
    np.cumsum(np.bincount(batch.indices, minlength=FEATURES)[:-1], out=starts[1:])
    return bag[order], starts
