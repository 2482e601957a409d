"""tembrix2-sweep scan: the cases of a description solved in this process by tembrix2.scan,
with no case folder and no file of the program written: DIR/summary.csv and
DIR/feasibility.png as collect writes them for a sweep that ran."""

import os

from .. import ParameterWriteError, _native
from .. import scan as scan_cases
from .common import SweepError
from .description import MAX_CASES, Description
from .outcome import negative_mass_detail
from .plan import DISK_ERRORS, case_names, combinations
from .summary import write_summary


# How the solve's detail of an arithmetic fault begins.
ARITHMETIC_FAULT = "arithmetic fault in the "


class _NegativeMass:
    """Body, ring and mass of a negative-mass outcome, as negative_mass_detail takes them."""

    def __init__(self, body, ring, mass):
        self.body, self.ring, self.mass = body, ring, mass


def _detail(status, detail, negative):
    """The detail collect gives: for a negative mass the body, its ring and the mass as the
    run's message prints it (negative: the scan's body, ring and mass); for an arithmetic
    fault the first line of the run's diagnostic; otherwise the first line of the solve's."""
    if status == "negative-mass":
        body, ring, mass = negative
        # The mass as the run's message prints it: 16 significant digits.
        return negative_mass_detail(_NegativeMass(body, ring or None, _native.as_printed(mass)))
    if status == "fault" and detail.startswith(ARITHMETIC_FAULT):
        return "run-time error: arithmetic fault"
    return detail.splitlines()[0] if detail else ""


def scan_description(description_path, directory=None, threads=None, progress=True,
                     max_cases=MAX_CASES):
    """Solves every case of the description on the CPUs this process may use and writes
    DIR/summary.csv and DIR/feasibility.png (DIR: directory, by default the description's
    folder, made when missing). Returns the number of cases. SweepError for a bad
    description (more than max_cases cases among them) or a value that no parameter file
    holds; OSError when a file cannot be written.

    Parameters
    ----------
    description_path : str
        The sweep's TOML description.
    directory : str or None
        The folder of the two files; None takes the description's.
    threads : int or None
        Threads to solve on; None takes every CPU this process may use.
    progress : bool
        Whether to show a progress line.
    max_cases : int
        The most cases a description may make.

    Returns
    -------
    int
        The number of cases.
    """
    description = Description(description_path, max_cases)
    directory = os.path.abspath(directory or description.folder)
    try:
        os.makedirs(directory, exist_ok=True)
    except OSError as e:
        if e.errno in DISK_ERRORS:
            raise
        raise SweepError("%s: cannot be made: %s" % (directory, e.strerror))
    names = [name for name, _, _ in description.axes]
    combos = combinations(description)
    axes = {name: [combo[i] for combo in combos] for i, name in enumerate(names)}
    try:
        # Values are taken as plan writes them: the nearest that fits a field.
        table = scan_cases(description.base, axes, combine="zip", threads=threads, progress=progress,
                           round=True)
    except ParameterWriteError as e:
        raise SweepError("%s: %s" % (description.name, e))
    rows = []
    for i, (case, combo) in enumerate(zip(case_names(len(combos)), combos)):
        values = dict(zip(names, combo))
        status = str(table["outcome"][i])
        ok = status == "ok"
        last, change = int(table["last_record"][i]), float(table["last_record_change"][i])
        row = {"case": case, "status": status, "exit": 0 if ok else 1,
               "detail": _detail(status, str(table["detail"][i]),
                                 (int(table["negative_body"][i]), int(table["negative_ring"][i]),
                                  float(table["negative_omo"][i]))),
               # As collect reads it from the state file's trailer.
               "mtot_kg": _native.as_printed(float(table["mtot"][i])) if ok else "",
               "iterations": last if last else "", "last_change": change if last else "",
               "check": "", "seconds": "", "warnings": str(table["warnings"][i]),
               "_smallest_body_mass": float(table["min_body_mass"][i]) if ok else None}
        row.update(values)
        rows.append(row)
    write_summary(directory, names, rows)
    return len(rows)
