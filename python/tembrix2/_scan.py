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

# The columns a scan adds after the swept values, in order.
RESULT_COLUMNS = ("status", "detail", "min_body_mass", "total_mass_kg", "central_share", "iterations",
                  "history_last", "history_last_change", "negative_body", "negative_ring", "negative_mass",
                  "warnings")


def usable_cpus():
    """The number of CPUs this process may run on (its affinity), at least 1."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except AttributeError:  # a system without affinities
        return max(1, os.cpu_count() or 1)


@shows_as(scan_html)
class ScanTable:
    """The cases of a scan, one row each, as numpy arrays by column.

    Attributes
    ----------
    axes : list of str
        The swept names, the first columns.
    columns : dict
        name -> numpy.ndarray: the swept values, then ``status``, ``detail`` (str),
        ``min_body_mass``, ``total_mass_kg``, ``central_share`` (float; NaN where the solve
        ended before the ring masses), ``iterations`` (int), and the last record of the
        history files a run writes: ``history_last`` (its number, 0 when none) and
        ``history_last_change`` (its measure, as the file prints it: 16 significant digits);
        for a negative-mass outcome ``negative_body``, ``negative_ring`` (0: the central body)
        and ``negative_mass`` (code units), 0 otherwise; ``warnings`` (str): the set-up
        warnings ``tembrix2-params show`` gives (a circle on or inside the one before, values
        that make no sense for the run), ``"field: message"`` joined by ``" | "``, empty when
        there are none.
    """

    def __init__(self, axes, columns):
        self.axes = list(axes)
        self.columns = columns

    def __len__(self):
        return len(self.columns["status"])

    def __getitem__(self, name):
        return self.columns[name]

    def __repr__(self):
        counts = {}
        for s in self.columns["status"]:
            counts[s] = counts.get(s, 0) + 1
        return "<tembrix2.ScanTable %d cases: %s>" % (len(self), ", ".join(
            "%s %d" % item for item in sorted(counts.items())))

    def to_csv(self, path):
        """Writes the table as CSV with a header row; reals as Python's repr gives them."""
        names = list(self.columns)
        with open(path, "w", newline="") as f:
            out = csv.writer(f)
            out.writerow(names)
            for row in zip(*(self.columns[n] for n in names)):
                out.writerow([v.item() if hasattr(v, "item") else v for v in row])

    def to_pandas(self):
        """The table as a pandas.DataFrame (ImportError when pandas is not installed)."""
        import pandas
        return pandas.DataFrame({name: values for name, values in self.columns.items()})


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
    """Solves every combination of the axes over a base set-up, on all the CPUs this process
    may use, writing nothing.

    Parameters
    ----------
    base : dict, Parameters or path
        The set-up the axes change: as ``solve`` takes it.
    axes : dict
        name -> sequence of values, in the order of the columns.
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
        One row per case: the swept values, ``status`` (the outcome), ``detail``,
        ``min_body_mass``, ``total_mass_kg``, ``central_share``, ``iterations``,
        ``history_last``, ``history_last_change``, ``negative_body``, ``negative_ring`` and
        ``negative_mass``.

    Raises
    ------
    KeyboardInterrupt
        Ctrl-C during the scan, within a second: the workers are stopped, no table is returned.
    MemoryError
        A case needs more memory than the process may have; the cases not started are not.
    """
    names, cases = _cases(axes, combine)
    base_settings, template = _source(base)
    overridden = set(names)
    kept = [(n, v) for n, v in base_settings if n not in overridden]
    threads = int(threads) if threads else usable_cpus()
    requests = [kept + [(n, _requested(n, v)) for n, v in zip(names, case)] for case in cases]
    radii, phases = _values(radii, "radii"), _values(phases, "phases")

    results = [[] for _ in RESULT_COLUMNS]
    bar = _progress_bar(len(requests), progress)
    # Chunks keep the bar moving; each is large enough to keep every thread busy.
    chunk = max(256, threads * 64)
    try:
        for start in range(0, len(requests), chunk):
            part = requests[start:start + chunk]
            try:
                columns = _native.solve_batch(part, template, radii, phases, threads, bool(round))
            except _native.ParameterWriteError as e:
                raise ParameterError(str(e)) from None
            for target, values in zip(results, columns):
                target.extend(values)
            if bar is not None:
                bar.update(len(part))
    finally:
        if bar is not None:
            bar.close()

    table = {}
    for i, name in enumerate(names):
        table[name] = np.array([case[i] for case in cases])
    table["status"] = np.array(results[0], dtype=object)
    table["detail"] = np.array(results[1], dtype=object)
    table["min_body_mass"] = np.array(results[2], dtype=float)
    table["total_mass_kg"] = np.array(results[3], dtype=float)
    table["central_share"] = np.array(results[4], dtype=float)
    table["iterations"] = np.array(results[5], dtype=np.int64)
    table["history_last"] = np.array(results[6], dtype=np.int64)
    table["history_last_change"] = np.array(results[7], dtype=float)
    table["negative_body"] = np.array(results[8], dtype=np.int64)
    table["negative_ring"] = np.array(results[9], dtype=np.int64)
    table["negative_mass"] = np.array(results[10], dtype=float)
    table["warnings"] = np.array(results[11], dtype=object)
    return ScanTable(names, table)
