"""
Where the example's family works: a feasibility map by scan
===========================================================

``tembrix2.scan`` solves every combination of a few axes in memory, on every CPU the process may
use, and writes nothing. Here: the example over 5 to 40 circles, 10 to 200 bodies per circle and
four radius steps, one panel per step.
"""

import os
import shutil
import tempfile

import matplotlib.pyplot as plt
import numpy as np

import tembrix2

folder = tempfile.mkdtemp()
base = os.path.join(folder, "Tembrix2.dat")
tembrix2.write_parameters(base, {})  # the example's values
axes = {"ncirc": list(range(5, 41)), "nbc": list(range(10, 201, 10)), "drad": [0.5, 1.0, 1.5, 2.0]}
table = tembrix2.scan(base, axes, progress=False)
status = np.asarray(table["status"])
for outcome in np.unique(status):
    print("%-20s %5d set-ups" % (outcome, np.count_nonzero(status == outcome)))

# %%
# One panel per radius step: circles up, bodies per circle across; each outcome in its own
# shade, told apart in grey too.

outcomes = ["ok", "negative-mass", "negative-total-mass", "fault"]
shades = ["#f7f7f7", "#969696", "#525252", "#000000"]
ncirc, nbc, drad = (np.asarray(table[name]) for name in ("ncirc", "nbc", "drad"))
fig, panels = plt.subplots(1, len(axes["drad"]), figsize=(14, 4), sharey=True)
for panel, step in zip(panels, axes["drad"]):
    grid = np.full((len(axes["ncirc"]), len(axes["nbc"])), np.nan)
    here = drad == step
    for c, b, s in zip(ncirc[here], nbc[here], status[here]):
        grid[axes["ncirc"].index(c), axes["nbc"].index(b)] = outcomes.index(s) if s in outcomes else len(outcomes)
    panel.imshow(grid, origin="lower", aspect="auto", vmin=-0.5, vmax=len(outcomes) - 0.5,
                 cmap=plt.matplotlib.colors.ListedColormap(shades),
                 extent=(5, 205, 4.5, 40.5))
    panel.set(title="drad = %g" % step, xlabel="bodies per circle")
panels[0].set_ylabel("circles")
handles = [plt.Rectangle((0, 0), 1, 1, fc=s, ec="k") for s in shades]
fig.legend(handles, outcomes, loc="lower center", ncol=len(outcomes))
fig.tight_layout(rect=(0, 0.1, 1, 1))

shutil.rmtree(folder)
