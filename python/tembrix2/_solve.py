"""The solve: the program's phases in this process, with nothing written."""

import os

from . import _native
from ._parameters import ParameterWriteError, Parameters, _requested
from ._units import with_solution_units

# The outcomes of a solve, as tembrix2.run, scan and the sweep name them.
SOLVE_OUTCOMES = ("ok", "negative-mass", "negative-total-mass", "fault", "refused", "read-error")


def _source(parameters):
    """(settings, template) of the native solve for a dict, a Parameters or a path."""
    if isinstance(parameters, Parameters):
        return [], os.fspath(parameters.path)
    if isinstance(parameters, (str, bytes, os.PathLike)):
        path = os.fspath(parameters)
        if not os.path.isfile(path):
            raise FileNotFoundError("no parameter file %s" % path)
        return [], path
    items = parameters.items() if hasattr(parameters, "items") else parameters
    return [(str(name), _requested(name, value)) for name, value in items], None


def _values(values):
    return None if values is None else [float(v) for v in values]


@with_solution_units
class Solution:
    """What a solve of one set-up finds, as a run of the same files would.

    Attributes
    ----------
    outcome : str
        One of ``SOLVE_OUTCOMES``: ``"ok"``, ``"negative-mass"``, ``"negative-total-mass"``,
        ``"fault"``, ``"refused"`` or ``"read-error"``.
    detail : str
        The cause ("" for ``"ok"``): the run's own message for a negative mass, a read error or
        a refused count; the total for a negative total mass (``"-3.1e31 kg"``); the phase and
        the fault for a fault.
    phase : str
        The phase a fault rose in ("" when none did).
    radius, body_mass, correction, xm : numpy.ndarray
        Per circle: the radius (m), the body mass (kg) and the last correction that the ring
        table ``QxNcRMEr.dat`` holds, and the solution (body mass over ``omtot``); empty when
        the solve ended before the ring table.
    iterations : int
        Residuals formed by the refinement.
    history_last : tuple
        ``(number, measure)`` of the last record of the history files a run writes
        (number 0 when it writes none).
    last_change : float
        The refinement's last change measure.
    m0, total_mass : float
        The central mass and the total mass (kg).
    central_share : float
        ``m0 / total_mass``.
    min_body_mass : float
        The lightest body mass of any circle (kg), on circle ``lightest_ring``.
    negative_mass : tuple or None
        ``(body, ring, mass)`` of a negative-mass outcome: the first body of negative mass
        (1 is the central body), its circle (0 for the central body) and its mass in code units.
    lunit, vunit, tunit, densu, runit, gfac : float
        The code units and scales of the run.
    ring_table : bytes
        The ring table ``QxNcRMEr.dat`` that a run of the same files writes, laid out by the
        program's own record writer (empty when the solve ended before the ring masses).
    """

    def __init__(self, data):
        self.outcome = data["outcome"]
        self.detail = data["detail"]
        self.phase = data["phase"]
        self.radius = data["radius"]
        self.body_mass = data["body_mass"]
        self.correction = data["correction"]
        self.xm = data["xm"]
        self.iterations = data["iterations"]
        self.last_change = data["last_change"]
        self.resmean = data["resmean"]
        self.history_last = (data["last_record"], data["last_record_change"])
        self.m0 = data["m0"]
        self.total_mass = data["mtot"]
        self.central_share = data["central_share"]
        self.min_body_mass = data["min_body_mass"]
        self.lightest_ring = data["lightest_ring"]
        self.equilibrium = data["equilibrium_done"]
        self.ring_table = data["ring_table"]
        for name in ("lunit", "vunit", "tunit", "densu", "runit", "gfac"):
            setattr(self, name, data[name])
        self.negative_mass = None
        if self.outcome == "negative-mass":
            self.negative_mass = (data["negative_body"], data["negative_ring"], data["negative_omo"])

    @property
    def ok(self):
        """True when the run of the same files writes its initial state."""
        return self.outcome == "ok"

    def __repr__(self):
        return "<tembrix2.Solution %s%s>" % (self.outcome, ": " + self.detail if self.detail else "")


def solve(parameters, radii=None, phases=None, threads=None):
    """Solves one set-up in this process, as a run of the same files would, writing nothing.

    Parameters
    ----------
    parameters : dict, Parameters or path
        A dict name -> value over the bundled example (as ``write_parameters`` writes it), a
        ``Parameters``, or the path of a parameter file (its radii file and phase file
        ``QxStrfi0.dat`` are read beside it when ``iradf`` or ``iphf`` is 1).
    radii : sequence of float, optional
        The radii file's values (m), used when ``iradf`` is 1.
    phases : sequence of float, optional
        The phase file's offsets (radians), used when ``iphf`` is 1.
    threads : int, optional
        Threads of the interaction matrix; by default the program's own choice (one for a
        small set-up).

    Returns
    -------
    Solution
        The outcome and the values; its ring masses equal, bit for bit, those a run of the
        same files writes in its ring table.

    Raises
    ------
    ParameterWriteError
        A value of the dict that no parameter file can hold.
    FileNotFoundError
        A path that is not a file.
    """
    settings, template = _source(parameters)
    try:
        data = _native.solve(settings, template, _values(radii), _values(phases), int(threads or 0))
    except _native.ParameterWriteError as e:
        raise ParameterWriteError(str(e)) from None
    return Solution(data)
