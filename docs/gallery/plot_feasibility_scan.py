"""
Where the example's family works: a feasibility map by scan
===========================================================

``tembrix2.scan`` solves every combination of a few axes in memory, on every CPU the process may
use, and writes nothing. Here: the example over 5 to 40 circles, 10 to 200 bodies per circle and
radius steps from 0.5 to 2.0, 5,040 set-ups in a few seconds.
"""

import os
import shutil
import tempfile

import matplotlib.pyplot as plt
import numpy as np
from matplotlib.colors import ListedColormap
from matplotlib.patches import Patch

import tembrix2
from tembrix2.sweep.figure import COLOURS

folder = tempfile.mkdtemp()
base = os.path.join(folder, "Tembrix2.dat")
tembrix2.write_parameters(base, {})  # the example's values
circles, bodies = list(range(5, 41)), list(range(10, 201, 10))
steps = [0.5 + 0.25 * i for i in range(7)]
table = tembrix2.scan(base, {"drad": steps, "nbc": bodies, "ncirc": circles}, progress=False)
status = np.asarray(table["outcome"])
for outcome in np.unique(status):
    print("%-20s %5d set-ups" % (outcome, np.count_nonzero(status == outcome)))

# %%
# One panel per radius step, the axis with more values (circles) across, as the sweep's own
# figure draws it; each outcome in the sweep's colour, each of its own lightness so that the
# outcomes part in grey too.

names = [n for n in ("ok", "negative-mass", "negative-total-mass", "fault") if n in set(status)]
index = np.array([names.index(s) for s in status])
fig, panels = plt.subplots(len(steps), 1, figsize=(6.4, 1.45 * len(steps) + 0.6), sharex=True)
for panel, drad in zip(panels, steps):
    grid = index[np.asarray(table["drad"]) == drad].reshape(len(bodies), len(circles))
    panel.imshow(grid, origin="lower", aspect="auto", interpolation="nearest",
                 cmap=ListedColormap([COLOURS[n] for n in names]), vmin=0, vmax=len(names) - 1,
                 extent=(circles[0] - 0.5, circles[-1] + 0.5, bodies[0] - 5, bodies[-1] + 5))
    panel.set_ylabel("nbc")
    panel.set_title("drad = %g" % drad, fontsize=9, pad=2)
panels[-1].set_xlabel("ncirc")
fig.legend(handles=[Patch(facecolor=COLOURS[n], edgecolor="black", label=n) for n in names],
           loc="upper center", ncol=len(names), frameon=False, fontsize=8)
fig.tight_layout(rect=(0, 0, 1, 0.96))

shutil.rmtree(folder)
