"""The network file that the engine loads: quantising the trained weights,
writing and reading the file, and the engine's integer evaluation of
positions with it, bit for bit (so that the engine can be checked against
this one)."""

import os
import struct
import zlib
from dataclasses import dataclass

import numpy as np

MAGIC = b"KORVNNUE"
VERSION = 1
INPUTS = 768
OUTPUTS = 1
QA = 255
QB = 64
SCALE = 400
CLIPPED_RELU = 0
SQUARED_CLIPPED_RELU = 1
ACTIVATIONS = {"crelu": CLIPPED_RELU, "screlu": SQUARED_CLIPPED_RELU}
# Every trained weight and bias stays within this bound: 32 men and the bias
# then sum to at most 33 * 1.98 * QA in an int16 accumulator, and an output
# weight times QB rounds into [-127, 127].
WEIGHT_BOUND = 1.98
# magic, version, inputs, hidden, outputs, activation, QA, QB, scale,
# payload bytes, CRC-32 of the payload
HEADER = struct.Struct("<8s10I")
assert HEADER.size == 48


class NetFileError(Exception):
    """A file that is not a network of this format."""


@dataclass
class Network:
    """A quantised network: the integers of the file."""
    activation: int
    feature_weights: np.ndarray  # int16 [768][N], feature-major
    feature_biases: np.ndarray   # int16 [N]
    output_weights: np.ndarray   # int16 [2N], the side to move's N first
    output_bias: int             # x QA * QB

    @property
    def hidden(self):
        return len(self.feature_biases)


def payload_bytes(hidden):
    return 2 * (INPUTS * hidden + hidden + 2 * hidden) + 4


def check_hidden(hidden):
    if hidden % 32 or not 32 <= hidden <= 4096:
        raise ValueError(f"hidden size {hidden}: a multiple of 32 from 32 to 4096")


def quantise(feature_weights, feature_biases, output_weights, output_bias, activation):
    """The file's integers of real weights (numpy arrays of the float model),
    each rounded to the nearest and clamped into its type."""
    def scaled(values, factor, limit):
        return np.clip(np.rint(np.asarray(values, np.float64) * factor), -limit, limit)
    check_hidden(len(feature_biases))
    # The engine refuses output weights beyond 127 with the squared clipped
    # ReLU (weight times activation must fit in 16 bits).
    limit = 127 if activation == SQUARED_CLIPPED_RELU else 32767
    return Network(
        activation,
        scaled(feature_weights, QA, 32767).astype(np.int16).reshape(INPUTS, -1),
        scaled(feature_biases, QA, 32767).astype(np.int16),
        scaled(output_weights, QB, limit).astype(np.int16).reshape(-1),
        int(scaled(output_bias, QA * QB, 2**31 - 1).reshape(-1)[0]))


def dequantise(net):
    """The real weights that the file's integers stand for."""
    return (net.feature_weights / QA, net.feature_biases / QA, net.output_weights / QB,
            net.output_bias / (QA * QB))


def encode(net):
    payload = b"".join([
        net.feature_weights.astype("<i2").tobytes(),
        net.feature_biases.astype("<i2").tobytes(),
        net.output_weights.astype("<i2").tobytes(),
        struct.pack("<i", net.output_bias),
    ])
    assert len(payload) == payload_bytes(net.hidden)
    header = HEADER.pack(MAGIC, VERSION, INPUTS, net.hidden, OUTPUTS, net.activation, QA, QB,
                         SCALE, len(payload), zlib.crc32(payload))
    return header + payload


def write(path, net):
    """Writes the file whole or not at all: a reader never sees half a net."""
    temporary = f"{path}.part"
    with open(temporary, "wb") as f:
        f.write(encode(net))
    os.replace(temporary, path)


def decode(data):
    """The network of a file's bytes, after the checks the engine makes."""
    if len(data) < HEADER.size:
        raise NetFileError("shorter than the header")
    (magic, version, inputs, hidden, outputs, activation, qa, qb, scale, size,
     crc) = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise NetFileError("no KORVNNUE magic")
    found, expected = (version, inputs, outputs, qa, qb, scale), (VERSION, INPUTS, OUTPUTS, QA,
                                                                  QB, SCALE)
    if found != expected:
        raise NetFileError(f"version, inputs, outputs, QA, QB, scale {found}, expected {expected}")
    try:
        check_hidden(hidden)
    except ValueError as e:
        raise NetFileError(str(e)) from None
    if activation not in ACTIVATIONS.values():
        raise NetFileError(f"activation {activation}")
    if size != payload_bytes(hidden) or len(data) != HEADER.size + size:
        raise NetFileError(f"payload of {len(data) - HEADER.size} bytes, header says {size},"
                           f" hidden {hidden} needs {payload_bytes(hidden)}")
    payload = data[HEADER.size:]
    if zlib.crc32(payload) != crc:
        raise NetFileError("checksum mismatch")
    words = np.frombuffer(payload, "<i2", count=(len(payload) - 4) // 2)
    features = INPUTS * hidden
    net = Network(activation,
                  words[:features].reshape(INPUTS, hidden).astype(np.int16),
                  words[features:features + hidden].astype(np.int16),
                  words[features + hidden:].astype(np.int16),
                  struct.unpack_from("<i", payload, len(payload) - 4)[0])
    if activation == SQUARED_CLIPPED_RELU and np.abs(net.output_weights.astype(np.int32)).max() > 127:
        raise NetFileError("an output weight beyond +-127 with the squared clipped ReLU")
    return net


def read(path):
    with open(path, "rb") as f:
        return decode(f.read())


def wrap(values, bits):
    """Two's complement wrap-around of exact integers into `bits` bits."""
    half = 1 << (bits - 1)
    return (values + half) % (2 * half) - half


def divide(numerator, denominator):
    """Integer division truncating toward zero, as C++ divides."""
    quotient = np.abs(numerator) // denominator
    return np.where(numerator < 0, -quotient, quotient)


def accumulators(net, indices, offsets):
    """The int16 accumulators of bags of feature indices (one bag a position)."""
    rows = np.zeros((len(indices) + 1, net.hidden), np.int64)
    np.cumsum(net.feature_weights[indices], axis=0, out=rows[1:])
    ends = np.append(offsets[1:], len(indices))
    return wrap(net.feature_biases + rows[ends] - rows[offsets], 16)


def evaluate(net, batch):
    """The engine's value in centipawns, side to move's view, of every
    position of a batch (training_data.Batch)."""
    chunk = max(16, (1 << 18) // net.hidden)  # running sums of some 64 MB
    ends = np.append(batch.offsets[1:], len(batch.indices))
    values = []
    for first in range(0, batch.size, chunk):
        last = min(first + chunk, batch.size)
        def bags(at):  # the accumulators of bags first + at to last + at
            start, end = batch.offsets[first + at], ends[last + at - 1]
            return accumulators(net, batch.indices[start:end],
                                batch.offsets[first + at:last + at] - start)
        values.append(output(net, bags(0), bags(batch.size)))
    return np.concatenate(values) if values else np.zeros(0, np.int64)


def output(net, us, them):
    """The output of the accumulators: sums of products in 32-bit lanes that
    wrap, then the divisions of the engine."""
    weights = net.output_weights.astype(np.int64)
    us, them = np.clip(us, 0, QA), np.clip(them, 0, QA)
    if net.activation == SQUARED_CLIPPED_RELU:
        us, them = us * us, them * them
    total = wrap(us @ weights[:net.hidden] + them @ weights[net.hidden:], 32)
    if net.activation == SQUARED_CLIPPED_RELU:
        total = divide(total, QA)
    return divide((total + net.output_bias) * SCALE, QA * QB)
