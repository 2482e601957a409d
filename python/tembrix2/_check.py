"""The diagnostics of `tembrix2-inspect check`, by the same C++ code."""

import os

from . import _native
from ._fields import fields_doc, with_native_dir
from ._files import State, Rings, read_rings, read_state

RING_TABLE = "QxNcRMEr.dat"  # the fixed name of the ring table a run writes


@with_native_dir
class Check:
    """One check of :func:`check` over the whole state.

    Made by :func:`check`, not by hand.

    Attributes
    ----------
    limit : float
        The tolerance it is held to.
%s
    """

    def __init__(self, native, limit):
        self._native = native
        self.limit = limit

    def __repr__(self):
        return "Check(%r, value=%r, where=%r, limit=%r, holds=%r)" % (
            self.name, self.value, self.where, self.limit, self.holds)


Check.__doc__ = Check.__doc__ % fields_doc(_native.CheckLine)


@with_native_dir
class CheckResult:
    """The result of :func:`check`: every check and the rotation read from the state.

    All values are in the state's code units (G = 1). Every field of the C++ result is an
    attribute under its own name, listed below with its unit; ``checks`` is a list of Check, the
    axis a tuple, ``balance`` a list of tuples. ``result["ring plane"]`` is the check of that
    name. Made by :func:`check`, not by hand.

    Attributes
    ----------
    report : str
        The text that ``tembrix2-inspect check`` prints.
%s
    """

    def __init__(self, native, tolerance, report):
        self._native = native
        self.balance = [tuple(row) for row in native.balance]
        self.checks = [Check(line, tolerance) for line in native.checks]
        self.report = report

    def __getitem__(self, name):
        """The check called `name`.

        Parameters
        ----------
        name : str
            Its name, as ``checks`` lists it: "balance", "ring plane", ...

        Returns
        -------
        Check

        Raises
        ------
        KeyError
            When no check has that name.
        """
        for c in self.checks:
            if c.name == name:
                return c
        raise KeyError(name)

    def __repr__(self):
        return "<tembrix2.CheckResult: %s>" % ("all checks hold" if self.holds else "FAILED: " + ", ".join(
            c.name for c in self.checks if not c.holds))


CheckResult.__doc__ = CheckResult.__doc__ % fields_doc(_native.CheckResult)


def check(state, rings=None, tolerance=1e-9, threads=0):
    """Checks a state as ``tembrix2-inspect check`` does.

    Parameters
    ----------
    state : State or path-like
        The state, or the path of a state file.
    rings : Rings, path-like or None
        The ring table, or its path; None takes the ring table QxNcRMEr.dat beside the state
        file.
    tolerance : float
        The relative bound every check is held to.
    threads : int
        Threads to use; 0 uses every core. The result does not depend on it.

    Returns
    -------
    CheckResult

    Raises
    ------
    MissingFileError
        A path where there is no file (also a FileNotFoundError).
    ValueError
        When a file cannot be read (StateFileError, RingTableError) or the state and the ring
        table do not describe the same ring set.
    """
    if not isinstance(state, State):
        state = read_state(state)
    if rings is None:
        rings = os.path.join(os.path.dirname(state.path), RING_TABLE)
    if not isinstance(rings, Rings):
        rings = read_rings(rings)
    native, report = _native.check_state(state._native, rings._native, float(tolerance), int(threads),
                                         state.path, rings.path)
    return CheckResult(native, float(tolerance), report)
