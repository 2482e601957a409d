"""
Ring masses against radius
==========================

The body mass that rigid rotation asks of every ring, for the example's 20 circles with several
numbers of bodies per circle. More bodies share a ring's mass, so each is lighter; with many
bodies a ring's mass grows smoothly with its radius and falls off toward the outermost ring, while
few bodies make it jump from ring to ring. Some body counts have no solution with positive masses:
the run ends in a negative body mass, and the ring table still shows what the solve found.
"""

import shutil
import tempfile

import matplotlib.pyplot as plt

import tembrix2

AU = 1.495978707e11
fig, ax = plt.subplots(figsize=(8, 5))
for nbc in (5, 10, 30, 60, 200, 1000):
    folder = tempfile.mkdtemp()
    run = tembrix2.run(folder, parameters={"nbc": nbc})
    rings = run.rings
    label = "%d bodies: %s" % (nbc, run.outcome)
    positive = rings.body_mass > 0
    ax.plot(rings.radius[positive] / AU, rings.body_mass[positive], "o-", ms=3, label=label)
    print("%4d bodies a circle: %-13s ring masses %.3e .. %.3e kg"
          % (nbc, run.outcome, rings.body_mass.min(), rings.body_mass.max()))
    shutil.rmtree(folder)
ax.set(xlabel="radius [AU]", ylabel="body mass [kg]", yscale="log",
       title="20 circles, one period a year: the body mass of every ring (positive ones)")
ax.legend()
fig.tight_layout()
