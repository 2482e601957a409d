"""Runs of the tembrix2 program, each in a process of its own."""

import functools
import os
import re
import shutil
import subprocess

from . import _location, _native
from ._errors import MissingFileError, NegativeMassError, NotAFolderError, ParameterReadError, RunError
from ._files import read_rings, read_state
from ._native import OUTCOMES
from .runfiles import PARAMETER_FILE, RING_TABLE, written_state_name


def find_program(program=None):
    """The tembrix2 binary to run.

    Parameters
    ----------
    program : path-like or None
        The binary; None looks for it.

    Returns
    -------
    str
        `program` when given, else the environment variable TEMBRIX2, else the one this copy
        of the package was built or installed with, else tembrix2 on PATH.

    Raises
    ------
    FileNotFoundError
        When there is none.
    """
    if program is not None:
        return os.fspath(program)
    if os.environ.get("TEMBRIX2"):
        return os.environ["TEMBRIX2"]
    recorded = _recorded_program()
    if recorded is not None and os.path.isfile(recorded) and os.access(recorded, os.X_OK):
        return recorded
    found = shutil.which("tembrix2")
    if found is None:
        raise FileNotFoundError("no tembrix2 program: not at %s nor on PATH; name it with "
                                "program= or the environment variable TEMBRIX2" % recorded)
    return found


@functools.lru_cache(maxsize=None)
def _recorded_program():
    """The program this copy of the package came with. _location.PROGRAM names it, absolute
    (a build tree) or relative to the package's folder (`cmake --install`); None there means
    pip installed the package, and the program is the one its installation record lists
    (in the environment's scripts folder, bin/). None when there is none."""
    here = os.path.dirname(os.path.abspath(_location.__file__))
    if _location.PROGRAM is not None:
        return os.path.normpath(os.path.join(here, _location.PROGRAM))
    import importlib.metadata
    # The record of the installation in this package's own folder, not of another copy.
    records = list(importlib.metadata.distributions(name="tembrix2", path=[os.path.dirname(here)]))
    if not records:
        return None
    installed = records[0]
    for name in installed.files or ():
        if name.name == "tembrix2" and name.parent.name == "bin":
            return os.path.normpath(installed.locate_file(name))
    return None


def console_text(raw):
    """The console output as one text with its line ends removed, so that a record wrapped
    over several lines reads in one piece."""
    return re.sub(r"\r?\n", "", raw.decode("latin-1"))


def _snapshot(directory):
    """What identifies each regular file of a directory as it stands (to tell files written)."""
    seen = {}
    with os.scandir(directory) as entries:
        for entry in entries:
            if entry.is_file(follow_symlinks=False):
                st = entry.stat(follow_symlinks=False)
                seen[entry.name] = (st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns)
    return seen


class Run:
    """A finished run of tembrix2. Made by :func:`run`.

    Attributes
    ----------
    directory : str
        The directory it ran in.
    command : list of str
        The command line (the program and its arguments).
    status : int
        Its exit status (negative: the number of the signal that ended it).
    stdout_bytes, stderr_bytes : bytes
        Its console output and standard error as they came.
    console, errors : str
        The same as text.
    outcome : str
        One of ``OUTCOMES`` (the C++ list the solve, the scan and the sweep name outcomes
        from), named by the program's own code from the exit status, the console, standard
        error and the files left.
    negative_mass : tuple or None
        ``(body, ring, mass)`` of a negative-mass outcome (ring None for the central body).
    detail : str
        The outcome's detail on one line, as a solve of the same files gives it (a fault's
        names the flag, not the phase; ``""`` for ``"ok"``).
    diagnostic : str
        The program's message for any outcome but ``"ok"`` (``""`` for ``"ok"``).
    files : list of str
        The paths of the files the run wrote, in name order.
    state_path : str or None
        The initial-state file written (None when none was).
    rings_path : str or None
        The ring table (None when none was written).
    state, rings : State, Rings
        The state and the ring table, read on first use.
    """

    def __init__(self, directory, command, done, files):
        self.directory = directory
        self.command = command
        self.status = done.returncode
        self.stdout_bytes = done.stdout
        self.stderr_bytes = done.stderr
        self.console = done.stdout.decode("latin-1")
        self.errors = done.stderr.decode("latin-1")
        self.files = files
        self._state = None
        self._rings = None
        names = {os.path.basename(f) for f in files}
        self.rings_path = os.path.join(directory, RING_TABLE) if RING_TABLE in names else None
        self.state_path = None
        if self.status == 0:
            state_name = written_state_name(names)
            if state_name is not None:
                self.state_path = os.path.join(directory, state_name)
        self._classify()

    def _classify(self):
        # The program's own code names the outcome from what the run showed and left; the
        # detail on one line, as the solve of the same files gives it.
        found = _native.run_outcome(self.status, self.stdout_bytes, self.stderr_bytes, self.directory)
        self.outcome = found.outcome
        self.detail = found.detail
        self.negative_mass = None  # (body, ring, mass) of a negative-mass outcome
        self.record = None         # the error record of a read-error outcome of the parameter file
        self.diagnostic = ""
        if self.outcome == "ok":
            return
        if self.outcome == "negative-mass":
            self.negative_mass = (found.negative_body, found.negative_ring or None, found.negative_omo)
            self.diagnostic = found.detail
        elif self.outcome == "read-error" and found.read_error_line:
            # The record as the console shows it, over several lines.
            shown = self.console[self.console.index(found.detail.split(" ", 1)[0]):]
            self.record = shown.replace("\r\n", "\n").rstrip("\n")
            self.diagnostic = self.record
        elif self.outcome in ("read-error", "refused"):
            self.diagnostic = self.errors.strip()
        else:
            text = self.errors.replace("\r\n", "\n").strip() or console_text(self.stdout_bytes).strip()
            if self.status < 0:
                text = (text + "\n" if text else "") + "ended by signal %d" % -self.status
            self.diagnostic = text or "exit status %d without a message" % self.status

    def __repr__(self):
        return "<tembrix2.Run %s: %s>" % (self.directory, self.outcome)

    def error(self):
        """The error that this run's outcome stands for.

        Returns
        -------
        RunError or None
            NegativeMassError, ParameterReadError or RunError; None when the outcome is "ok".
        """
        if self.outcome == "ok":
            return None
        if self.outcome == "negative-mass":
            return NegativeMassError(self, *self.negative_mass)
        if self.outcome == "read-error" and self.record is not None:
            return ParameterReadError(self, self.record)
        return RunError(self)

    def check(self):
        """Raises the run's RunError unless its outcome is "ok".

        Returns
        -------
        Run
            This run, when its outcome is "ok".

        Raises
        ------
        RunError
            The run's error (see :meth:`error`) for any other outcome.
        """
        error = self.error()
        if error is not None:
            raise error
        return self

    @property
    def state(self):
        """The initial state written (a State), read on first use; the run's RunError when it
        wrote none."""
        if self._state is None:
            if self.state_path is None:
                raise self.error() or RunError(self)
            self._state = read_state(self.state_path)
        return self._state

    @property
    def rings(self):
        """The ring table written (Rings), read on first use; the run's RunError when it wrote
        none."""
        if self._rings is None:
            if self.rings_path is None:
                raise self.error() or RunError(self)
            self._rings = read_rings(self.rings_path)
        return self._rings


def run(directory, parameters=None, args=(), stdin=None, check=False, template=None, round=False,
        program=None, timeout=None):
    """Runs tembrix2 in `directory` and returns its Run.

    The program runs in a process of its own: a fault ends that process, never this one, and
    the files are byte for byte those of the program run from a shell in the directory.

    Parameters
    ----------
    directory : path-like
        The folder to run in.
    parameters : None, dict, str or bytes
        None: the folder's Tembrix2.dat is used as it stands; a dict of values by name:
        written first by `write_parameters` (with `template` for the values not given, and
        `round` as there); a str or bytes: written first as the whole parameter file.
    args : sequence of str
        The command-line arguments (names for blank file names of the parameter file).
    stdin : str, bytes or None
        What the program reads from the console; None: nothing, so a name it asks for ends
        the run with a fault instead of waiting.
    check : bool
        True: raise the run's `RunError` (`NegativeMassError`, `ParameterReadError`, or
        `RunError` itself) unless the outcome is ``"ok"``.
    template, round
        As for `write_parameters`, when `parameters` is a dict.
    program : path-like, optional
        The tembrix2 binary (default: see `find_program`).
    timeout : float, optional
        Seconds before the run is killed (``subprocess.TimeoutExpired``).

    Returns
    -------
    Run
        The finished run.
    """
    directory = os.path.abspath(os.fspath(directory))
    if not os.path.lexists(directory):
        raise MissingFileError(directory, "folder")
    if not os.path.isdir(directory):
        raise NotAFolderError(directory)
    if parameters is not None:
        target = os.path.join(directory, PARAMETER_FILE)
        if isinstance(parameters, (str, bytes)):
            with open(target, "wb") as f:
                f.write(parameters.encode("latin-1") if isinstance(parameters, str) else parameters)
        else:
            from ._parameters import write_parameters
            write_parameters(target, parameters, template=template, round=round)
    command = [find_program(program), *map(os.fspath, args)]
    before = _snapshot(directory)
    feed = stdin.encode("latin-1") if isinstance(stdin, str) else stdin
    done = subprocess.run(command, cwd=directory, input=feed,
                          stdin=subprocess.DEVNULL if feed is None else None,
                          capture_output=True, timeout=timeout)
    after = _snapshot(directory)
    files = [os.path.join(directory, name) for name in sorted(after) if before.get(name) != after[name]]
    result = Run(directory, command, done, files)
    if check:
        result.check()
    return result
