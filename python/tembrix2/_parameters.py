"""The parameter file Tembrix2.dat, read and written by the program's own field table,
reader and writer (those of tembrix2-params)."""

import numbers
import os
import types

from . import _native
from ._display import parameters_html, shows_as
from ._errors import MissingFileError, ParameterError, ParameterFileError


class Field:
    """One field of a parameter file: its line (1..17), name, raw (the value columns as they
    stand), value (as the program reads it: int, float or the 12-character name; None when the
    program does not read it), unit ("1" dimensionless, "" none) and meaning.

    Made by :func:`read_parameters`; the attributes are the parameters.
    """

    def __init__(self, line, name, raw, value, unit, meaning):
        self.line, self.name, self.raw, self.value, self.unit, self.meaning = line, name, raw, value, unit, meaning

    def __repr__(self):
        return "Field(%d, %r, value=%r)" % (self.line, self.name, self.value)


class Finding:
    """One finding of tembrix2-params show: its line (0: the file as a whole), the field's
    name, its severity ("error", "warning" or "note") and its message.

    Made by :func:`read_parameters`; the attributes are the parameters.
    """

    def __init__(self, line, name, severity, message):
        self.line, self.name, self.severity, self.message = line, name, severity, message

    def __repr__(self):
        return "Finding(%d, %r, %r, %r)" % (self.line, self.name, self.severity, self.message)


@shows_as(parameters_html)
class Parameters:
    """A parameter file as the program reads it. Indexing by name gives the value:
    ``parameters["nbc"]``. Made by :func:`read_parameters`.

    A Parameters is the file as it was when read: ``solve`` and ``scan`` given one solve its
    ``text``, whatever the file holds since (the radii file and ``QxStrfi0.dat`` are still read
    beside ``path`` when the solve comes to them). To solve other values, scan over it, or
    write a new file with ``write_parameters``.

    Parameters
    ----------
    path : str
        The file read.
    data : dict
        What the native reader reports on it: ``fields``, ``findings``, ``exit_status`` and
        ``text`` (``read_parameters`` makes Parameters; there is no need to make one).

    Attributes
    ----------
    path : str
        The file read.
    text : bytes
        Its first 17 records as read (each ended by a line feed; the program reads no more).
    values : mapping
        Name -> value of the 17 fields in record order (None: not read); read-only.
    fields : list of Field
        The 17 fields.
    findings : list of Finding
        The findings: errors first, then warnings, then notes.
    exit_status : int
        ``tembrix2-params show``'s: 2 with an error (the run would end with a read error), 1
        with warnings only, else 0.
    ok : bool
        No error: the program reads every field.
    """

    def __init__(self, path, data):
        self.path = path
        self.text = data["text"]
        self.fields = [Field(*f) for f in data["fields"]]
        self.values = types.MappingProxyType({f.name: f.value for f in self.fields})
        self.findings = [Finding(line, name, severity.name, message)
                         for line, name, severity, message in data["findings"]]
        self.exit_status = data["exit_status"]

    @property
    def ok(self):
        """No error: the program reads every field."""
        return self.exit_status != 2

    @property
    def errors(self):
        """The findings of severity "error", a list of Finding."""
        return [f for f in self.findings if f.severity == "error"]

    @property
    def warnings(self):
        """The findings of severity "warning", a list of Finding."""
        return [f for f in self.findings if f.severity == "warning"]

    def __getitem__(self, name):
        return self.values[name]

    def __repr__(self):
        return "<tembrix2.Parameters %s: %d errors, %d warnings>" % (
            self.path, len(self.errors), len(self.warnings))


def read_parameters(path):
    """Reads a parameter file as the program does.

    Parameters
    ----------
    path : path-like
        The parameter file.

    Returns
    -------
    Parameters
        Every value and the findings of ``tembrix2-params show``; a file the program would
        refuse reads with its errors in the findings.

    Raises
    ------
    MissingFileError
        A FileNotFoundError, when there is no file.
    ParameterFileError
        A ValueError, when it cannot be opened or read.
    """
    path = os.fspath(path)
    if not os.path.lexists(path):
        raise MissingFileError(path, "parameter file")
    try:
        return Parameters(path, _native.read_parameters(path))
    except _native.ParameterFileError as e:
        raise ParameterFileError(str(e), path) from None


class ParameterWriteError(ParameterError):
    """Values that cannot be written as asked; the message names the field and why."""


def _requested(name, value):
    """A value as the writer takes it: int, float or str (numpy numbers too; bool is refused)."""
    if isinstance(value, bool) or not isinstance(value, (numbers.Integral, numbers.Real, str)):
        raise ParameterWriteError("%s: %r is not an integer, a real or a text" % (name, value))
    if isinstance(value, numbers.Integral):
        return int(value)
    if isinstance(value, numbers.Real):
        return float(value)
    return value


def write_parameters(path, values, template=None, round=False):
    """Writes the parameter file `path` as ``tembrix2-params write`` does.

    The file is written through a temporary file and a rename: complete, or as it was.

    Parameters
    ----------
    path : path-like
        The file to write.
    values : dict or iterable of pairs
        Name -> value: an int, a float, or a str (a name, or the text of a number parsed by
        the field's kind); the other fields come from `template`.
    template : path-like, optional
        A parameter file whose other lines are kept; without one, the bundled example's.
    round : bool
        True: a real that no text of its field's width holds exactly is replaced by the
        nearest that fits; False: refused.

    Returns
    -------
    list of str
        The messages of the values rounded (empty unless `round` rounded some).

    Raises
    ------
    ParameterWriteError
        A ValueError naming the field and why a value cannot be written.
    """
    items = values.items() if hasattr(values, "items") else values
    settings = [(str(name), _requested(name, value)) for name, value in items]
    try:
        return list(_native.write_parameters(os.fspath(path), settings,
                                             None if template is None else os.fspath(template), bool(round)))
    except _native.ParameterWriteError as e:
        raise ParameterWriteError(str(e)) from None
