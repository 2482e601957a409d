"""What a sweep holds: the counts of `status` (and its check of the state files against
their outcomes), and DIR/summary.csv, one row per case from the outcomes alone."""

import csv
import io
import os

from .. import _native
from ..runfiles import PARAMETER_FILE
from .common import STATUSES, text_of, write_atomically
from .store import digest

SUMMARY_COLUMNS_AFTER_AXES = ("status", "exit", "detail", "mtot_kg", "iterations",
                              "last_change", "check", "seconds", "warnings")


def status(sweep, verify=False):
    """Prints the count of cases by outcome (pending: none yet); with verify, checks every
    kept state file against the size and SHA-256 its outcome recorded. Returns 1 when a
    state file differs or is missing, else 0.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    verify : bool
        Whether to check the kept state files.

    Returns
    -------
    int
        The exit status.
    """
    counts = {}
    outcomes = {}
    for c in sweep.cases:
        o = sweep.outcome(c["case"])
        outcomes[c["case"]] = o
        s = o["status"] if o else "pending"
        counts[s] = counts.get(s, 0) + 1
    print("%s: %d cases" % (sweep.dir, len(sweep.cases)))
    for s in STATUSES:
        if s in counts:
            print("  %-14s %d" % (s, counts[s]))
    if not verify:
        return 0
    checked, bad = 0, []
    for case, o in outcomes.items():
        if not o or "state_sha256" not in o:
            continue
        path = sweep.path(case, o["state_file"])
        if not os.path.exists(path):
            if o.get("keep", "all") == "all":
                bad.append("%s (%s is missing)" % (case, o["state_file"]))
            continue
        checked += 1
        try:
            size, sha = digest(path)
        except OSError as e:
            bad.append("%s (%s: %s)" % (case, o["state_file"], e.strerror))
            continue
        if (size, sha) != (o["state_size"], o["state_sha256"]):
            bad.append("%s (%s: %d bytes, not the %d recorded, or other bytes)"
                       % (case, o["state_file"], size, o["state_size"]))
    print("verified %d state files: %s" % (checked, "all as recorded" if not bad else
                                            "%d differ: %s" % (len(bad), ", ".join(bad))))
    return 1 if bad else 0


def summary_rows(sweep):
    """One dict per case: its values, its outcome's columns, and the smallest body mass
    (for the figure's shade).

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.

    Returns
    -------
    list of dict
    """
    rows = []
    for c in sweep.cases:
        o = sweep.outcome(c["case"]) or {"status": "pending"}
        row = {"case": c["case"]}
        for a in sweep.axes:
            row[a] = c["values"][a]
        for k in SUMMARY_COLUMNS_AFTER_AXES:
            row[k] = o.get(k, "")
        row["_smallest_body_mass"] = o.get("smallest_body_mass")
        # The set-up warnings, from the case's parameter file as planned (the scan gives the same).
        parameters = sweep.path(c["case"], PARAMETER_FILE)
        row["warnings"] = _native.setup_warnings(parameters) if os.path.exists(parameters) else ""
        rows.append(row)
    return rows


def collect(sweep):
    """Writes DIR/summary.csv and DIR/feasibility.png.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.

    Returns
    -------
    int
        The exit status.
    """
    write_summary(sweep.dir, sweep.axes, summary_rows(sweep))
    return 0


def write_summary(directory, axes, rows):
    """Writes directory/summary.csv (one line per row: case, the axes, then
    SUMMARY_COLUMNS_AFTER_AXES) and directory/feasibility.png, and says so.

    Parameters
    ----------
    directory : str
        The folder of the two files.
    axes : list of str
        The names of the sweep's axes, in the order written.
    rows : list of dict
        One per case, as :func:`summary_rows` makes them.
    """
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    columns = ["case"] + list(axes) + list(SUMMARY_COLUMNS_AFTER_AXES)
    w.writerow(columns)
    for r in rows:
        w.writerow([text_of(r[k]) if r[k] is not None else "" for k in columns])
    summary = os.path.join(directory, "summary.csv")
    write_atomically(summary, out.getvalue())
    figure = os.path.join(directory, "feasibility.png")
    from .figure import draw_feasibility  # matplotlib is loaded only to draw
    draw_feasibility(axes, rows, figure)
    print("wrote %s and %s" % (summary, figure))
