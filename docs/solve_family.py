#!/usr/bin/python3
"""Draws docs/solve-family.png: the outcome of the example's family (examples/Tembrix2.dat with
ncirc 5..40, nbc 10..200 in steps of 10 and drad 0.5..2.0 in steps of 0.25: 5,040 set-ups),
found by tembrix2.scan, one panel per radius step, the axis with more values across.

Usage (from a build tree): PYTHONPATH=build/python python3 docs/solve_family.py [OUTPUT.png]
"""

import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.colors import ListedColormap  # noqa: E402
from matplotlib.patches import Patch  # noqa: E402

import tembrix2  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# Colours of distinct lightness, so the outcomes part in grey too: light to dark.
COLOURS = {"ok": "#fde725", "negative-mass": "#35b779", "negative-total-mass": "#31688e", "fault": "#440154"}


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "solve-family.png")
    circles, bodies = list(range(5, 41)), list(range(10, 201, 10))
    steps = [0.5 + 0.25 * i for i in range(7)]
    table = tembrix2.scan(os.path.join(HERE, os.pardir, "examples", "Tembrix2.dat"),
                          {"drad": steps, "nbc": bodies, "ncirc": circles}, progress=False)
    names = list(COLOURS)
    index = np.array([names.index(s) for s in table["status"]])
    fig, axes = plt.subplots(len(steps), 1, figsize=(6.4, 1.45 * len(steps) + 0.6), sharex=True, dpi=80)
    for panel, (ax, drad) in enumerate(zip(axes, steps)):
        grid = index[table["drad"] == drad].reshape(len(bodies), len(circles))
        ax.imshow(grid, origin="lower", aspect="auto", interpolation="nearest",
                  cmap=ListedColormap(list(COLOURS.values())), vmin=0, vmax=len(names) - 1,
                  extent=(circles[0] - 0.5, circles[-1] + 0.5, bodies[0] - 5, bodies[-1] + 5))
        ax.set_ylabel("nbc")
        ax.set_title("drad = %g" % drad, fontsize=9, pad=2)
    axes[-1].set_xlabel("ncirc")
    present = [n for n in names if n in set(table["status"])]
    fig.legend(handles=[Patch(facecolor=COLOURS[n], edgecolor="black", label=n) for n in present],
               loc="upper center", ncol=len(present), frameon=False, fontsize=8)
    fig.tight_layout(rect=(0, 0, 1, 0.96))
    fig.savefig(output)
    print("wrote %s" % output)


if __name__ == "__main__":
    main()
