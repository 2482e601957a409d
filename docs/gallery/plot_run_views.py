"""
A run, face-on and edge-on
==========================

Writes the bundled example's parameter file, runs ``tembrix2`` on it, and draws the run with
``tembrix2-plot``: the bodies face-on (x-y) and edge-on (y-z, viewed along the x axis the ring
plane is tilted about, so the plane shows as a line at the tilt angle), the body mass of every
ring against its radius, and the convergence of the refinement.
"""

import os
import shutil
import subprocess
import tempfile

import matplotlib.pyplot as plt

import tembrix2

folder = tempfile.mkdtemp()
tembrix2.write_parameters(os.path.join(folder, "Tembrix2.dat"), {})  # the example's values
run = tembrix2.run(folder, check=True)
print("wrote", ", ".join(sorted(run.files)))

# %%
# ``tembrix2-plot`` writes one 1200 x 1000 pixel PNG of the run.

figure_file = os.path.join(folder, "run.png")
subprocess.run(["tembrix2-plot", folder, "-o", figure_file], check=True)
image = plt.imread(figure_file)
fig = plt.figure(figsize=(12, 10), dpi=100)
fig.figimage(image)

# %%
# The same two views drawn from the state's arrays: positions are in code units, so multiply
# by ``lunit`` (m, from the trailer) for metres.

state = run.state
au = 1.495978707e11
x, y, z = (state.pos[:, i] * state.lunit / au for i in range(3))
fig, (face, edge) = plt.subplots(1, 2, figsize=(10, 5))
face.scatter(x, y, s=2, c=state.radius, cmap="viridis")
face.set(title="face-on: x-y", xlabel="x [AU]", ylabel="y [AU]", aspect="equal")
edge.scatter(y, z, s=2, c=state.radius, cmap="viridis")
edge.set(title="edge-on: y-z, viewed along x", xlabel="y [AU]", ylabel="z [AU]", aspect="equal")
fig.tight_layout()

shutil.rmtree(folder)
