"""Planning a sweep: one folder per case, holding its parameter file and the input files
it reads, DIR/cases.csv, and the record DIR/.sweep/plan.json that makes DIR a sweep."""

import csv
import errno
import io
import itertools
import json
import os
import re
import shutil

from .. import write_parameters
from ..runfiles import PARAMETER_FILE, PHASE_INPUT, trim_name
from .common import SweepError, flush_file_system, fsync_folder, text_of, write_atomically
from .description import MAX_CASES, Description, as_recorded, parameter_values
from .store import HALF_PLAN, remove_entry, take_lock

PLAN_VERSION = 1
STORE_FOLDERS = ("outcomes", "locks", "attempts", "slurm", "logs")


def case_names(count):
    """case-0001, case-0002, ...: at least four digits, as many as the count needs.

    Parameters
    ----------
    count : int
        The number of cases.

    Returns
    -------
    list of str
    """
    width = max(4, len(str(count)))
    return ["case-%0*d" % (width, i + 1) for i in range(count)]


def combinations(description):
    """The cases' values in order: every combination (grid, the first axis slowest) or
    the i-th value of every axis together (zip).

    Parameters
    ----------
    description : Description
        The sweep's description.

    Returns
    -------
    list of dict
        Per case, axis name -> value.
    """
    columns = [values for _, values, _ in description.axes]
    if description.combine == "zip":
        return list(zip(*columns))
    return list(itertools.product(*columns))


def input_files(values):
    """The files besides Tembrix2.dat that a run with these values reads.

    Parameters
    ----------
    values : dict
        The case's parameter values by name.

    Returns
    -------
    list of str
    """
    needed = []
    if values.get("iradf") == 1:
        name = trim_name(values.get("fradii") or "")
        if name:
            needed.append(name)
    if values.get("iphf") == 1:
        needed.append(PHASE_INPUT)
    return needed


# Where a plan is written before it takes its place in DIR: a hidden folder inside DIR
# (nothing is written outside the folders given). Its presence without .sweep/plan.json
# marks a plan cut short; its lock file is held while a plan writes.
PLAN_TMP = HALF_PLAN
PLAN_LOCK = ".lock"
_PLANNED_NAME = re.compile(r"^(case-[0-9]+|cases\.csv|\.sweep|%s)$" % re.escape(PLAN_TMP))
# Errors of a folder that could not be made that are the disk's, not the name's: the
# command then ends with status 1, as for any other write that fails.
DISK_ERRORS = (errno.ENOSPC, errno.EDQUOT, errno.EROFS, errno.EIO)


def plan(description_path, directory, max_cases=MAX_CASES):
    """Writes the sweep into directory, a new or empty folder (or one that holds only a
    plan cut short, which is removed first), and returns the number of cases.

    Everything is written inside directory: first into directory/.plan-tmp, then moved
    into place, the case folders and cases.csv first and .sweep (with plan.json) last,
    so that directory holds a sweep only once every case is in place. A plan killed on
    the way leaves .plan-tmp without .sweep/plan.json: `status` and `run` call that a
    plan cut short, and the next `plan` into the folder removes it. On an error what was
    written is removed again (and the folder, when this made it). A description of more
    than max_cases cases is refused before anything is written.

    Parameters
    ----------
    description_path : str
        The sweep's TOML description.
    directory : str
        The sweep's folder.
    max_cases : int
        The most cases a plan takes.

    Returns
    -------
    int
        The number of cases.
    """
    description = Description(description_path, max_cases)
    directory = os.path.abspath(directory)
    made = False
    if os.path.exists(directory):
        if not os.path.isdir(directory):
            raise SweepError("%s exists and is not a folder" % directory)
        if os.path.exists(os.path.join(directory, ".sweep", "plan.json")):
            raise SweepError("%s already holds a sweep; plan into another folder" % directory)
    else:
        try:
            os.mkdir(directory)
        except OSError as e:
            if e.errno in DISK_ERRORS:
                raise
            raise SweepError("%s: cannot be made: %s" % (directory, e.strerror))
        made = True
    tmp = os.path.join(directory, PLAN_TMP)
    try:
        if os.path.isdir(tmp):
            remove_half_plan(directory)
        if os.listdir(directory):
            raise SweepError("%s is not empty; plan into a new or empty folder" % directory)
        os.mkdir(tmp)
        lock = take_lock(os.path.join(tmp, PLAN_LOCK))
        if lock is None:
            raise SweepError("another plan is writing into %s" % directory)
    except BaseException:
        if made:
            shutil.rmtree(directory, ignore_errors=True)
        raise
    try:
        count = _write(description, tmp)
        _move_into_place(tmp, directory)
        return count
    except BaseException:
        _remove_planned(directory)
        if made:
            os.rmdir(directory)
        raise
    finally:
        os.close(lock)


def remove_half_plan(directory):
    """Removes a plan cut short from directory (its .plan-tmp and what was moved out of
    it). SweepError when another plan is writing there now, or when the folder holds
    files no plan writes (then nothing is removed).

    Parameters
    ----------
    directory : str
        The sweep's folder.
    """
    tmp = os.path.join(directory, PLAN_TMP)
    lock = take_lock(os.path.join(tmp, PLAN_LOCK))
    if lock is None:
        raise SweepError("another plan is writing into %s" % directory)
    try:
        others = sorted(e for e in os.listdir(directory) if not _PLANNED_NAME.match(e))
        if others:
            raise SweepError("%s holds a plan cut short (%s) beside other files (%s); "
                             "plan into another folder" % (directory, tmp, ", ".join(others)))
        _remove_planned(directory)
    finally:
        os.close(lock)


def _remove_planned(directory):
    """Removes what a plan writes in directory, .plan-tmp last: a removal cut short
    leaves a plan cut short, which the next plan removes."""
    entries = sorted(e for e in os.listdir(directory) if _PLANNED_NAME.match(e))
    for entry in [e for e in entries if e != PLAN_TMP] + [e for e in entries if e == PLAN_TMP]:
        remove_entry(os.path.join(directory, entry))


def _move_into_place(tmp, directory):
    """Flushes the plan written in tmp to disk, then renames its entries into directory,
    .sweep last, and removes tmp."""
    flush_file_system(tmp)
    for entry in sorted(os.listdir(tmp)):
        if entry not in (".sweep", PLAN_LOCK):
            os.rename(os.path.join(tmp, entry), os.path.join(directory, entry))
    os.rename(os.path.join(tmp, ".sweep"), os.path.join(directory, ".sweep"))
    fsync_folder(directory)
    os.unlink(os.path.join(tmp, PLAN_LOCK))
    os.rmdir(tmp)


def disk_takes(path, like):
    """Writes the bytes of the file like to path and removes it again: an OSError (a full
    or read-only disk, a quota) when the disk cannot take a file of that size there. Asked
    when writing a parameter file failed, to tell the disk's failure from the value's.

    Parameters
    ----------
    path : str
        Where to try.
    like : str
        The file whose size to try.
    """
    with open(like, "rb") as f:
        data = f.read()
    try:
        with open(path, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
    finally:
        if os.path.exists(path):
            os.unlink(path)


def _write(description, directory):
    """Writes the case folders, cases.csv and .sweep (plan.json last) into directory;
    returns the number of cases."""
    store = os.path.join(directory, ".sweep")
    os.mkdir(store)
    for sub in STORE_FOLDERS:
        os.mkdir(os.path.join(store, sub))
    # Every distinct value of an axis is written once alone, so that an error of the
    # writer names its key and line, and the value is taken as the program reads it.
    # With one axis a case's file is its value's probe: written once, copied.
    probe = os.path.join(store, "probe.dat")
    as_read = {}
    written = {}
    for name, values, _ in description.axes:
        for v in values:
            if (name, v) in as_read:
                continue
            try:
                write_parameters(probe, {name: v}, template=description.base, round=True)
            except (ValueError, TypeError, OverflowError) as e:
                disk_takes(probe, description.base)
                raise description.error("axes", name, "the value %r cannot be written: %s" % (v, e))
            as_read[(name, v)] = as_recorded(parameter_values(probe)[name])
            if len(description.axes) == 1:
                with open(probe, "rb") as f:
                    written[v] = f.read()
    os.unlink(probe)
    combos = combinations(description)
    cases = []
    for folder, combo in zip(case_names(len(combos)), combos):
        case_dir = os.path.join(directory, folder)
        os.mkdir(case_dir)
        asked = {name: v for (name, _, _), v in zip(description.axes, combo)}
        target = os.path.join(case_dir, PARAMETER_FILE)
        if written:
            with open(target, "wb") as f:
                f.write(written[combo[0]])
        else:
            try:
                write_parameters(target, asked, template=description.base, round=True)
            except ValueError:  # every value was written once above: the disk failed
                disk_takes(target, description.base)
                raise
        inputs = [PARAMETER_FILE]
        for needed in input_files(parameter_values(target)):
            # A name checked by the description: no folder part, so the source is beside
            # the description and the copy stays in the case's folder.
            source = os.path.join(description.folder, needed)
            if not os.path.isfile(source):
                raise SweepError("%s: %s reads %s, which is not beside the description (%s)"
                                 % (description.name, folder, needed, source))
            shutil.copyfile(source, os.path.join(case_dir, needed))
            inputs.append(needed)
        cases.append({"case": folder,
                      "values": {name: as_read[(name, asked[name])] for name in asked},
                      "inputs": inputs})
    record = {"version": PLAN_VERSION, "description": description.path,
              "base": description.base, "combine": description.combine,
              "axes": [name for name, _, _ in description.axes], "cases": cases}
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    w.writerow(["case", "folder"] + record["axes"])
    for c in cases:
        w.writerow([c["case"], c["case"]] + [text_of(c["values"][a]) for a in record["axes"]])
    write_atomically(os.path.join(directory, "cases.csv"), out.getvalue())
    write_atomically(os.path.join(store, "plan.json"), json.dumps(record, indent=1) + "\n")
    return len(cases)
