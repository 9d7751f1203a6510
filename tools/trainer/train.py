#!/usr/bin/python3
"""Trains Korvane's network, (768 -> N) x 2 -> 1, on the data files of
`korvane datagen` and writes the quantised network file that the engine
loads. Prints the training and validation losses of every epoch and draws
them. Usage: /usr/bin/python3 tools/trainer/train.py DATA... [options]"""

import argparse
import ctypes
import os
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import torch

import loss_plot
import net_file
import net_model
import training_data


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("data", nargs="+", help="data files, read as one")
    parser.add_argument("--output", metavar="FILE", default="korvane.nnue",
                        help="network file to write (after every epoch)")
    parser.add_argument("--plot", metavar="FILE", default=argparse.SUPPRESS,
                        help="loss picture (PNG) to draw; default: the output's name with"
                        " -loss.png")
    parser.add_argument("--hidden", type=int, default=256, help="hidden size N")
    parser.add_argument("--activation", choices=sorted(net_file.ACTIVATIONS), default="screlu",
                        help="screlu: squared clipped ReLU, crelu: clipped ReLU")
    parser.add_argument("--epochs", type=int, default=10, help="passes over the training part")
    parser.add_argument("--batch-size", type=int, default=16384, help="positions a step")
    parser.add_argument("--lr", type=float, default=1e-3, help="learning rate of epoch 1")
    parser.add_argument("--lr-decay", type=float, default=0.9,
                        help="factor of the learning rate from one epoch to the next")
    parser.add_argument("--weight-decay", type=float, default=0.01, help="of AdamW")
    parser.add_argument("--lambda", dest="lam", type=float, default=0.75,
                        help="weight of the score in the target, 1 - lambda that of the result")
    parser.add_argument("--power", type=float, default=2.0,
                        help="exponent of the error (2: mean squared error)")
    parser.add_argument("--min-ply", type=int, default=8,
                        help="train on positions from this ply of their game on")
    parser.add_argument("--max-score", type=int, default=3000,
                        help="leave out positions whose |score| exceeds this")
    parser.add_argument("--validation", type=float, default=0.03,
                        help="fraction of the positions held out for validation")
    parser.add_argument("--seed", type=int, default=1,
                        help="seeds the weights, the validation part and the shuffles")
    parser.add_argument("--threads", type=int, default=min(8, os.cpu_count() or 1),
                        help="torch's threads: the cores, at most 8")
    parser.add_argument("--checkpoint", metavar="FILE", default=argparse.SUPPRESS,
                        help="training state to write after every epoch")
    parser.add_argument("--resume", metavar="FILE", default=argparse.SUPPRESS,
                        help="training state of --checkpoint to go on from (its hidden size,"
                        " activation and seed replace the options)")
    args = parser.parse_args(argv)
    try:
        net_file.check_hidden(args.hidden)
    except ValueError as e:
        parser.error(str(e))
    if not 0 <= args.validation < 1:
        parser.error("--validation is a fraction from 0 to below 1")
    args.checkpoint, args.resume = (getattr(args, name, None) for name in ("checkpoint", "resume"))
    if getattr(args, "plot", None) is None:
        args.plot = os.path.splitext(args.output)[0] + "-loss.png"
    return args


def split(kept, fraction, seed):
    """(training, validation) indices: a part of the positions that only the
    seed chooses, the same in every epoch and on resuming."""
    order = np.random.default_rng([seed, 0]).permutation(len(kept))
    held = int(round(len(kept) * fraction))
    return kept[np.sort(order[held:])], kept[np.sort(order[:held])]


def batches(data, indices, batch_size, training):
    """The batches of the positions in turn as torch tensors, each read and
    decoded in a helper thread while the one before it trains."""
    def load(first):
        chosen = np.sort(indices[first:first + batch_size])  # forward through the files
        batch = training_data.decode(training_data.gather(data, chosen))
        return net_model.as_tensors(batch, training)
    with ThreadPoolExecutor(1) as helper:
        ahead = helper.submit(load, 0)
        for first in range(0, len(indices), batch_size):
            batch = ahead.result()
            if first + batch_size < len(indices):
                ahead = helper.submit(load, first + batch_size)
            yield batch


def loss(y, batch, args):
    """The error of the prediction sigmoid(y) against the blend of the score
    (as sigmoid(score / scale)) and the game result."""
    target = (args.lam * torch.sigmoid(batch["score"] / net_file.SCALE)
              + (1 - args.lam) * batch["result"])
    return (torch.sigmoid(y) - target).abs().pow(args.power).mean()


def train_epoch(state, data, positions, epoch, args):
    """One pass over the training positions in an order of the seed and the
    epoch; returns the mean loss."""
    order = positions[np.random.default_rng([args.seed, epoch]).permutation(len(positions))]
    total, seen, shown = 0.0, 0, time.monotonic()
    for batch in batches(data, order, args.batch_size, training=True):
        state["optimizer"].zero_grad()
        error = net_model.backward(state["weights"], state["activation"], batch,
                                   lambda y: loss(y, batch, args))
        state["optimizer"].step()
        net_model.clip(state["weights"])
        size = len(batch["score"])
        total, seen = total + error.item() * size, seen + size
        if sys.stderr.isatty() and time.monotonic() - shown > 5:
            shown = time.monotonic()
            print(f"\r  epoch {epoch}: {seen / len(order):6.1%}", end="", file=sys.stderr)
    if sys.stderr.isatty():
        print("\r" + " " * 30 + "\r", end="", file=sys.stderr)
    return total / max(seen, 1)


def validate(state, data, positions, args):
    if len(positions) == 0:
        return None
    total = 0.0
    with torch.no_grad():
        for batch in batches(data, positions, args.batch_size, training=False):
            y = net_model.forward(state["weights"], state["activation"], batch)
            total += loss(y, batch, args).item() * len(batch["score"])
    return total / len(positions)


def new_state(args, positions):
    generator = torch.Generator().manual_seed(args.seed)
    weights = net_model.initial_weights(args.hidden, generator)
    return {"weights": weights, "activation": net_file.ACTIVATIONS[args.activation],
            "epoch": 0, "history": [], "seed": args.seed, "positions": positions}


def resume(path, args, positions):
    """The state of a checkpoint, after checking that it was trained on the
    same positions (else its validation part would be another)."""
    saved = torch.load(path)
    if saved["positions"] != positions:
        sys.exit(f"{path}: trained on {saved['positions']} positions, these data give"
                 f" {positions}")
    args.seed, args.hidden = saved["seed"], saved["weights"]["feature_biases"].numel()
    return saved


def save(path, state):
    temporary = f"{path}.part"
    torch.save({key: value.state_dict() if key == "optimizer" else value
                for key, value in state.items()}, temporary)
    os.replace(temporary, path)


def add_optimizer(state, args):
    for w in state["weights"].values():
        w.requires_grad_(True)
    optimizer = torch.optim.AdamW(state["weights"].values(), lr=args.lr,
                                  weight_decay=args.weight_decay)
    if "optimizer" in state:
        optimizer.load_state_dict(state["optimizer"])
    state["optimizer"] = optimizer


def quantisation_error(state, data, positions, net):
    """Mean and largest |engine value - float value| in centipawns, over up to
    10,000 of the positions."""
    chosen = positions[:10000]
    batch = training_data.decode(training_data.gather(data, chosen))
    engine = net_file.evaluate(net, batch)
    with torch.no_grad():
        y = net_model.forward(state["weights"], state["activation"], net_model.as_tensors(batch))
    difference = np.abs(engine - y.double().numpy() * net_file.SCALE)
    return difference.mean(), difference.max()


def publish(state, args, title):
    """Writes the network file and the loss picture of the epochs so far."""
    net_file.write(args.output, net_model.quantise(state["weights"], state["activation"]))
    loss_plot.draw(args.plot, state["history"], title)


def keep_freed_memory():
    """Lets glibc serve every allocation from its heap and keep what is freed.
    By default it maps each block above 32 MB afresh and unmaps it on free: a
    batch's tensors of 16384 positions are such blocks, and their page faults
    at every step took more than half of the training time."""
    try:
        libc = ctypes.CDLL("libc.so.6")
    except OSError:
        return
    M_TRIM_THRESHOLD, M_MMAP_MAX = -1, -4
    libc.mallopt(M_MMAP_MAX, 0)
    libc.mallopt(M_TRIM_THRESHOLD, 1 << 30)


def main(argv=None):
    args = parse_arguments(argv)
    keep_freed_memory()
    torch.set_num_threads(args.threads)
    try:
        data = training_data.open_data_set(args.data)
        kept = training_data.select_positions(data, args.min_ply, args.max_score)
    except (OSError, training_data.DataError) as e:
        sys.exit(str(e))
    state = resume(args.resume, args, len(kept)) if args.resume else new_state(args, len(kept))
    add_optimizer(state, args)
    training, validation = split(kept, args.validation, args.seed)
    activation = [k for k, v in net_file.ACTIVATIONS.items() if v == state["activation"]][0]
    print(f"{data.size:,} positions in {len(args.data)} file(s), {len(kept):,} kept (ply >= "
          f"{args.min_ply}, |score| <= {args.max_score}): {len(training):,} for training, "
          f"{len(validation):,} for validation; hidden {args.hidden}, {activation}, "
          f"{args.threads} thread(s), seed {args.seed}", flush=True)
    if len(training) == 0:
        sys.exit("no positions to train on")

    title = (f"{os.path.basename(args.output)}: {len(training):,} positions, hidden {args.hidden},"
             f" {activation}")
    first_epoch = state["epoch"]
    while state["epoch"] < args.epochs:
        epoch = state["epoch"] + 1
        for group in state["optimizer"].param_groups:
            group["lr"] = args.lr * args.lr_decay ** (epoch - 1)
        start = time.monotonic()
        train_loss = train_epoch(state, data, training, epoch, args)
        speed = len(training) / (time.monotonic() - start)
        validation_loss = validate(state, data, validation, args)
        state["epoch"] = epoch
        state["history"].append((train_loss, validation_loss))
        shown = "-" if validation_loss is None else f"{validation_loss:.6f}"
        print(f"epoch {epoch:3d}  train {train_loss:.6f}  validation {shown}  "
              f"lr {args.lr * args.lr_decay ** (epoch - 1):.3g}  {speed:,.0f} positions/s",
              flush=True)
        publish(state, args, title)
        if args.checkpoint:
            save(args.checkpoint, state)
    if state["epoch"] == first_epoch:  # a resumed run that had no epoch left
        publish(state, args, title)

    net = net_file.read(args.output)
    mean, largest = quantisation_error(state, data, validation if len(validation) else training,
                                       net)
    print(f"wrote {args.output} and {args.plot}; quantised values differ from the float "
          f"network's by {mean:.2f} cp on average, {largest:.0f} cp at most")


if __name__ == "__main__":
    main()
