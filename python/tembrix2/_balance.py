"""The balance of every body of a state, by the C++ code of `tembrix2-inspect balance`."""

import os

from . import _native
from ._check import RING_TABLE
from ._fields import fields_doc, with_native_dir
from ._files import Rings, State, read_rings, read_state


@with_native_dir
class WorstBody:
    """The body whose residual is largest in magnitude.

    Made by :func:`balance`, not by hand.

    Attributes
    ----------
%s
    """

    def __init__(self, native):
        self._native = native

    def __repr__(self):
        return "WorstBody(value=%r, body=%r, ring=%r)" % (self.value, self.body, self.ring)


WorstBody.__doc__ = WorstBody.__doc__ % fields_doc(_native.WorstBody)


@with_native_dir
class BalanceResult:
    """The result of :func:`balance`: every body's residuals and the figures of the whole state.

    All values are in the state's code units (G = 1). The rotation is read from the state: the
    axis through the barycentre along the angular momentum, the rate ``|L| / I``. Every field of
    the C++ result is an attribute under its own name, listed below with its unit; the per-body
    figures and the angular momentum are numpy arrays, the centre and the axis tuples, the
    worst bodies WorstBody. Made by :func:`balance`, not by hand.

    Attributes
    ----------
    holds : bool
        Every radial residual and ``|virial_ratio - 1|`` are within the tolerance.
    tolerance : float
        The tolerance `holds` was judged against.
    report : str
        The text that ``tembrix2-inspect balance`` prints.
%s
    """

    def __init__(self, native, holds, tolerance, report):
        self._native = native
        self.worst_radial = WorstBody(native.worst_radial)
        self.worst_tangential = WorstBody(native.worst_tangential)
        self.per_ring = [(radius, WorstBody(radial), WorstBody(tangential))
                         for radius, radial, tangential in native.per_ring]
        self.holds, self.tolerance, self.report = holds, tolerance, report

    def __repr__(self):
        return "<tembrix2.BalanceResult: %d bodies, worst radial %.2e, 2K/|W| - 1 = %.2e, %s>" % (
            len(self.radial), self.worst_radial.value, self.virial_ratio - 1.0, "holds" if self.holds else "FAILS")


BalanceResult.__doc__ = BalanceResult.__doc__ % fields_doc(_native.BalanceResult)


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
    native, holds, report = _native.balance_state(state._native, count, int(threads or 0), float(tolerance),
                                                  state.path, rings_name, bool(per_ring))
    return BalanceResult(native, holds, float(tolerance), report)
