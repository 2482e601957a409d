"""The scan: many set-ups solved in this process on every CPU it may use, as one table."""

import csv
import itertools
import os

import numpy as np

from . import _native
from ._display import scan_html, shows_as
from ._errors import ParameterError, sequence
from ._parameters import _requested
from ._progress import progress_bar
from ._solve import _source, _values

# The columns a scan gives for each case after its swept values, in order, from the C++ list:
# (name, alias, kind, unit, doc). Each is named as the Solution attribute it holds; alias is
# the column's earlier name, which ScanTable still answers to ("" when none).
SCAN_COLUMNS = _native.SCAN_COLUMNS

# An earlier name of a column -> its name.
_ALIASES = {alias: name for name, alias, _, _, _ in SCAN_COLUMNS if alias}

# The Python type of each kind of column, for the docs.
_KIND_TYPES = {"text": "str", "real": "float", "integer": "int"}


def _columns_doc():
    """The scan's columns as an rst definition list, from their C++ docs."""
    lines = []
    for name, alias, kind, unit, doc in SCAN_COLUMNS:
        about = [_KIND_TYPES[kind]] + ([unit] if unit and unit != "1" else [])
        also = "; also ``%s``" % alias if alias else ""
        lines += ["``%s`` (%s%s)" % (name, ", ".join(about), also), "    " + " ".join(doc.split())]
    return "\n".join("    " + line for line in lines)


def _column_names():
    """The scan's column names as a sentence's list: ``outcome``, ..., ``warnings``."""
    return ", ".join("``%s``" % name for name, _, _, _, _ in SCAN_COLUMNS)


def usable_cpus():
    """The number of CPUs this process may run on.

    Returns
    -------
    int
        The CPUs of the process's affinity (all CPUs on a system without affinities), at
        least 1.
    """
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:  # a system without affinities
        return max(1, os.cpu_count() or 1)


@shows_as(scan_html)
class ScanTable:
    """The cases of a scan, one row each, as numpy arrays by column.

    ``table[name]`` gives a column by its name, or by its earlier name (listed as "also"
    below): ``table["status"]`` is ``table["outcome"]``. ``to_csv`` and ``to_pandas`` give
    the columns under their names only.

    Parameters
    ----------
    axes : list of str
        The swept names.
    columns : dict
        Name -> numpy.ndarray of one value per case: the swept values, then the columns
        below.

    Attributes
    ----------
    axes : list of str
        The swept names, the first columns.
    columns : dict
        Name -> numpy.ndarray: the swept values, then the columns below, each named as the
        ``Solution`` attribute it holds.

    Notes
    -----
    The columns after the swept values, in order; a text is an object array, a real a
    float64 array, an integer an int64 array:

%s
    """

    def __init__(self, axes, columns):
        self.axes = list(axes)
        self.columns = columns

    def __len__(self):
        return len(next(iter(self.columns.values())))

    def __getitem__(self, name):
        if name not in self.columns and name in _ALIASES:
            name = _ALIASES[name]
        return self.columns[name]

    def __repr__(self):
        counts = {}
        for s in self["outcome"]:
            counts[s] = counts.get(s, 0) + 1
        return "<tembrix2.ScanTable %d cases: %s>" % (len(self), ", ".join(
            "%s %d" % item for item in sorted(counts.items())))

    def to_csv(self, path):
        """Write the table as CSV with a header row.

        Parameters
        ----------
        path : path-like
            The file to write.

        Notes
        -----
        The header names each column by its name (``outcome``, ``mtot``, ...), never by an
        earlier name; reals as Python's repr gives them.
        """
        names = list(self.columns)
        with open(path, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(names)
            for row in zip(*(self.columns[n] for n in names)):
                out.writerow([v.item() if hasattr(v, "item") else v for v in row])

    def to_pandas(self):
        """The table as a pandas DataFrame, its columns under their names.

        Returns
        -------
        pandas.DataFrame
            One row per case, the columns of ``columns`` in order.

        Raises
        ------
        ImportError
            pandas is not installed.
        """
        import pandas
        return pandas.DataFrame({name: values for name, values in self.columns.items()})


ScanTable.__doc__ = ScanTable.__doc__ % _columns_doc()


def _cases(axes, combine):
    names = list(axes)
    values = [sequence(axes[n], "the axis %s" % n) for n in names]
    if combine == "grid":
        return names, list(itertools.product(*values))
    if combine == "zip":
        lengths = {len(v) for v in values}
        if len(lengths) > 1:
            raise ValueError("combine='zip' needs axes of one length, not %s" % sorted(lengths))
        return names, list(zip(*values))
    raise ValueError("combine must be 'grid' or 'zip', not %r" % (combine,))


def _progress_bar(total, progress):
    return progress_bar(total, progress, "case")


def scan(base, axes, combine="grid", threads=None, progress=True, radii=None, phases=None, round=False):
    """Solve every combination of the axes over a base set-up, writing nothing.

    The cases are solved in this process, on all the CPUs it may use.

    Parameters
    ----------
    base : dict, Parameters or path
        The set-up the axes change, as ``solve`` takes it: a ``Parameters`` as it was read
        (its ``text``), a path as the file is now.
    axes : dict
        Name -> sequence of values, in the order of the columns.
    combine : {"grid", "zip"}
        "grid": every combination (the first axis varies slowest); "zip": the i-th values of
        every axis together.
    threads : int, optional
        Threads to solve on; by default every CPU of the process's affinity. A larger number
        is clamped to those CPUs (``threads=10**6`` on two CPUs runs on two threads).
    progress : bool
        A progress bar: in a Jupyter notebook (interactive or run headless) an HTML bar redrawn in
        place, on a terminal tqdm's text bar, none when the output is a file.
    radii, phases : sequence of float, optional
        The radii and phase files' values for every case, as ``solve`` takes them.
    round : bool
        A real that no text of its field holds exactly is taken as the nearest that fits
        (as ``write_parameters(..., round=True)``); otherwise refused.

    Returns
    -------
    ScanTable
        One row per case: the swept values, then %s (described under ``ScanTable``).

    Raises
    ------
    KeyboardInterrupt
        Ctrl-C during the scan, within a second: the workers are stopped, no table is returned.
    MemoryError
        A case needs more memory than the process may have; the cases not started are not.
    """
    names, cases = _cases(axes, combine)
    base_settings, template, text = _source(base)
    overridden = set(names)
    kept = [(n, v) for n, v in base_settings if n not in overridden]
    threads = int(threads) if threads else usable_cpus()
    requests = [kept + [(n, _requested(n, v)) for n, v in zip(names, case)] for case in cases]
    radii, phases = _values(radii, "radii"), _values(phases, "phases")

    parts = []
    bar = _progress_bar(len(requests), progress)
    # Chunks keep the bar moving; each is large enough to keep every thread busy.
    chunk = max(256, threads * 64)
    try:
        # No case still asks once, for columns of no row.
        for start in range(0, len(requests), chunk) or [0]:
            part = requests[start:start + chunk]
            try:
                parts.append(_native.solve_batch(part, template, text, radii, phases, threads, bool(round)))
            except _native.ParameterWriteError as e:
                raise ParameterError(str(e)) from None
            if bar is not None:
                bar.update(len(part))
    finally:
        if bar is not None:
            bar.close()

    table = {}
    for i, name in enumerate(names):
        table[name] = np.array([case[i] for case in cases])
    for name in parts[0]:
        table[name] = np.concatenate([part[name] for part in parts])
    return ScanTable(names, table)


scan.__doc__ = scan.__doc__ % _column_names()
