"""The exceptions of the package: file errors of the readers, and the failures of a run.

Every exception the package raises on purpose is a ``tembrix2.Error``; a file that is not
there is a ``MissingFileError``, also a ``FileNotFoundError``, whichever call met it."""

import errno
import os


class Error(Exception):
    """The base of every error the package raises on purpose."""


class MissingFileError(Error, FileNotFoundError):
    """A file that is not there: `file` (also `filename`) is its path.

    Raised by every call that reads a file (``read_state``, ``read_rings``,
    ``read_parameters``, ``solve``, ``scan``, ``check``, ``balance``, ``to_yt``).

    Parameters
    ----------
    file : str
        The path that is not there.
    what : str
        What the file should have been ("state file", "ring table", ...), for the message.
    """

    def __init__(self, file, what="file"):
        super().__init__(errno.ENOENT, "no " + what, file)
        self.file = file
        self.line = None
        self.what = what

    def __str__(self):
        # As the programs say it: the path first, then what could not be done and why.
        return "%s: cannot open the %s: %s" % (self.file, self.what, os.strerror(errno.ENOENT))


class NotAFolderError(Error, NotADirectoryError):
    """A path that is there but is no folder, where a run's folder is asked for.

    Parameters
    ----------
    path : str
        The path, kept as `file`.
    """

    def __init__(self, path):
        super().__init__(errno.ENOTDIR, "%s is not a folder" % path, path)
        self.file = path


class ParameterError(Error, ValueError):
    """Values that no parameter file can hold (an unknown name, a value of the wrong kind or
    one that does not fit its field); the message names the field and why."""


class SequenceError(Error, TypeError):
    """A text (str or bytes) where a sequence of values is asked for: ``radii="12345"`` would
    otherwise be taken as five radii."""


def sequence(values, name):
    """`values` as a list, refusing a text in its place (SequenceError naming `name`).

    Parameters
    ----------
    values : iterable
        The values.
    name : str
        What they are, for the message.

    Returns
    -------
    list
    """
    if isinstance(values, (str, bytes, bytearray)):
        raise SequenceError("%s must be a sequence of values, not the text %r" % (name, values))
    return list(values)


class TotalRequestError(Error, ValueError):
    """A total mass that no ``omtot`` gives: not a positive mass, or a set-up that does not
    end ok whatever ``omtot`` is."""


class ReadError(Error, ValueError):
    """A file that cannot be read as what it should be.

    `file` is the path, `line` the line (1-based; None when the file could not be opened or
    read at all) and the message is the C++ reader's: the file, the line, what was expected and
    what was found.

    Parameters
    ----------
    message : str
        The reader's message.
    file : str
        The path of the file.
    line : int or None
        The line it failed on, 1-based; None when the file could not be read at all.
    """

    def __init__(self, message, file, line=None):
        super().__init__(message)
        self.file = file
        self.line = line


class StateFileError(ReadError):
    """An initial-state file that cannot be read.

    Parameters
    ----------
    message, file, line
        As ReadError.
    """


class RingTableError(ReadError):
    """A ring table that cannot be read.

    Parameters
    ----------
    message, file, line
        As ReadError.
    """


class ParameterFileError(ReadError):
    """A parameter file that cannot be read at all (missing, not a file).

    Parameters
    ----------
    message, file, line
        As ReadError.
    """


class RunError(Error):
    """A run of tembrix2 that did not end with every file written.

    `run` is the Run (exit status, console and error text, files written), `outcome` its
    outcome and `diagnostic` the program's own message.

    Parameters
    ----------
    run : Run
        The run that failed.
    """

    def __init__(self, run):
        self.run = run
        self.outcome = run.outcome
        self.diagnostic = run.diagnostic
        super().__init__("tembrix2 in %s: %s (exit status %d): %s"
                         % (run.directory, run.outcome, run.status, run.diagnostic))


class NegativeMassError(RunError):
    """A body mass came out negative: `body` is its number in the state's order (1 is the
    central body), `ring` its ring (None when the parameter file no longer says how many
    bodies a ring has) and `mass` its mass in code units (a share of the total mass).

    Parameters
    ----------
    run : Run
        The run that failed.
    body, ring : int or None
        The body and its ring, as above.
    mass : float
        Its mass, as above.
    """

    def __init__(self, run, body, ring, mass):
        self.body = body
        self.ring = ring
        self.mass = mass
        super().__init__(run)


class ParameterReadError(RunError):
    """The program could not read its parameter file: `record` is the error record it wrote,
    with every value read up to the failing line.

    Parameters
    ----------
    run : Run
        The run that failed.
    record : str
        The error record.
    """

    def __init__(self, run, record):
        self.record = record
        super().__init__(run)
