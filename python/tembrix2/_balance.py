"""The balance of every body of a state, by the C++ code of `tembrix2-inspect balance`."""

import os

import numpy as np

from . import _native
from ._check import RING_TABLE
from ._files import Rings, State, read_rings, read_state


class WorstBody:
    """The body whose residual is largest in magnitude.

    Attributes
    ----------
    value : float
        Its signed relative residual.
    body : int
        Its index in file order, 0-based (the central body is 0).
    ring : int
        Its ring, 1-based; 0 for the central body and when the rings are not known.
    """

    def __init__(self, value, body, ring):
        self.value, self.body, self.ring = value, body, ring

    def __repr__(self):
        return "WorstBody(value=%r, body=%r, ring=%r)" % (self.value, self.body, self.ring)


class BalanceResult:
    """The result of :func:`balance`: every body's residuals and the figures of the whole state.

    All values are in the state's code units (G = 1). The rotation is read from the state: the
    axis through the barycentre along the angular momentum, the rate ``|L| / I``.

    Attributes
    ----------
    radial : numpy.ndarray
        Shape (N,): each body's radial residual, (inward pull - centripetal acceleration) over
        the centripetal acceleration ``rate**2 * max(distance, inner)``, ``inner`` the least
        distance from the axis of any body but the first.
    tangential : numpy.ndarray
        Shape (N,): each body's pull along its direction of motion over the same scale.
    distance : numpy.ndarray
        Shape (N,): each body's distance from the rotation axis.
    worst_radial, worst_tangential : WorstBody
        The largest residual of each kind in magnitude, with its body and ring.
    kinetic, potential : float
        The kinetic energy K (in the barycentre's rest frame) and the potential energy W.
    virial_ratio : float
        ``2K / |W|``: 1 when every radial balance is exact.
    angular_momentum : numpy.ndarray
        Shape (3,): the total angular momentum about the barycentre.
    centre, axis : tuple of float
        The barycentre and the unit vector of the rotation axis.
    rate : float
        The angular rate, radians per code time unit.
    rings, bodies_per_ring : int
        The ring set (0 when not known).
    per_ring : list of tuple
        Per ring: (radius of its first body, worst radial WorstBody, worst tangential WorstBody).
    holds : bool
        Every radial residual and ``|virial_ratio - 1|`` are within the tolerance.
    tolerance : float
        The tolerance `holds` was judged against.
    report : str
        The text that ``tembrix2-inspect balance`` prints.
    """

    def __init__(self, data, tolerance):
        self.radial = data["radial"]
        self.tangential = data["tangential"]
        self.distance = data["distance"]
        self.worst_radial = WorstBody(*data["worst_radial"])
        self.worst_tangential = WorstBody(*data["worst_tangential"])
        self.kinetic = data["kinetic"]
        self.potential = data["potential"]
        self.virial_ratio = data["virial_ratio"]
        self.angular_momentum = np.array(data["angular_momentum"])
        self.centre = tuple(data["centre"])
        self.axis = tuple(data["axis"])
        self.rate = data["rate"]
        self.rings = data["rings"]
        self.bodies_per_ring = data["bodies_per_ring"]
        self.per_ring = [(radius, WorstBody(*radial), WorstBody(*tangential))
                         for radius, radial, tangential in data["per_ring"]]
        self.holds = data["holds"]
        self.tolerance = tolerance
        self.report = data["report"]

    def __repr__(self):
        return "<tembrix2.BalanceResult: %d bodies, worst radial %.2e, 2K/|W| - 1 = %.2e, %s>" % (
            len(self.radial), self.worst_radial.value, self.virial_ratio - 1.0, "holds" if self.holds else "FAILS")


def balance(state, rings=None, tolerance=1e-9, threads=None, per_ring=False):
    """The balance of every body of a state, as ``tembrix2-inspect balance`` finds it.

    By direct summation over all pairs (G = 1, no softening), each body's pull is set against
    the centripetal acceleration of its circle about the rotation axis read from the state.

    Parameters
    ----------
    state : State or path-like
        The state, or the path of a state file.
    rings : Rings, path-like, int or None
        Names the rings: a ring table, its path, or the number of rings; None takes the ring
        table QxNcRMEr.dat beside the state file when there is one, and leaves the rings
        unnamed otherwise. Only the number of rings is used.
    tolerance : float
        The bound on every radial residual and on ``|2K/|W| - 1|`` for ``holds``.
    threads : int or None
        Threads to use; None (or 0) uses every usable CPU, and a larger request is clamped to
        them. The result does not depend on it.
    per_ring : bool
        Whether the report has a row for every ring.

    Returns
    -------
    BalanceResult

    Raises
    ------
    MissingFileError
        A path where there is no file (also a FileNotFoundError).
    ValueError
        When a file cannot be read (StateFileError, RingTableError) or the ring count does not
        divide the bodies after the central body.

    Notes
    -----
    The sums run in C++ without the interpreter's lock; Ctrl-C stops them within a second and
    raises KeyboardInterrupt.
    """
    if not isinstance(state, State):
        state = read_state(state)
    rings_name = ""
    if rings is None:
        beside = os.path.join(os.path.dirname(state.path), RING_TABLE)
        rings = beside if os.path.exists(beside) else 0
    if isinstance(rings, (str, os.PathLike)):
        rings = read_rings(rings)
    if isinstance(rings, Rings):
        rings_name, count = rings.path, len(rings)
    else:
        count = int(rings)
        rings_name = "%d rings given" % count if count else ""
    if per_ring and count == 0:
        raise ValueError("per_ring needs the rings: give a ring table or their number")
    data = _native.balance_state(state._native, count, int(threads or 0), float(tolerance), state.path, rings_name,
                                 bool(per_ring))
    return BalanceResult(data, float(tolerance))
