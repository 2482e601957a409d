"""The diagnostics of `tembrix2-inspect check`, by the same C++ code."""

import os

from . import _native
from ._files import State, Rings, read_rings, read_state

RING_TABLE = "QxNcRMEr.dat"  # the fixed name of the ring table a run writes


class Check:
    """One check: its name, its worst relative deviation (value), where that is ("ring 3",
    "body 121", or "" for a total), the tolerance it is held to (limit) and whether it holds."""

    def __init__(self, name, value, where, limit, holds):
        self.name, self.value, self.where, self.limit, self.holds = name, value, where, limit, holds

    def __repr__(self):
        return "Check(%r, value=%r, where=%r, limit=%r, holds=%r)" % (
            self.name, self.value, self.where, self.limit, self.holds)


class CheckResult:
    """The result of check(): checks (a list of Check, in the report's order), holds (all of
    them do), rate and axis of the rotation, balance (per ring: radius, body mass, relative
    residual, in code units), rings, bodies_per_ring, and report (the text that
    tembrix2-inspect check prints)."""

    def __init__(self, data, tolerance):
        self.rings = data["rings"]
        self.bodies_per_ring = data["bodies_per_ring"]
        self.axis = tuple(data["axis"])
        self.rate = data["rate"]
        self.balance = [tuple(row) for row in data["balance"]]
        self.checks = [Check(name, value, where, tolerance, holds)
                       for name, value, where, holds in data["checks"]]
        self.holds = data["holds"]
        self.report = data["report"]

    def __getitem__(self, name):
        """The check called `name` ("balance", "ring plane", ...)."""
        for c in self.checks:
            if c.name == name:
                return c
        raise KeyError(name)

    def __repr__(self):
        return "<tembrix2.CheckResult: %s>" % ("all checks hold" if self.holds else "FAILED: " + ", ".join(
            c.name for c in self.checks if not c.holds))


def check(state, rings=None, tolerance=1e-9, threads=0):
    """Checks a state as `tembrix2-inspect check` does and returns a CheckResult.

    `state` is a State or the path of a state file; `rings` a Rings, a path, or None for the
    ring table QxNcRMEr.dat beside the state file. `threads` 0 uses every core. ValueError when
    the two do not describe the same ring set or a file cannot be read."""
    if not isinstance(state, State):
        state = read_state(state)
    if rings is None:
        rings = os.path.join(os.path.dirname(state.path), RING_TABLE)
    if not isinstance(rings, Rings):
        rings = read_rings(rings)
    data = _native.check_state(state._native, rings._native, float(tolerance), int(threads),
                               state.path, rings.path)
    return CheckResult(data, float(tolerance))
