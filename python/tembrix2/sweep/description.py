"""The sweep description: a TOML file naming a base parameter file and the axes to vary.

Every error names the key and the line it is on (the description's, or the base file's
for a value the base gives), so a user can go straight to it."""

import difflib
import math
import os
import re
import tomllib

from .. import read_parameters
from ..runfiles import PARAMETER_FILE, is_program_name, trim_name
from .common import SweepError

INT32 = (-2**31, 2**31 - 1)  # the program reads integers into 32 bits
COUNTS = ("ncirc", "nbc")    # the program refuses a count outside 1..COUNT_MAX
COUNT_MAX = 1000
# The most cases a description may make unless --max-cases raises it. Each case of a planned
# sweep is a folder of its own with its files and its outcome: 10^5 folders take seconds to
# plan and list and a few hundred MB, while 10^6 and more swamp the file system (and the
# memory of the plan) before one case runs; a description that large is most often a slip
# of one axis' steps.
MAX_CASES = 100_000


def key_lines(text):
    """Maps (table, key) to the line number (1-based) where the key is set, for the
    top-level keys and the keys of one level of tables ([axes] or axes.name = ...).

    Parameters
    ----------
    text : str
        The description's TOML text.

    Returns
    -------
    dict
        (table, key) -> line; table "" for a top-level key.
    """
    lines = {}
    table = ""
    for number, line in enumerate(text.splitlines(), start=1):
        s = line.strip()
        header = re.match(r"^\[\s*([^\]]+?)\s*\]", s)
        if header and not s.startswith("[["):
            table = header.group(1).strip().strip('"')
            lines.setdefault((table, ""), number)
            continue
        m = re.match(r'^("[^"]*"|\'[^\']*\'|[A-Za-z0-9_.-]+)\s*=', s)
        if not m:
            continue
        key = m.group(1)
        parts = [p.strip('"\'') for p in (key.split(".") if key[0] not in "\"'" else [key])]
        full = ([table] if table else []) + parts
        lines.setdefault((".".join(full[:-1]), full[-1]), number)
    return lines


def parameter_values(path):
    """The 17 values of a parameter file by name, as the program reads them.

    Parameters
    ----------
    path : str
        The parameter file.

    Returns
    -------
    dict
        Name -> value.
    """
    return dict(read_parameters(path).values)


def as_recorded(value):
    """A value as the sweep records it: as the program reads it, a name as the program
    opens it (trimmed of the blanks that fill its 12 characters).

    Parameters
    ----------
    value : int, float or str
        A parameter's value.

    Returns
    -------
    int, float or str
    """
    return trim_name(value) if isinstance(value, str) else value


def kind_of(value):
    """"name", "integer" or "real": what a parameter's value is.

    Parameters
    ----------
    value : int, float or str
        The value.

    Returns
    -------
    str
    """
    if isinstance(value, str):
        return "name"
    if isinstance(value, int):
        return "integer"
    return "real"


def name_problem(field):
    """Why a name field cannot name a case's input or output (a case's files stay in its
    folder, and the program's own files are not to be read or overwritten), or None.

    Parameters
    ----------
    field : str
        The name field's value.

    Returns
    -------
    str or None
    """
    if "\0" in field:
        return "holds a NUL character"
    name = trim_name(field)
    if name.startswith("/"):
        return "is an absolute path; give a name alone"
    if name == ".." or name == "." or "/" in name:
        return "has a folder part; give a name alone, the file beside the description"
    if is_program_name(name):
        return "is a name the program uses for its own file"
    return None


class Description:
    """A parsed sweep description: where it is, the base file, how axes combine, whether
    integer values are rounded, the axes in the order written (name, values, line) and
    the number of cases they make (count).

    Parameters
    ----------
    path : str
        The TOML file.
    max_cases : int
        The most cases it may make: more is a SweepError, found from the axes' lengths
        before any axis is listed, so a range of 10^9 steps allocates nothing.
    """

    def __init__(self, path, max_cases=MAX_CASES):
        self.max_cases = max_cases
        self.path = os.path.abspath(path)
        self.folder = os.path.dirname(self.path)
        try:
            with open(path, "rb") as f:
                raw = f.read()
        except OSError as e:
            raise SweepError("%s: cannot be read: %s" % (path, e.strerror))
        try:
            text = raw.decode("utf-8")
            data = tomllib.loads(text)
        except UnicodeDecodeError as e:
            raise SweepError("%s: not UTF-8 text: %s" % (path, e))
        except tomllib.TOMLDecodeError as e:
            raise SweepError("%s: not a TOML file: %s" % (path, e))
        self.lines = key_lines(text)
        self.name = path
        self._read(data)

    def where(self, table, key):
        """'FILE, line N: key 'K'' (or without the line when it is not known).

        Parameters
        ----------
        table : str
            The table of the key ("" for a top-level key).
        key : str
            The key.

        Returns
        -------
        str
        """
        line = self.lines.get((table, key))
        shown = "%s.%s" % (table, key) if table else key
        return ("%s, line %d: key '%s'" % (self.name, line, shown) if line
                else "%s: key '%s'" % (self.name, shown))

    def error(self, table, key, message):
        """The SweepError for a key of the description.

        Parameters
        ----------
        table, key : str
            The key and its table, as for :meth:`where`.
        message : str
            What is wrong with it.

        Returns
        -------
        SweepError
        """
        return SweepError("%s: %s" % (self.where(table, key), message))

    def base_error(self, name, message):
        """The SweepError for a value the base parameter file gives.

        Parameters
        ----------
        name : str
            The parameter.
        message : str
            What is wrong with its value.

        Returns
        -------
        SweepError
        """
        return SweepError("%s, line %d: key '%s': %s" % (self.base, self.base_lines[name], name,
                                                         message))

    def _read(self, data):
        known = ("base", "combine", "round", "axes")
        for key in data:
            if key not in known:
                raise self.error("", key, "unknown key%s; a description holds %s"
                                 % (closest(key, known), ", ".join(known)))
        base = data.get("base", PARAMETER_FILE)
        if not isinstance(base, str) or not base:
            raise self.error("", "base", "must be a file name in quotes")
        self.base = os.path.join(self.folder, base)
        if not os.path.isfile(self.base):
            raise self.error("", "base", "the file %s does not exist" % self.base)
        self.combine = data.get("combine", "grid")
        if self.combine not in ("grid", "zip"):
            raise self.error("", "combine", "must be \"grid\" or \"zip\", not %r" % (self.combine,))
        self.round = data.get("round", False)
        if not isinstance(self.round, bool):
            raise self.error("", "round", "must be true or false, not %r" % (self.round,))
        axes = data.get("axes")
        if not isinstance(axes, dict) or not axes:
            raise self.error("", "axes", "the table [axes] with at least one parameter is missing")
        base_file = read_parameters(self.base)
        self.base_values = dict(base_file.values)
        self.base_lines = {f.name: f.line for f in base_file.fields}
        self.axes = []
        for name, definition in axes.items():
            self.axes.append((name, self._axis(name, definition), self.lines.get(("axes", name))))
        varied = {name for name, _, _ in self.axes}
        for name, value in self.base_values.items():
            if name not in varied:
                self._check_base(name, value)
        if self.combine == "zip":
            first = self.axes[0]
            for name, values, _ in self.axes[1:]:
                if len(values) != len(first[1]):
                    raise self.error("axes", name, "has %d values but '%s' has %d; \"zip\" "
                                     "takes the i-th values together, so every axis needs "
                                     "as many" % (len(values), first[0], len(first[1])))
            self.count = len(first[1])
        else:
            self.count = math.prod(len(values) for _, values, _ in self.axes)
        if self.count > self.max_cases:
            raise SweepError("%s: the axes make %d cases, more than the limit of %d; give "
                             "fewer values, or raise the limit with --max-cases %d"
                             % (self.name, self.count, self.max_cases, self.count))

    def _check_base(self, name, value):
        """Refuses a value of the base file that no case may run with."""
        if isinstance(value, str) and value.strip():
            problem = name_problem(value)
            if problem:
                raise self.base_error(name, "the file name %r %s" % (as_recorded(value), problem))
        if name in COUNTS and isinstance(value, int) and not 1 <= value <= COUNT_MAX:
            raise self.base_error(name, "%d is outside 1..%d, which the program refuses"
                                  % (value, COUNT_MAX))

    def _axis(self, name, definition):
        if name not in self.base_values:
            raise self.error("axes", name, "is not a parameter%s" % closest(name, self.base_values))
        kind = kind_of(self.base_values[name])
        if isinstance(definition, list):
            if not definition:
                raise self.error("axes", name, "is an empty axis: give at least one value")
            return [self._value(name, kind, v) for v in definition]
        if isinstance(definition, dict):
            return self._range(name, kind, definition)
        raise self.error("axes", name, "must be a list of values or "
                         "{ from = ..., to = ..., steps = ... }")

    def _value(self, name, kind, v):
        if kind == "name":
            if not isinstance(v, str):
                raise self.error("axes", name, "is a file name: %r must be a string" % (v,))
            problem = name_problem(v)
            if problem:
                raise self.error("axes", name, "the file name %r %s" % (v, problem))
            return v
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise self.error("axes", name, "takes numbers, not %r" % (v,))
        if isinstance(v, float) and not math.isfinite(v):
            raise self.error("axes", name, "%r is not a finite number" % (v,))
        if kind == "integer":
            if isinstance(v, float) and not v.is_integer() and not self.round:
                raise self.error("axes", name, "%r is not an integer; set round = true at the "
                                 "top of the description to take the nearest" % (v,))
            rounded = nearest_integer(v)
            if not INT32[0] <= rounded <= INT32[1]:
                raise self.error("axes", name, "the integer %d is beyond 32 bits (%d to %d)"
                                 % (rounded, INT32[0], INT32[1]))
            if name in COUNTS and not 1 <= rounded <= COUNT_MAX:
                raise self.error("axes", name, "%d is outside 1..%d, which the program refuses"
                                 % (rounded, COUNT_MAX))
            return rounded
        return float(v)

    def _range(self, name, kind, definition):
        known = ("from", "to", "steps", "scale")
        for key in definition:
            if key not in known:
                raise self.error("axes", name, "unknown key '%s'%s in the range; a range holds "
                                 "from, to, steps and optionally scale"
                                 % (key, closest(key, known)))
        if kind == "name":
            raise self.error("axes", name, "is a file name: give a list, not a range")
        for key in ("from", "to", "steps"):
            if key not in definition:
                raise self.error("axes", name, "the range lacks '%s'" % key)
        lo, hi, steps = definition["from"], definition["to"], definition["steps"]
        for key, v in (("from", lo), ("to", hi)):
            if isinstance(v, bool) or not isinstance(v, (int, float)) or not math.isfinite(v):
                raise self.error("axes", name, "'%s' must be a finite number, not %r" % (key, v))
        if isinstance(steps, bool) or not isinstance(steps, int):
            raise self.error("axes", name, "'steps' must be an integer, not %r" % (steps,))
        if steps < 1:
            raise self.error("axes", name, "is an empty axis: 'steps' is %d" % steps)
        if steps > self.max_cases:  # refused before a value is listed
            raise self.error("axes", name, "'steps' is %d, more than the limit of %d cases; "
                             "give fewer steps, or raise the limit with --max-cases %d"
                             % (steps, self.max_cases, steps))
        if steps == 1 and lo != hi:
            raise self.error("axes", name, "one step cannot include both ends %r and %r" % (lo, hi))
        scale = definition.get("scale", "linear")
        if scale not in ("linear", "log"):
            raise self.error("axes", name, "'scale' must be \"linear\" or \"log\", not %r" % (scale,))
        if scale == "log" and not ((lo > 0 and hi > 0) or (lo < 0 and hi < 0)):
            raise self.error("axes", name, "a log scale needs both ends of one sign and not 0")
        return [self._value(name, kind, v) for v in spaced(lo, hi, steps, scale)]


def spaced(lo, hi, steps, scale):
    """steps values from lo to hi, both ends exactly, evenly spaced on the scale.

    Parameters
    ----------
    lo, hi : float
        The first and the last value.
    steps : int
        The number of values, at least 1.
    scale : str
        "linear" or "log".

    Returns
    -------
    list of float
    """
    if steps == 1:
        return [lo]
    out = []
    for i in range(steps):
        if i == 0:
            out.append(lo)
        elif i == steps - 1:
            out.append(hi)
        elif scale == "log":
            sign = -1.0 if lo < 0 else 1.0
            a, b = math.log(abs(lo)), math.log(abs(hi))
            out.append(sign * math.exp(a + (b - a) * i / (steps - 1)))
        else:
            out.append(lo + (hi - lo) * i / (steps - 1))
    return out


def nearest_integer(v):
    """The integer nearest to v, halves away from zero (2.5 -> 3, -2.5 -> -3).

    Parameters
    ----------
    v : float
        The value.

    Returns
    -------
    int
    """
    if isinstance(v, int):
        return v
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def closest(word, choices):
    """' (did you mean 'X'?)' for the choice nearest to a misspelt word, else "".

    Parameters
    ----------
    word : str
        The word given.
    choices : iterable of str
        The words it may have meant.

    Returns
    -------
    str
    """
    near = difflib.get_close_matches(word, list(choices), n=1)
    return " (did you mean '%s'?)" % near[0] if near else ""
