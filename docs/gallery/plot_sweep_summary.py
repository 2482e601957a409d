"""
A sweep's summary, read with numpy
==================================

Plans and runs a small sweep of the example over the number of circles and of bodies per
circle with ``tembrix2-sweep``, collects it, and reads ``summary.csv`` into numpy arrays to map
where the example's family of set-ups works.
"""

import csv
import os
import shutil
import subprocess
import tempfile

import matplotlib.pyplot as plt
import numpy as np

import tembrix2

folder = tempfile.mkdtemp()
tembrix2.write_parameters(os.path.join(folder, "Tembrix2.dat"), {})  # the example's values
with open(os.path.join(folder, "family.toml"), "w") as f:
    f.write('base = "Tembrix2.dat"\n'
            '[axes]\n'
            'ncirc = [5, 10, 20, 30, 40]\n'
            'nbc = { from = 10, to = 100, steps = 10 }\n')
sweep = os.path.join(folder, "sweep")
subprocess.run(["tembrix2-sweep", "plan", os.path.join(folder, "family.toml"), sweep], check=True)
# A case that ends in a negative mass is an outcome, not a failure of the sweep: run ends 0.
subprocess.run(["tembrix2-sweep", "run", sweep, "--jobs", "2"], check=True, capture_output=True)
subprocess.run(["tembrix2-sweep", "collect", sweep], check=True)

# %%
# ``summary.csv`` has one row per case: the swept values, the outcome and what the run
# reported. Read it into one numpy array per column.

with open(os.path.join(sweep, "summary.csv"), newline="") as f:
    rows = list(csv.DictReader(f))
columns = {name: np.array([row[name] for row in rows]) for name in rows[0]}
ncirc = columns["ncirc"].astype(int)
nbc = columns["nbc"].astype(int)
status = columns["status"]
for outcome in np.unique(status):
    print("%-14s %3d cases" % (outcome, np.count_nonzero(status == outcome)))

# %%
# The outcomes over the two axes, and the total mass of the set-ups that work (in units of the
# example's ``omtot``, 1.989e30 kg).

circles, bodies = np.unique(ncirc), np.unique(nbc)
works = np.zeros((len(circles), len(bodies)))
mass = np.full((len(circles), len(bodies)), np.nan)
for i, (c, b, s) in enumerate(zip(ncirc, nbc, status)):
    r, k = np.searchsorted(circles, c), np.searchsorted(bodies, b)
    works[r, k] = s == "ok"
    if s == "ok":
        mass[r, k] = float(columns["mtot_kg"][i]) / 1.989e30

fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4))
left.imshow(works, cmap="Greys_r", vmin=-0.5, vmax=1.5, origin="lower", aspect="auto")
left.set(title="light: ok, dark: no set-up with positive masses", xlabel="bodies per circle", ylabel="circles")
image = right.imshow(np.log10(mass), origin="lower", aspect="auto", cmap="viridis")
right.set(title="log10 of the total mass / omtot", xlabel="bodies per circle")
fig.colorbar(image, ax=right)
for ax in (left, right):
    ax.set_xticks(range(len(bodies)), bodies)
    ax.set_yticks(range(len(circles)), circles)
fig.tight_layout()

shutil.rmtree(folder)
