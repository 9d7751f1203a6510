#!/usr/bin/python3
"""Prints the value of positions with a network file: the engine's, by its
integer arithmetic (the engine must print the same), and the float
network's, of a training checkpoint or else of the file's weights as real
numbers. Values in centipawns from the side to move's point of view.
Usage: /usr/bin/python3 tools/trainer/evaluate.py NET [--checkpoint STATE] FEN..."""

import argparse
import sys

import numpy as np
import torch

import fen
import net_file
import net_model
import training_data


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("net", help="network file")
    parser.add_argument("fens", nargs="+", metavar="FEN")
    parser.add_argument("--checkpoint", help="training state of train.py --checkpoint")
    args = parser.parse_args()
    try:
        net = net_file.read(args.net)
        positions = [fen.parse(f) for f in args.fens]
    except (OSError, ValueError, net_file.NetFileError) as e:
        sys.exit(f"{args.net}: {e}" if isinstance(e, net_file.NetFileError) else str(e))
    if args.checkpoint:
        weights = torch.load(args.checkpoint)["weights"]
    else:
        weights = net_model.from_network(net)
    records = training_data.encode([board for board, _ in positions],
                                   [stm for _, stm in positions], 0, 1, 0)
    batch = training_data.decode(records)
    engine = net_file.evaluate(net, batch)
    with torch.no_grad():
        real = net_model.forward(weights, net.activation, net_model.as_tensors(batch))
    print(f"{'engine':>6}  {'float':>9}  position")
    for text, value, y in zip(args.fens, engine, real.numpy().astype(np.float64)):
        print(f"{value:6d}  {y * net_file.SCALE:9.2f}  {text}")


if __name__ == "__main__":
    main()
