"""The float network that the trainer fits, in torch: the weights of the
network file as real numbers and its output, y = sum act(a_us) w_us +
sum act(a_them) w_them + b with a = the feature biases plus the weights of
the men's features, act = clamp(a, 0, 1), squared for the squared clipped
ReLU; the value in centipawns is y * SCALE."""

import torch
import torch.nn.functional as F

import net_file
import training_data

NAMES = ("feature_weights", "feature_biases", "output_weights", "output_bias")


def initial_weights(hidden, generator):
    """Feature weights uniform in +-1/sqrt(768), so that the accumulators of
    some thirty men start inside the active range; output weights as torch
    draws them for a linear layer of 2N inputs."""
    def uniform(shape, bound):
        return (torch.rand(shape, generator=generator) * 2 - 1) * bound
    return {
        "feature_weights": uniform((net_file.INPUTS, hidden), net_file.INPUTS ** -0.5),
        "feature_biases": torch.zeros(hidden),
        "output_weights": uniform((2 * hidden,), (2 * hidden) ** -0.5),
        "output_bias": torch.zeros(1),
    }


def activate(accumulator, activation):
    clipped = accumulator.clamp(0, 1)
    return clipped * clipped if activation == net_file.SQUARED_CLIPPED_RELU else clipped


def output(weights, activation, sums):
    """y of the feature sums of a batch's bags (the side to move's, then the
    other side's)."""
    hidden = sums.shape[1]
    active = activate(sums + weights["feature_biases"], activation).view(2, -1, hidden)
    # one product per half: (2, B, N) x (2, N, 1), the side to move's half first
    halves = torch.bmm(active, weights["output_weights"].view(2, hidden, 1))
    return halves.sum(0).view(-1) + weights["output_bias"]


def feature_sums(weights, batch):
    return F.embedding_bag(batch["indices"], weights["feature_weights"], batch["offsets"],
                           mode="sum")


def forward(weights, activation, batch):
    """y of every position of a batch of torch tensors (see as_tensors)."""
    return output(weights, activation, feature_sums(weights, batch))


def backward(weights, activation, batch, loss):
    """The loss of a batch of training tensors, after leaving the gradient of
    every weight in its .grad. The feature weights' gradient is summed here
    over the batch's transpose: torch's own backward of an embedding bag sorts
    the indices anew at every step and takes more than half of the time."""
    with torch.no_grad():
        sums = feature_sums(weights, batch)
    sums.requires_grad_(True)
    error = loss(output(weights, activation, sums))
    error.backward()
    weights["feature_weights"].grad = F.embedding_bag(
        batch["bags_by_feature"], sums.grad, batch["feature_starts"], mode="sum")
    return error


def as_tensors(batch, training=False):
    """The torch side of a training_data.Batch; for training also its
    transpose."""
    tensors = {name: torch.from_numpy(getattr(batch, name))
               for name in ("indices", "offsets", "score", "result")}
    if training:
        bags, starts = training_data.bags_by_feature(batch)
        tensors["bags_by_feature"], tensors["feature_starts"] = (torch.from_numpy(bags),
                                                                 torch.from_numpy(starts))
    return tensors


def clip(weights):
    """Keeps every weight within the bound that the network file needs."""
    with torch.no_grad():
        for w in weights.values():
            w.clamp_(-net_file.WEIGHT_BOUND, net_file.WEIGHT_BOUND)


def quantise(weights, activation):
    return net_file.quantise(*(weights[name].detach().double().numpy() for name in NAMES),
                             activation)


def from_network(net):
    """The float weights that a network file's integers stand for."""
    values = net_file.dequantise(net)
    weights = {name: torch.tensor(v, dtype=torch.float32) for name, v in zip(NAMES, values)}
    weights["output_bias"] = weights["output_bias"].reshape(1)
    return weights
