"""The picture of a run's losses, epoch by epoch."""

import matplotlib

matplotlib.use("Agg")  # files only, no display
import matplotlib.pyplot as plt  # noqa: E402


def draw(path, history, title):
    """history: one (train loss, validation loss or None) per epoch."""
    epochs = range(1, len(history) + 1)
    figure, axes = plt.subplots(figsize=(7, 4.5), dpi=100)
    axes.plot(epochs, [train for train, _ in history], "o-", label="training")
    validation = [v for _, v in history]
    if all(v is not None for v in validation):
        axes.plot(epochs, validation, "s-", label="validation")
    axes.set_xlabel("epoch")
    axes.set_ylabel("loss")
    axes.set_yscale("log")  # the first epoch falls far, the later ones little
    axes.set_title(title)
    axes.grid(True, alpha=0.3)
    axes.legend()
    figure.tight_layout()
    figure.savefig(path)
    plt.close(figure)
