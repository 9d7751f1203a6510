#!/usr/bin/python3
"""Tests of the trainer: the data records, the network file and its integer
evaluation, and tiny training runs, one of them loaded by the engine when the
environment names a built `korvane` (KORVANE=path; ctest does). Exits with 77
(ctest's SKIP_RETURN_CODE) and a "skipped" line where torch, numpy or
matplotlib is missing.
Usage: [KORVANE=build/release/korvane] /usr/bin/python3 tools/trainer/test_trainer.py [-v]"""

import importlib.util
import sys

missing = [m for m in ("numpy", "torch", "matplotlib") if importlib.util.find_spec(m) is None]
if missing:
    print(f"skipped: the trainer needs {', '.join(missing)} (Debian's python3-torch,"
          " python3-numpy, python3-matplotlib)")
    sys.exit(77)

import contextlib  # noqa: E402 (after the check above)
import io
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

import numpy as np
import torch

import fen
import net_file
import net_model
import sample_data
import train
import training_data

# White: rook a1, king e1; Black: king e8; Black to move.
ROOK_ENDING = "4k3/8/8/8/8/8/8/R3K3 b - - 0 1"


def record_of(text, score=0, result=1, ply=20):
    board, stm = fen.parse(text)
    return training_data.encode(board, stm, score, result, ply)


def bags(batch, position):
    """(side to move's features, other side's) of one position of a batch."""
    ends = np.append(batch.offsets[1:], len(batch.indices))
    def bag(b):
        return list(batch.indices[batch.offsets[b]:ends[b]])
    return bag(position), bag(batch.size + position)


def mirrored(records):
    """The colour-mirrored twins: the board turned over, the colours and the
    side to move swapped."""
    position, square, colour, kind, _ = training_data.decode_men(records)
    boards = np.full((len(records), 64), -1, np.int64)
    boards[position, square ^ 56] = (1 - colour) * 8 + kind
    return training_data.encode(boards, 1 - records["stm"], records["score"],
                                2 - records["result"], records["ply"])


class DataRecords(unittest.TestCase):
    def test_record_bytes_and_features_of_a_position(self):
        raw = record_of(ROOK_ENDING, score=-345, result=2, ply=77).tobytes()
        self.assertEqual(len(raw), 32)
        self.assertEqual(struct.unpack_from("<Q", raw, 0)[0], 1 << 0 | 1 << 4 | 1 << 60)
        # men by rising square: rook (3), king (5), black king (8 + 5)
        self.assertEqual(raw[8:24], bytes([0x53, 0x0D]) + bytes(14))
        self.assertEqual(struct.unpack_from("<hBBHH", raw, 24), (-345, 1, 2, 77, 0))

        batch = training_data.decode(np.frombuffer(raw, training_data.RECORD))
        us, them = bags(batch, 0)
        # Black's view: the other side's men at 384 +, squares turned over.
        self.assertEqual(us, [384 + 3 * 64 + 56, 384 + 5 * 64 + 60, 5 * 64 + 4])
        self.assertEqual(them, [3 * 64 + 0, 5 * 64 + 4, 384 + 5 * 64 + 60])
        self.assertEqual((batch.score[0], batch.result[0]), (-345, 0.0))  # White won

    def test_a_batch_decodes_as_its_records_one_by_one(self):
        records = sample_data.random_records(300, seed=5)
        batch = training_data.decode(records)
        for i in range(len(records)):
            alone = training_data.decode(records[i:i + 1])
            self.assertEqual(bags(batch, i), bags(alone, 0), f"record {i}")
            self.assertEqual((batch.score[i], batch.result[i]), (alone.score[0], alone.result[0]))

    def test_files_headers_cut_tails_and_filters(self):
        records = sample_data.random_records(50, seed=2)
        good = training_data.MAGIC + struct.pack("<II", 1, 32)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "data.bin")
            with open(path, "wb") as f:
                f.write(good + records.tobytes() + bytes(20))  # a cut record
            read = training_data.open_records(path)
            self.assertEqual(read.tobytes(), records.tobytes())

            data = training_data.open_data_set([path, path])
            kept = training_data.select_positions(data, min_ply=30, max_score=500)
            mine = np.flatnonzero((records["ply"] >= 30) & (np.abs(records["score"]) <= 500))
            self.assertTrue(0 < len(mine) < 50)
            self.assertEqual(list(kept), list(mine) + list(mine + 50))
            self.assertEqual(training_data.gather(data, kept[-3:]).tobytes(),
                             records[mine[-3:]].tobytes())

            for header in (b"KORVDATX" + good[8:], good[:8] + struct.pack("<II", 2, 32),
                           good[:8] + struct.pack("<II", 1, 40), good[:10]):
                with open(path, "wb") as f:
                    f.write(header + records.tobytes())
                with self.assertRaises(training_data.DataError, msg=header):
                    training_data.open_records(path)


def uniform_net(activation, hidden, feature_weight, output_weight, output_bias=0):
    return net_file.Network(activation, np.full((768, hidden), feature_weight, np.int16),
                            np.zeros(hidden, np.int16), np.full(2 * hidden, output_weight, np.int16),
                            output_bias)


class NetworkFile(unittest.TestCase):
    def test_integer_rule_wraps_in_32_bits_and_truncates_toward_zero(self):
        # Three men of weight 100 clamp every activation at QA = 255.
        cases = [
            # 512 * 255^2 * 127 = 4228185600 wraps to -66781696; / 255 -> -261889;
            # * 400 / 16320 = -6418.9 -> -6418
            (net_file.SQUARED_CLIPPED_RELU, 127, 0, -6418),
            # 512 * 255 * 32767 = 4278059520 wraps to -16907776; + 1000000;
            # * 400 / 16320 = -389896.5 -> -389896
            (net_file.CLIPPED_RELU, 32767, 1000000, -389896),
            # 512 * 255^2 * 1 = 33292800; / 255 = 130560; - 130560 + 7 -> 7 * 400 / 16320 = 0.17
            (net_file.SQUARED_CLIPPED_RELU, 1, -130560 + 7, 0),
            (net_file.SQUARED_CLIPPED_RELU, -1, 130560 - 50, -1),  # -50 * 400 / 16320 = -1.2
        ]
        batch = training_data.decode(record_of(ROOK_ENDING))
        for activation, weight, bias, expected in cases:
            net = uniform_net(activation, 256, 100, weight, bias)
            self.assertEqual(net_file.evaluate(net, batch)[0], expected, (activation, weight))

    def test_written_file_layout_and_the_loader_checks(self):
        rng = np.random.default_rng(3)
        net = net_file.quantise(rng.uniform(-1, 1, (768, 64)), rng.uniform(-1, 1, 64),
                                rng.uniform(-3, 3, 128), [0.5], net_file.SQUARED_CLIPPED_RELU)
        self.assertEqual(np.abs(net.output_weights).max(), 127)  # 3 * 64 clamped
        data = net_file.encode(net)
        payload = data[48:]
        self.assertEqual(len(payload), 2 * (768 * 64 + 64 + 128) + 4)
        self.assertEqual(struct.unpack_from("<8s10I", data),
                         (b"KORVNNUE", 1, 768, 64, 1, 1, 255, 64, 400, len(payload),
                          zlib.crc32(payload)))
        w = np.frombuffer(payload, "<i2")
        self.assertEqual(w[1], net.feature_weights[0][1])  # feature-major
        self.assertEqual(w[64], net.feature_weights[1][0])
        self.assertEqual(struct.unpack_from("<i", payload, len(payload) - 4)[0], 8160)

        self.assertEqual(net_file.encode(net_file.decode(data)), data)
        def changed(at, value):
            return data[:at] + value + data[at + len(value):]
        def with_output_weights(activation, weight):
            return net_file.encode(net_file.Network(activation, net.feature_weights,
                                                    net.feature_biases,
                                                    np.full(128, weight, np.int16), 0))
        faults = [data[:-1], changed(100, bytes([data[100] ^ 1])),
                  changed(16, struct.pack("<I", 48)), changed(24, struct.pack("<I", 2)),
                  changed(0, b"KORVNNUF"), with_output_weights(net_file.SQUARED_CLIPPED_RELU, 128)]
        for fault in faults:
            with self.assertRaises(net_file.NetFileError):
                net_file.decode(fault)
        # the clipped ReLU takes any int16 output weight
        net_file.decode(with_output_weights(net_file.CLIPPED_RELU, -32768))


class TinyTraining(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.data = os.path.join(cls.folder.name, "sample.bin")
        training_data.write_file(cls.data, sample_data.random_records(4000, seed=7))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def run_trainer(self, name, *options):
        path = os.path.join(self.folder.name, name)
        with contextlib.redirect_stdout(io.StringIO()) as printed:
            train.main([self.data, "--output", path, "--threads", "2", "--batch-size", "256",
                        *options])
        return path, printed.getvalue()

    def test_one_epoch_writes_a_network_the_engine_rule_agrees_with(self):
        path, printed = self.run_trainer("one.nnue", "--epochs", "1", "--checkpoint",
                                         os.path.join(self.folder.name, "one.state"))
        self.assertRegex(printed, r"epoch   1  train 0\.\d+  validation 0\.\d+ ")
        with open(path, "rb") as f:
            data = f.read()
        header = struct.unpack_from("<8s10I", data)
        self.assertEqual(header[:9], (b"KORVNNUE", 1, 768, 256, 1, 1, 255, 64, 400))
        self.assertEqual(header[9], len(data) - 48)
        self.assertEqual(header[10], zlib.crc32(data[48:]))
        with open(path.replace(".nnue", "-loss.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        net = net_file.decode(data)
        records = sample_data.random_records(500, seed=11)
        batch = training_data.decode(records)
        engine = net_file.evaluate(net, batch)
        np.testing.assert_array_equal(engine, net_file.evaluate(net, training_data.decode(
            mirrored(records))))
        self.assertGreater(len(np.unique(engine)), 20)  # a network that tells positions apart

        weights = torch.load(os.path.join(self.folder.name, "one.state"))["weights"]
        with torch.no_grad():
            real = net_model.forward(weights, net.activation, net_model.as_tensors(batch))
        difference = np.abs(engine - real.numpy() * net_file.SCALE)
        self.assertLess(difference.mean(), 3, difference.max())

    def test_the_engine_loads_a_trained_network_and_values_as_evaluate_py(self):
        korvane = os.environ.get("KORVANE")
        if not korvane:
            self.skipTest("KORVANE names no built korvane")
        # A learning rate that moves the values well away from 0 in one epoch.
        path, _ = self.run_trainer("engine.nnue", "--epochs", "1", "--lr", "0.01")
        fens = ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
                "3qk3/8/8/8/8/8/8/4K3 w - - 0 1", "r3k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
                ROOK_ENDING]
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "evaluate.py")
        printed = subprocess.run([sys.executable, script, path, *fens], check=True,
                                 capture_output=True, text=True).stdout.splitlines()
        values = [line.split()[0] for line in printed[1:]]
        self.assertEqual(len(values), len(fens))
        self.assertGreater(max(abs(int(v)) for v in values), 100)
        for text, value in zip(fens, values):
            command = [korvane, "eval", "--search", "modern", "--evalfile", path, text]
            shown = subprocess.run(command, check=True, capture_output=True, text=True).stdout
            self.assertIn(f"Network {path}, 256 hidden", shown)
            self.assertEqual(shown.splitlines()[-1], value, text)

    def test_a_seed_repeats_a_run_and_resuming_goes_on_the_same(self):
        def contents(path):
            with open(path, "rb") as f:
                return f.read()
        state = os.path.join(self.folder.name, "half.state")
        two, _ = self.run_trainer("two.nnue", "--epochs", "2", "--seed", "4")
        again, _ = self.run_trainer("again.nnue", "--epochs", "2", "--seed", "4")
        other, _ = self.run_trainer("other.nnue", "--epochs", "2", "--seed", "5")
        self.run_trainer("half.nnue", "--epochs", "1", "--seed", "4", "--checkpoint", state)
        resumed, _ = self.run_trainer("resumed.nnue", "--epochs", "2", "--resume", state)
        self.assertEqual(contents(two), contents(again))
        self.assertNotEqual(contents(two), contents(other))
        self.assertEqual(contents(two), contents(resumed))

    def test_gradients_match_torch_autograd(self):
        records = sample_data.random_records(200, seed=9)
        batch = net_model.as_tensors(training_data.decode(records), training=True)
        for activation in (net_file.CLIPPED_RELU, net_file.SQUARED_CLIPPED_RELU):
            weights = net_model.initial_weights(64, torch.Generator().manual_seed(1))
            weights["feature_biases"] += 0.3  # most activations inside (0, 1)
            for w in weights.values():
                w.requires_grad_(True)
            def error(y):
                return (torch.sigmoid(y) - batch["result"]).pow(2).mean()
            error(net_model.forward(weights, activation, batch)).backward()
            expected = {name: w.grad.clone() for name, w in weights.items()}
            for w in weights.values():
                w.grad = None
            net_model.backward(weights, activation, batch, error)
            for name, w in weights.items():
                torch.testing.assert_close(w.grad, expected[name], msg=name)


if __name__ == "__main__":
    unittest.main()
