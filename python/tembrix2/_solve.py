"""The solve: the program's phases in this process, with nothing written."""

import os

from . import _native
from ._display import solution_html, shows_as
from ._native import OUTCOMES
from ._fields import fields_doc, with_native_dir
from ._errors import MissingFileError, ParameterError, TotalRequestError, sequence
from ._parameters import Parameters, _requested
from ._units import with_solution_units

# The outcomes of a solve: the names tembrix2.run, scan and the sweep give, from the C++ list.
SOLVE_OUTCOMES = OUTCOMES


def _source(parameters):
    """(settings, template file, template text) of the native solve for a dict, a Parameters
    (its text as read, its path for the folder and the name) or a path."""
    if isinstance(parameters, Parameters):
        return [], os.fspath(parameters.path), parameters.text
    if isinstance(parameters, (str, bytes, os.PathLike)):
        path = os.fspath(parameters)
        if not os.path.lexists(path):
            raise MissingFileError(path, "parameter file")
        return [], path, None
    items = parameters.items() if hasattr(parameters, "items") else parameters
    return [(str(name), _requested(name, value)) for name, value in items], None, None


def _values(values, name):
    """The values of a radii or phase file given in its place, as floats; a text is refused."""
    return None if values is None else [float(v) for v in sequence(values, name)]


@with_solution_units
@shows_as(solution_html)
@with_native_dir
class Solution:
    """What a solve of one set-up finds, as a run of the same files would.

    Every field of the C++ result is an attribute under its own name (listed below, with
    units); the per-circle values are numpy arrays. These names are the primary ones: a scan's
    columns carry them too (``outcome``, ``mtot``, ``last_record``, ...). Besides them, these
    conveniences, each made of the fields named:

    ok : bool
        True when the run of the same files writes its initial state.
    total_mass : float
        ``mtot`` (kg).
    history_last : tuple
        ``(last_record, last_record_change)``.
    equilibrium : bool
        ``equilibrium_done``.
    negative_mass : tuple or None
        ``(negative_body, negative_ring, negative_omo)`` of a negative-mass outcome.
    total_request : TotalRequest or None
        With ``solve(..., total=M)``: the ``omtot`` that gives M and what it gives.

    Parameters
    ----------
    native : tembrix2._native.Solution
        The C++ result it shows (``solve`` makes Solutions; there is no need to make one).

    Attributes
    ----------
%s
    """

    def __init__(self, native):
        self._native = native
        self.total_request = None

    @property
    def ok(self):
        """True when the run of the same files writes its initial state."""
        return self.outcome == "ok"

    @property
    def total_mass(self):
        """The total mass (kg), ``mtot``."""
        return self._native.mtot

    @property
    def history_last(self):
        """``(number, measure)`` of the last record of the history files a run writes."""
        return (self._native.last_record, self._native.last_record_change)

    @property
    def equilibrium(self):
        """True when the ring masses were formed without a fault."""
        return self._native.equilibrium_done

    @property
    def negative_mass(self):
        """``(body, ring, mass)`` of a negative-mass outcome, else None."""
        if self.outcome != "negative-mass":
            return None
        return (self._native.negative_body, self._native.negative_ring, self._native.negative_omo)

    def __repr__(self):
        return "<tembrix2.Solution %s%s>" % (self.outcome, ": " + self.detail if self.detail else "")


Solution.__doc__ = Solution.__doc__ % fields_doc(_native.Solution)


def solve(parameters, radii=None, phases=None, threads=None, total=None):
    """Solve one set-up in this process, as a run of the same files would, writing nothing.

    Parameters
    ----------
    parameters : dict, Parameters or path
        A dict name -> value over the bundled example (as ``write_parameters`` writes it), a
        ``Parameters`` (the file as it was read: its ``text``, not the file as it is now), or
        the path of a parameter file. The radii file and phase file ``QxStrfi0.dat`` are read
        beside the file (or the Parameters' ``path``) when ``iradf`` or ``iphf`` is 1.
    radii : sequence of float, optional
        The radii file's values (m), used when ``iradf`` is 1.
    phases : sequence of float, optional
        The phase file's offsets (radians), used when ``iphf`` is 1.
    threads : int, optional
        Threads of the interaction matrix, the elimination and the placement of the bodies; by
        default the program's own choice (one for a small set-up). A larger number than the
        process's CPUs is clamped to them.
    total : float, optional
        A total mass (kg) to reach: the set-up is solved, its ``omtot`` scaled to give that
        total (the ring masses grow with it in proportion), rounded to the nearest value the
        ``omtot`` field holds, and solved again with it, as ``tembrix2-params show --total``.

    Returns
    -------
    Solution
        The outcome and the values; its ring masses equal, bit for bit, those a run of the
        same files writes in its ring table. With ``total``, the solve with the ``omtot`` that
        gives it, and ``total_request`` says which ``omtot`` that is (``omtot``,
        ``omtot_text``, ``total`` in kg, ``relative_difference`` from the total asked for,
        ``central_mass``, ``central_share``, ``text``).

    Raises
    ------
    ParameterError
        A name or value of the dict that no parameter file can hold.
    MissingFileError
        A path where there is no file (also a FileNotFoundError).
    TotalRequestError
        With ``total``: not a positive mass, or a set-up that does not end ok (no ``omtot``
        changes its outcome).
    KeyboardInterrupt
        Ctrl-C during the solve, within a second; its threads are stopped.
    MemoryError
        The set-up needs more memory than the process may have.
    """
    settings, template, text = _source(parameters)
    radii, phases = _values(radii, "radii"), _values(phases, "phases")
    try:
        if total is not None:
            request = _native.solve_total(settings, template, text, radii, phases, float(total))
            solution = Solution(request.solution)
            solution.total_request = request
            return solution
        data = _native.solve(settings, template, text, radii, phases, int(threads or 0))
    except _native.ParameterWriteError as e:
        raise ParameterError(str(e)) from None
    except _native.TotalRequestError as e:
        raise TotalRequestError(str(e)) from None
    return Solution(data)
