"""
The balance of every body with distinct phase offsets
=====================================================

Twelve rings of 40 bodies whose first bodies stand at distinct angles, read from a phase file
(``iphf`` 1). :func:`tembrix2.balance` sums the pull on every body from all the others and sets
it against the centripetal acceleration of its circle. The radial residuals of every body are of
rounding size, as for the first bodies the run balanced: turning the model by one body spacing
maps every ring onto itself. The tangential residuals are not: rings turned against each other
pull their bodies forward and back along their circles, most strongly between close rings. The
virial ratio ``2K/|W|`` is 1 all the same, since a pull along a body's motion does no virial work.
"""

import os
import tempfile

import matplotlib.pyplot as plt
import numpy as np

import tembrix2

folder = tempfile.mkdtemp()
ncirc, nbc = 12, 40
offsets = np.random.default_rng(7).uniform(0.0, 2 * np.pi / nbc, ncirc)  # distinct angles
with open(os.path.join(folder, "QxStrfi0.dat"), "w") as f:
    f.writelines("%d %.17g\n" % (k + 1, phi) for k, phi in enumerate(offsets))
run = tembrix2.run(folder, parameters={"ncirc": ncirc, "nbc": nbc, "iphf": 1}, check=True)
result = tembrix2.balance(run.state_path)
print(result.report)

ring = np.concatenate([[0], np.repeat(np.arange(1, ncirc + 1), nbc)])
body = np.arange(len(ring)) + 1
fig, (top, bottom) = plt.subplots(2, 1, figsize=(9, 7), sharex=True)
for axis, values, name in ((top, result.radial, "radial"), (bottom, result.tangential, "tangential")):
    points = axis.scatter(body, values, c=ring, cmap="viridis", s=6)
    axis.axhline(0.0, color="grey", lw=0.5)
    axis.set(ylabel="%s residual" % name)
top.set_title("%d rings of %d bodies, distinct offsets: worst radial %.1e, worst tangential %.1e, "
              "2K/|W| - 1 = %.1e" % (ncirc, nbc, result.worst_radial.value, result.worst_tangential.value,
                                     result.virial_ratio - 1.0), fontsize=9)
bottom.set(xlabel="body (file order; 1 is the central body)")
fig.colorbar(points, ax=[top, bottom], label="ring")
