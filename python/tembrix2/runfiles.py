"""The files of a run folder as the program names and writes them: its fixed file names, the
trimming of a 12-character name field, the convergence-history files and the initial-state
file's name. The one home of these facts for the package, the sweep and the plot.

    PARAMETER_FILE, REPORT_FILE, RING_TABLE, PHASE_INPUT, PHASE_OUTPUT   the fixed names
    trim_name(field) -> str                  a name field as the program opens it
    history_name(n) -> str                   the name of history file n
    is_program_name(name) -> bool            a fixed name or a history file's name
    read_history(directory) -> History       the refinement's convergence history
    state_file_name(directory) -> str        the initial-state file named by the parameter file
"""

import os
import re

import numpy as np

from ._errors import ReadError

# The files of fixed name. The program reads the parameter file and, when asked to, the
# phases of the rings; it writes its report of what it read, the ring table and the phases.
PARAMETER_FILE = "Tembrix2.dat"
REPORT_FILE = "ErTembri.dat"
RING_TABLE = "QxNcRMEr.dat"
PHASE_INPUT = "QxStrfi0.dat"   # read when the parameter iphf is 1
PHASE_OUTPUT = "QxStrfi1.dat"
READ_NAMES = (PARAMETER_FILE, PHASE_INPUT)
WRITTEN_NAMES = (REPORT_FILE, PHASE_OUTPUT, RING_TABLE)
FIXED_NAMES = READ_NAMES + WRITTEN_NAMES

NAME_WIDTH = 12        # characters of a file-name field of the parameter file
STATE_NAME_LINE = 16   # the parameter record that names the initial-state file

# The history files hold the change measures in chunks: every file but the last of a run
# holds HISTORY_CHUNK records. File n is named n right-aligned in 3 characters, then "i",
# trimmed; from file 1000 on the number does not fit and every file is "***i".
HISTORY_CHUNK = 3000
HISTORY_NUMBERED = 999
HISTORY_OVERFLOW = "***i"
_HISTORY_NAME = re.compile(r"[1-9][0-9]{0,2}i")

# A real of a history file: digits with an optional point and an optional exponent that may
# use the letter D. Nothing else is a number here (no nan, no inf, no hexadecimal).
_NUMBER = r"[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[EeDd][+-]?\d+)?"
_NUMBER_TOKEN = re.compile(_NUMBER)
# A whole line of such numbers, separated by blanks or tabs (the line ends already removed).
_NUMBERS_LINE = re.compile(r"[ \t]*(?:%s(?:[ \t]+%s)*[ \t]*)?" % (_NUMBER, _NUMBER))
_INFINITY = float("inf")


class RunFileError(ReadError):
    """A file of a run folder that cannot be used: a history file that is not one, a
    parameter file that names no initial-state file.

    Parameters
    ----------
    message, file, line
        As ReadError.
    """


def trim_name(field):
    """The file name a name field stands for, as the program opens it.

    Parameters
    ----------
    field : str
        The name field as the parameter file holds it.

    Returns
    -------
    str
        The field up to its first code 0, without the blanks before and after (blanks only: a
        tab or a CR stays part of the name). "" for a blank field, which the program takes from
        its command line or the console instead.
    """
    return field.split("\0", 1)[0].strip(" ")


def history_name(number):
    """The name of a history file: "1i" ... "999i", then "***i".

    Parameters
    ----------
    number : int
        The file's number, 1, 2, ...

    Returns
    -------
    str

    Raises
    ------
    ValueError
        For a number below 1.
    """
    if number < 1:
        raise ValueError("history files are numbered from 1, not %d" % number)
    return "%di" % number if number <= HISTORY_NUMBERED else HISTORY_OVERFLOW


def is_history_name(name):
    """Whether the program gives a history file this name.

    Parameters
    ----------
    name : str
        A file name.

    Returns
    -------
    bool
    """
    return name == HISTORY_OVERFLOW or _HISTORY_NAME.fullmatch(name) is not None


def is_program_name(name):
    """Whether the program itself reads or writes a file of this name.

    A fixed name or a history file's, which no input or initial-state file of the user's may take.

    Parameters
    ----------
    name : str
        A file name.

    Returns
    -------
    bool
    """
    return name in FIXED_NAMES or is_history_name(name)


def _text_lines(path):
    """The lines of a file of numbers as text without their line ends, numbered from 1; a
    byte outside ASCII is a RunFileError."""
    try:
        with open(path, "rb") as f:
            for number, raw in enumerate(f, start=1):
                try:
                    yield number, raw.rstrip(b"\r\n").decode("ascii")
                except UnicodeDecodeError:
                    raise RunFileError("%s, line %d: a byte that is not plain text" % (path, number),
                                       path, number) from None
    except OSError as e:
        raise RunFileError("%s: cannot be read (%s)" % (path, e.strerror or e), path) from None


def numbers_of_line(path, number, line):
    """The numbers of one line of a file of numbers.

    Parameters
    ----------
    path : str
        The file, for the message.
    number : int
        The line's number, 1-based, for the message.
    line : str
        The line without its line end.

    Returns
    -------
    list of float

    Raises
    ------
    RunFileError
        Naming the file, the line and the first text that is no number.
    """
    if _NUMBERS_LINE.fullmatch(line) is None:
        bad = next((t for t in line.split() if _NUMBER_TOKEN.fullmatch(t) is None), line.strip())
        raise RunFileError("%s, line %d: expected numbers separated by blanks, found %r"
                           % (path, number, bad[:40]), path, number)
    if "D" in line or "d" in line:
        line = line.replace("D", "E").replace("d", "e")
    values = [float(t) for t in line.split()]
    if _INFINITY in values or -_INFINITY in values:
        raise RunFileError("%s, line %d: a number out of the range of a double" % (path, number),
                           path, number)
    return values


class History:
    """The refinement's convergence history of a run.

    Made by :func:`read_history`; the attributes are the parameters.

    Parameters
    ----------
    iterations : numpy.ndarray
        float64, 1, 2, ...: the iterations.
    changes : numpy.ndarray
        float64: the mean relative change of each.
    files : int
        The number of history files they came from.
    """

    def __init__(self, iterations, changes, files):
        self.iterations = iterations
        self.changes = changes
        self.files = files

    def __len__(self):
        return self.iterations.shape[0]

    def last(self):
        """The last iteration and its change.

        Returns
        -------
        tuple or None
            (iterations, last change) of a run that made any, else None.
        """
        if len(self) == 0:
            return None
        return int(self.iterations[-1]), float(self.changes[-1])


def read_history(directory):
    """The convergence history of a run, from its files 1i, 2i, ...

    Every file but the last of a run holds HISTORY_CHUNK records, so the history ends at the
    first shorter file (a later one is left over from an earlier run) or the first missing
    number. Numbered files only: the "***i" of a run of more than 999 files is rewritten by
    each of them, so it ends the history read.

    Parameters
    ----------
    directory : path-like
        The run's folder.

    Returns
    -------
    History

    Raises
    ------
    RunFileError
        A record that is not the next iteration's number and its change, naming the file and
        the line.
    """
    iterations, changes = [], []
    count = 0
    for file_number in range(1, HISTORY_NUMBERED + 1):
        path = os.path.join(directory, history_name(file_number))
        if not os.path.exists(path):
            break
        count = file_number
        records = 0
        for number, line in _text_lines(path):
            values = numbers_of_line(path, number, line)
            if not values:
                continue
            want = (file_number - 1) * HISTORY_CHUNK + records + 1
            if len(values) != 2 or values[0] != want:
                raise RunFileError("%s, line %d: expected the iteration number %d and a change"
                                   % (path, number, want), path, number)
            iterations.append(values[0])
            changes.append(values[1])
            records += 1
        if records != HISTORY_CHUNK:
            break
    return History(np.array(iterations, dtype=np.float64), np.array(changes, dtype=np.float64), count)


def state_file_name(directory):
    """The initial-state file name that the parameter file of a run folder gives.

    Parameters
    ----------
    directory : path-like
        The run's folder.

    Returns
    -------
    str
        Line 16 of its parameter file, trimmed as the program does.

    Raises
    ------
    RunFileError
        A ReadError, when the program could not read that name, or when it is blank, so that
        the program took it from its command line or the console.
    ParameterFileError
        When there is no parameter file to read.
    """
    from ._parameters import read_parameters  # the native module, loaded on first use only
    path = os.path.join(directory, PARAMETER_FILE)
    try:
        parameters = read_parameters(path)
    except UnicodeDecodeError as e:
        raise RunFileError("%s: %s" % (path, e), path) from None
    value = parameters["fstate"]
    if value is None:
        first = parameters.errors[0].message.split("\n")[0] if parameters.errors else "not read"
        raise RunFileError("%s, line %d: tembrix2 does not read the initial-state file name: %s"
                           % (path, STATE_NAME_LINE, first), path, STATE_NAME_LINE)
    name = trim_name(value)
    if not name:
        raise RunFileError("%s, line %d: the initial-state file name is blank, so tembrix2 took it "
                           "from its command line or the console; give it with --state NAME"
                           % (path, STATE_NAME_LINE), path, STATE_NAME_LINE)
    return name


def written_state_name(names):
    """The initial-state file among the names of the files a run wrote.

    Parameters
    ----------
    names : iterable of str
        The names of the files written.

    Returns
    -------
    str or None
        The one that is no name of the program's own, whatever its name came from (the
        parameter file, the command line or the console); None when there is none.
    """
    others = sorted(n for n in names if not is_program_name(n))
    return others[0] if others else None
