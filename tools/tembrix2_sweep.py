#!/usr/bin/python3
"""tembrix2-sweep: plan, run, resume and summarise many runs of tembrix2.

    tembrix2-sweep plan SWEEP.toml DIR      one folder per case and DIR/cases.csv
    tembrix2-sweep run DIR [--jobs N]       the pending cases on this machine
    tembrix2-sweep run DIR --slurm [...]    the pending cases as one Slurm job array
    tembrix2-sweep status DIR               counts of pending, done by outcome, failed
    tembrix2-sweep collect DIR              DIR/summary.csv and DIR/feasibility.png

A case folder holds what a run by hand would: its Tembrix2.dat, the input files the
case reads, and what tembrix2 writes. The sweep's own records live in DIR/.sweep/:
plan.json (the cases and their values as the program reads them), outcomes/ (one
JSON file per finished case, written under a temporary name and renamed), locks/
(one lock file per case), attempts/ (one line per start of a case) and slurm/ (the
case lists of the job arrays submitted).

Exit status: 0 on success; 1 when a case failed (the sweep could not run it) or a
Slurm job array ended badly; 2 on a bad description, a bad DIR or a bad command line.
"""

import argparse
import csv
import difflib
import errno
import fcntl
import io
import itertools
import json
import math
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import tomllib


def _import_package():
    """The package tembrix2: the one installed beside this script when it is installed
    (PREFIX/bin/tembrix2-sweep and PREFIX/lib/pythonX.Y/dist-packages/tembrix2), else the
    one on the Python path (PYTHONPATH=build/python in a build tree)."""
    here = os.path.dirname(os.path.realpath(__file__))
    beside = os.path.join(here, os.pardir, "lib", "python%d.%d" % sys.version_info[:2], "dist-packages")
    if os.path.isdir(os.path.join(beside, "tembrix2")):
        sys.path.insert(0, os.path.abspath(beside))
    try:
        import tembrix2
    except ImportError as e:
        sys.exit("%s: cannot import the Python package tembrix2 (%s); in a build tree, set "
                 "PYTHONPATH=build/python" % (os.path.basename(sys.argv[0]), e))
    return tembrix2


tembrix2 = _import_package()

PLAN_VERSION = 1
STATUSES = ("ok", "negative-mass", "read-error", "refused", "fault", "failed", "pending")
OUTCOMES = STATUSES[:5]  # the outcomes of a run of the program; "failed" is the sweep's own
INT32 = (-2**31, 2**31 - 1)  # the program reads integers into 32 bits
PARAMETER_FILE = "Tembrix2.dat"
PHASE_FILE = "QxStrfi0.dat"  # read when iphf = 1
SUMMARY_COLUMNS_AFTER_AXES = ("status", "exit", "detail", "mtot_kg", "iterations",
                              "last_change", "check", "seconds")


# A run ended by one of these signals was stopped from outside (scancel, a time limit,
# a kill, a hang-up), not by what it computed: it gets no outcome and runs again.
STOPPING_SIGNALS = (signal.SIGTERM, signal.SIGKILL, signal.SIGINT, signal.SIGHUP, signal.SIGXCPU)
ENDING = threading.Event()   # set when this process was told to end: no outcome is written after
STOPPED = threading.Event()  # set when a run was stopped from outside: no case is started after
WORKERS = []                 # the threads that run cases; only they start programs
# How long an ending process waits for its workers to see ENDING: a worker ends as soon
# as its program is killed, unless it is checking a large state, which is left unfinished.
WORKERS_GRACE = 10.0


class SweepError(Exception):
    """An error the user must fix; the message is complete and printed as it is."""


# ---------------------------------------------------------------- the description

def key_lines(text):
    """Maps (table, key) to the line number (1-based) where the key is set, for the
    top-level keys and the keys of one level of tables ([axes] or axes.name = ...)."""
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


class Description:
    """A parsed sweep description: where it is, the base file, how axes combine, and
    the axes in the order written (name, requested values, line)."""

    def __init__(self, path):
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
        line = self.lines.get((table, key))
        shown = "%s.%s" % (table, key) if table else key
        return ("%s, line %d: key '%s'" % (self.name, line, shown) if line
                else "%s: key '%s'" % (self.name, shown))

    def error(self, table, key, message):
        return SweepError("%s: %s" % (self.where(table, key), message))

    def _read(self, data):
        known = ("base", "combine", "axes")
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
        axes = data.get("axes")
        if not isinstance(axes, dict) or not axes:
            raise self.error("", "axes", "the table [axes] with at least one parameter is missing")
        self.base_values = parameter_values(self.base)
        self.axes = []
        for name, definition in axes.items():
            self.axes.append((name, self._axis(name, definition), self.lines.get(("axes", name))))
        if self.combine == "zip":
            first = self.axes[0]
            for name, values, _ in self.axes[1:]:
                if len(values) != len(first[1]):
                    raise self.error("axes", name, "has %d values but '%s' has %d; \"zip\" "
                                     "takes the i-th values together, so every axis needs "
                                     "as many" % (len(values), first[0], len(first[1])))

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
            return v
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            raise self.error("axes", name, "takes numbers, not %r" % (v,))
        if isinstance(v, float) and not math.isfinite(v):
            raise self.error("axes", name, "%r is not a finite number" % (v,))
        if kind == "integer":
            rounded = nearest_integer(v)
            if not INT32[0] <= rounded <= INT32[1]:
                raise self.error("axes", name, "the integer %d is beyond 32 bits (%d to %d)"
                                 % (rounded, INT32[0], INT32[1]))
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
        if steps == 1 and lo != hi:
            raise self.error("axes", name, "one step cannot include both ends %r and %r" % (lo, hi))
        scale = definition.get("scale", "linear")
        if scale not in ("linear", "log"):
            raise self.error("axes", name, "'scale' must be \"linear\" or \"log\", not %r" % (scale,))
        if scale == "log" and not ((lo > 0 and hi > 0) or (lo < 0 and hi < 0)):
            raise self.error("axes", name, "a log scale needs both ends of one sign and not 0")
        return [self._value(name, kind, v) for v in spaced(lo, hi, steps, scale)]


def spaced(lo, hi, steps, scale):
    """steps values from lo to hi, both ends exactly, evenly spaced on the scale."""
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
    """The integer nearest to v, halves away from zero (2.5 -> 3, -2.5 -> -3)."""
    if isinstance(v, int):
        return v
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def closest(word, choices):
    near = difflib.get_close_matches(word, list(choices), n=1)
    return " (did you mean '%s'?)" % near[0] if near else ""


# ---------------------------------------------------------------- the package's readers

def parameter_values(path):
    """The 17 values of a parameter file by name, as the program reads them."""
    result = tembrix2.read_parameters(path)
    values = getattr(result, "values", result)
    return dict(values() if callable(values) else values)


def as_recorded(value):
    """A value as the sweep records it: as the program reads it, a name trimmed of the
    blanks that fill its 12 characters (the program trims them when it opens the file)."""
    return value.rstrip(" ") if isinstance(value, str) else value


def kind_of(value):
    if isinstance(value, str):
        return "name"
    if isinstance(value, int):
        return "integer"
    return "real"


def text_of(value):
    """A value for cases.csv and summary.csv: reals in shortest round-trip form."""
    if isinstance(value, float):
        return repr(value)
    return str(value)


# ---------------------------------------------------------------- planning

def case_names(count):
    width = max(4, len(str(count)))
    return ["case-%0*d" % (width, i + 1) for i in range(count)]


def combinations(description):
    columns = [values for _, values, _ in description.axes]
    if description.combine == "zip":
        return list(zip(*columns))
    return list(itertools.product(*columns))


def plan(description_path, directory):
    """Writes the sweep into directory (complete, or not at all) and returns the
    number of cases."""
    description = Description(description_path)
    directory = os.path.abspath(directory)
    if os.path.exists(directory):
        if not os.path.isdir(directory):
            raise SweepError("%s exists and is not a folder" % directory)
        if os.path.exists(os.path.join(directory, ".sweep", "plan.json")):
            raise SweepError("%s already holds a sweep; plan into another folder" % directory)
        if os.listdir(directory):
            raise SweepError("%s is not empty; plan into a new or empty folder" % directory)
    parent = os.path.dirname(directory)
    os.makedirs(parent, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".%s.plan-" % os.path.basename(directory), dir=parent)
    try:
        # Every distinct value of an axis is written once alone, so that an error of
        # the writer names its key and line, and the value is taken as the program reads it.
        # With one axis a case's file is its value's probe: written once, copied.
        probe = os.path.join(work, "probe.dat")
        as_read = {}
        written = {}
        for name, values, _ in description.axes:
            for v in values:
                if (name, v) in as_read:
                    continue
                try:
                    tembrix2.write_parameters(probe, {name: v}, template=description.base,
                                              round=True)
                except (ValueError, TypeError, OverflowError) as e:
                    raise description.error("axes", name, "the value %r cannot be written: %s"
                                            % (v, e))
                as_read[(name, v)] = as_recorded(parameter_values(probe)[name])
                if len(description.axes) == 1:
                    with open(probe, "rb") as f:
                        written[v] = f.read()
        os.unlink(probe)
        names = case_names(len(combinations(description)))
        cases = []
        for folder, combo in zip(names, combinations(description)):
            case_dir = os.path.join(work, folder)
            os.mkdir(case_dir)
            asked = {name: v for (name, _, _), v in zip(description.axes, combo)}
            if written:
                with open(os.path.join(case_dir, PARAMETER_FILE), "wb") as f:
                    f.write(written[combo[0]])
            else:
                tembrix2.write_parameters(os.path.join(case_dir, PARAMETER_FILE), asked,
                                          template=description.base, round=True)
            values = parameter_values(os.path.join(case_dir, PARAMETER_FILE))
            inputs = [PARAMETER_FILE]
            for needed in input_files(values):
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
        os.makedirs(os.path.join(work, ".sweep"))
        for sub in ("outcomes", "locks", "attempts", "slurm", "logs"):
            os.makedirs(os.path.join(work, ".sweep", sub))
        write_atomically(os.path.join(work, ".sweep", "plan.json"),
                         json.dumps(record, indent=1) + "\n")
        out = io.StringIO()
        w = csv.writer(out, lineterminator="\n")
        w.writerow(["case", "folder"] + record["axes"])
        for c in cases:
            w.writerow([c["case"], c["case"]] + [text_of(c["values"][a]) for a in record["axes"]])
        write_atomically(os.path.join(work, "cases.csv"), out.getvalue())
        if os.path.isdir(directory):
            os.rmdir(directory)  # empty, checked above
        os.rename(work, directory)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    return len(cases)


def input_files(values):
    """The files besides Tembrix2.dat that a run with these values reads."""
    needed = []
    if values.get("iradf") == 1:
        name = values.get("fradii", "").strip()
        if name:
            needed.append(name)
    if values.get("iphf") == 1:
        needed.append(PHASE_FILE)
    return needed


def write_atomically(path, text, durable=True):
    """Writes text to path complete or not at all: a temporary name in the same folder
    (unique to this host, process and thread), then renamed. durable: flushed to disk
    before the rename. An outcome is not: it is no more durable than the files of the
    run it describes (which the program does not flush either), and a flush costs more
    than a small run; an outcome that a crash left empty reads as no outcome."""
    tmp = "%s.tmp-%s-%d-%d" % (path, socket.gethostname(), os.getpid(), threading.get_ident())
    with open(tmp, "w") as f:
        f.write(text)
        if durable:
            f.flush()
            os.fsync(f.fileno())
    os.replace(tmp, path)


# ---------------------------------------------------------------- a planned sweep

class Sweep:
    """A planned sweep in its folder."""

    def __init__(self, directory):
        self.dir = os.path.abspath(directory)
        path = os.path.join(self.dir, ".sweep", "plan.json")
        try:
            with open(path) as f:
                self.plan = json.load(f)
        except FileNotFoundError:
            raise SweepError("%s holds no sweep (no .sweep/plan.json); "
                             "make one with: tembrix2-sweep plan SWEEP.toml %s"
                             % (directory, directory))
        except (OSError, ValueError) as e:
            raise SweepError("%s: cannot be read: %s" % (path, e))
        self.cases = self.plan["cases"]
        self.by_name = {c["case"]: c for c in self.cases}
        self.axes = self.plan["axes"]

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def outcome_path(self, case):
        return self.path(".sweep", "outcomes", case + ".json")

    def outcome(self, case):
        """The case's outcome record, or None when it has none (or one a crash cut short)."""
        try:
            with open(self.outcome_path(case)) as f:
                return json.load(f)
        except (FileNotFoundError, ValueError):
            return None

    def pending(self):
        return [c["case"] for c in self.cases if self.outcome(c["case"]) is None]


class CaseLock:
    """An exclusive lock on one case, held by this process until release().

    A POSIX record lock (fcntl) on a file of the case: the kernel drops it when the
    process ends however it ends (a kill, a lost node's lease on NFS), so a killed
    run leaves no stale lock to guess about, and NFS and the cluster file systems
    carry these locks between nodes. Lock files with a process id would need a rule
    for stale locks, and a process id means nothing on another node."""

    def __init__(self, sweep, case):
        self.path = sweep.path(".sweep", "locks", case)
        self.fd = None

    def acquire(self):
        fd = os.open(self.path, os.O_RDWR | os.O_CREAT, 0o644)
        try:
            fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as e:
            os.close(fd)
            if e.errno in (errno.EACCES, errno.EAGAIN):
                return False
            raise
        self.fd = fd
        return True

    def release(self):
        if self.fd is not None:
            os.close(self.fd)  # closing drops the lock
            self.fd = None


def clean_case(sweep, case):
    """Leaves in the case folder only its planned inputs, so a run after a killed one
    (or a rerun) starts from what a run by hand would start from."""
    keep = set(sweep.by_name[case]["inputs"])
    folder = sweep.path(case)
    for entry in os.listdir(folder):
        if entry in keep:
            continue
        p = os.path.join(folder, entry)
        if os.path.isdir(p) and not os.path.islink(p):
            shutil.rmtree(p)
        else:
            os.unlink(p)


def run_case(sweep, case):
    """Runs one case unless it has an outcome or another process holds it. Returns
    the outcome written, or None when the case was skipped."""
    lock = CaseLock(sweep, case)
    if not lock.acquire():
        return None
    try:
        if sweep.outcome(case) is not None:
            return None  # finished by another run between listing and locking
        with open(sweep.path(".sweep", "attempts", case), "a") as f:
            f.write("%s %d %.3f\n" % (socket.gethostname(), os.getpid(), time.time()))
        started = time.time()
        try:
            clean_case(sweep, case)
            result = tembrix2.run(sweep.path(case), stdin=b"")
            seconds = time.time() - started
            if -result.status in STOPPING_SIGNALS or ENDING.is_set():
                # Stopped from outside, not by its input: no outcome, and no new case
                # either, since the signal is most likely for this whole process too.
                STOPPED.set()
                return None
            record = describe_run(sweep, case, result)
        except Exception as e:  # the sweep could not run the case: recorded as failed
            seconds = time.time() - started
            record = {"status": "failed", "exit": "", "detail": first_line("%s: %s" % (
                type(e).__name__, e))}
        record.update(case=case, seconds=round(seconds, 6), host=socket.gethostname(),
                      finished=time.time())
        if ENDING.is_set():
            return None
        write_atomically(sweep.outcome_path(case), json.dumps(record, indent=1) + "\n",
                         durable=False)
        return record
    finally:
        lock.release()


def first_line(text):
    for line in str(text).splitlines():
        if line.strip():
            return line.strip()
    return ""


def sweep_nbc(sweep, case):
    try:
        return parameter_values(sweep.path(case, PARAMETER_FILE)).get("nbc")
    except Exception:
        return None


def describe_run(sweep, case, result):
    """The outcome record of a finished run of the program."""
    status = result.outcome
    record = {"status": status, "exit": result.status,
              "console": result.console, "error": result.errors,
              "detail": "", "mtot_kg": "", "iterations": "", "last_change": "",
              "check": "", "smallest_body_mass": None}
    if status == "negative-mass":
        record["detail"] = negative_mass_detail(result.error(), sweep_nbc(sweep, case))
    elif status != "ok":
        record["detail"] = first_line(result.diagnostic)
    history = history_last(sweep.path(case))
    if history:
        record["iterations"], record["last_change"] = history
    if status == "ok":
        state, rings = result.state, result.rings
        record["mtot_kg"] = float(state.mtot)
        record["smallest_body_mass"] = float(min(rings.body_mass))
        try:
            # One thread: a sweep runs its cases side by side already.
            record["check"] = check_verdict(tembrix2.check(state, rings, threads=1))
        except Exception as e:
            record["check"] = "error: %s" % first_line(e)
    return record


def negative_mass_detail(error, nbc):
    """'body B (ring R), mass M (code units)' of a run that ended in a negative body
    mass. Body 1 is the central body; body j of ring r is body 1 + (r - 1) * nbc + j."""
    ring = error.ring
    if ring is None and isinstance(nbc, int) and nbc > 0 and error.body >= 2:
        ring = (error.body - 2) // nbc + 1
    return "body %d (ring %s), mass %r (code units)" % (error.body, ring, error.mass)


def check_verdict(result):
    """'pass', or 'fail:' and the names of the checks that do not hold."""
    if result.holds:
        return "pass"
    return "fail: " + ", ".join(c.name for c in result.checks if not c.holds)


def history_last(folder):
    """(iterations, last mean relative change) from the last history file (1i, 2i, ...)."""
    numbers = [int(n[:-1]) for n in os.listdir(folder) if re.fullmatch(r"[1-9][0-9]*i", n)]
    if not numbers:
        return None
    with open(os.path.join(folder, "%di" % max(numbers))) as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    if not lines:
        return None
    fields = lines[-1].split()
    try:
        return int(fields[0]), float(fields[1].replace("D", "E"))
    except (IndexError, ValueError):
        return None


# ---------------------------------------------------------------- running locally

def remove_outcomes(sweep, which):
    """For --rerun: removes the outcomes of the cases to run again (every case, or
    the failed ones), each under its lock; a case another run holds is left."""
    for c in sweep.cases:
        case = c["case"]
        o = sweep.outcome(case)
        if o is None or (which == "failed" and o.get("status") != "failed"):
            continue
        lock = CaseLock(sweep, case)
        if lock.acquire():
            try:
                if os.path.exists(sweep.outcome_path(case)):
                    os.unlink(sweep.outcome_path(case))
            finally:
                lock.release()


class Progress:
    """One progress line on a terminal, plain lines in a log."""

    def __init__(self, total, already, stream=sys.stdout):
        self.total, self.done = total, already
        self.stream = stream
        self.tty = stream.isatty()
        self.counts = {}
        self.started = time.monotonic()
        self.ran = 0
        self.lock = threading.Lock()

    def update(self, record):
        with self.lock:
            self.done += 1
            self.ran += 1
            status = record["status"]
            self.counts[status] = self.counts.get(status, 0) + 1
            elapsed = time.monotonic() - self.started
            left = elapsed / self.ran * (self.total - self.done)
            outcomes = ", ".join("%s %d" % (s, self.counts[s]) for s in STATUSES
                                 if s in self.counts)
            if self.tty:
                self.stream.write("\r%d of %d done (%s), %s left\x1b[K"
                                  % (self.done, self.total, outcomes, clock(left)))
            else:
                self.stream.write("%s %s %.3f s (%d of %d done, %s left)\n"
                                  % (record["case"], status, record["seconds"],
                                     self.done, self.total, clock(left)))
            self.stream.flush()

    def end(self):
        if self.tty:
            self.stream.write("\n")


def clock(seconds):
    seconds = int(round(seconds))
    return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def run_cases(sweep, cases, jobs, progress=None):
    """Runs cases jobs at a time; returns the records written by this process."""
    records = []
    todo = list(cases)
    todo_lock = threading.Lock()

    def worker():
        while not STOPPED.is_set() and not ENDING.is_set():
            with todo_lock:
                if not todo:
                    return
                case = todo.pop(0)
            record = run_case(sweep, case)
            if record is not None:
                with todo_lock:
                    records.append(record)
                if progress:
                    progress.update(record)

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(max(1, jobs))]
    WORKERS.extend(threads)
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.2)  # with a timeout, so that a signal's handler runs at once
    return records


def kill_children():
    """Kills every process whose parent is this process (the programs of running cases)."""
    me = os.getpid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == me:  # the parent's pid follows the state
            try:
                os.kill(int(entry), signal.SIGKILL)
            except ProcessLookupError:
                pass


def end_with_children(signum, frame):
    """On SIGTERM, SIGHUP or SIGINT during a run: ends the programs this process started
    before it ends itself, so that no run of a case goes on writing into its folder once
    the case's lock is gone; the cases that were running have no outcome and run again."""
    ENDING.set()
    # A worker may be starting a program just as the signal comes: it is killed in the
    # next round. Once every worker has ended (each ends after its case, which ENDING
    # keeps without an outcome), no program can start any more.
    deadline = time.monotonic() + WORKERS_GRACE
    while True:
        kill_children()
        if not any(t.is_alive() for t in WORKERS) or time.monotonic() > deadline:
            break
        time.sleep(0.05)
    kill_children()
    sys.stderr.write("\ntembrix2-sweep: ended by signal %d: the cases that were running have no "
                     "outcome and run again with the next run\n" % signum)
    sys.stderr.flush()
    os._exit(128 + signum)


def run_local(sweep, jobs):
    pending = sweep.pending()
    total = len(sweep.cases)
    progress = Progress(total, total - len(pending))
    records = run_cases(sweep, pending, jobs, progress)
    progress.end()
    failed = [r["case"] for r in records if r["status"] == "failed"]
    left = sweep.pending()
    print("%d cases run, %d pending%s" % (len(records), len(left),
                                         " (held by another run)" if left else ""))
    if failed:
        print("failed: %s (tembrix2-sweep status %s; run --rerun failed to try again)"
              % (" ".join(failed), sweep.dir))
        return 1
    return 0


# ---------------------------------------------------------------- Slurm

def package_path():
    """The folder from which this process imported the tembrix2 package."""
    return os.path.dirname(os.path.dirname(os.path.abspath(tembrix2.__file__)))


def sbatch_script(sweep, listing, tasks, per_task, max_running):
    throttle = "%%%d" % max_running if max_running else ""
    logs = sweep.path(".sweep", "logs", "sweep-%A_%a.out")
    command = [sys.executable, os.path.abspath(__file__), "task", sweep.dir,
               "--cases", listing, "--per-task", str(per_task)]
    python_path = [package_path()] + [p for p in os.environ.get("PYTHONPATH", "").split(":") if p]
    return "\n".join([
        "#!/bin/bash",
        "# One job array of tembrix2-sweep: task i runs cases i*%d+1 to (i+1)*%d of" % (per_task, per_task),
        "# %s, each unless it is done or held by another run." % listing,
        "#SBATCH --job-name=tembrix2-sweep",
        "#SBATCH --array=0-%d%s" % (tasks - 1, throttle),
        "#SBATCH --output=%s" % logs,
        "#SBATCH --ntasks=1",
        "export PYTHONPATH=%s" % shlex.quote(":".join(dict.fromkeys(python_path))),
        "exec %s" % " ".join(shlex.quote(a) for a in command),
        ""])


def run_slurm(sweep, per_task, max_running, sbatch_args, wait):
    pending = sweep.pending()
    if not pending:
        print("no pending case")
        return 0
    if per_task is None:
        per_task = max(1, math.ceil(len(pending) / 1000))  # Slurm's default array limit is 1001
    tasks = math.ceil(len(pending) / per_task)
    stamp = time.strftime("%Y%m%d-%H%M%S") + "-%d" % os.getpid()
    listing = sweep.path(".sweep", "slurm", "cases-%s.txt" % stamp)
    write_atomically(listing, "".join(c + "\n" for c in pending))
    script = sweep.path("sweep.sbatch")
    write_atomically(script, sbatch_script(sweep, listing, tasks, per_task, max_running))
    command = ["sbatch", "--parsable"] + (["--wait"] if wait else []) + sbatch_args + [script]
    try:
        p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except FileNotFoundError:
        raise SweepError("sbatch is not on the PATH: is this a Slurm login node?")
    first = p.stdout.readline().strip()
    if first:
        print("submitted job array %s: %d tasks of at most %d cases for %d pending cases"
              % (first.split(";")[0], tasks, per_task, len(pending)), flush=True)
    rest, err = p.communicate()
    if err.strip():
        sys.stderr.write(err)
    if not first:
        raise SweepError("sbatch did not submit the array (status %d)" % p.returncode)
    if wait:
        left = sweep.pending()
        print("job array %s ended with status %d; %d cases pending"
              % (first.split(";")[0], p.returncode, len(left)))
        return 0 if p.returncode == 0 else 1
    return 0


def run_task(sweep, listing, per_task):
    """One task of a job array: its share of the listed cases, one at a time."""
    task = os.environ.get("SLURM_ARRAY_TASK_ID")
    if task is None:
        raise SweepError("SLURM_ARRAY_TASK_ID is not set: 'task' runs inside a Slurm job array")
    with open(listing) as f:
        cases = [l.strip() for l in f if l.strip()]
    mine = cases[int(task) * per_task:(int(task) + 1) * per_task]
    records = run_cases(sweep, mine, 1, Progress(len(mine), 0))
    return 1 if any(r["status"] == "failed" for r in records) else 0


# ---------------------------------------------------------------- status and collect

def status(sweep):
    counts = {}
    for c in sweep.cases:
        o = sweep.outcome(c["case"])
        s = o["status"] if o else "pending"
        counts[s] = counts.get(s, 0) + 1
    print("%s: %d cases" % (sweep.dir, len(sweep.cases)))
    for s in STATUSES:
        if s in counts:
            print("  %-14s %d" % (s, counts[s]))
    return 0


def summary_rows(sweep):
    rows = []
    for c in sweep.cases:
        o = sweep.outcome(c["case"]) or {"status": "pending"}
        row = {"case": c["case"]}
        for a in sweep.axes:
            row[a] = c["values"][a]
        for k in SUMMARY_COLUMNS_AFTER_AXES:
            row[k] = o.get(k, "")
        row["_smallest_body_mass"] = o.get("smallest_body_mass")
        rows.append(row)
    return rows


def collect(sweep):
    rows = summary_rows(sweep)
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    columns = ["case"] + sweep.axes + list(SUMMARY_COLUMNS_AFTER_AXES)
    w.writerow(columns)
    for r in rows:
        w.writerow([text_of(r[k]) if r[k] is not None else "" for k in columns])
    write_atomically(sweep.path("summary.csv"), out.getvalue())
    figure = sweep.path("feasibility.png")
    draw_feasibility(sweep, rows, figure)
    print("wrote %s and %s" % (sweep.path("summary.csv"), figure))
    return 0


COLOURS = {"ok": "#2ca02c", "negative-mass": "#d62728", "read-error": "#9467bd",
           "refused": "#ff7f0e", "fault": "#8c564b", "failed": "#000000",
           "pending": "#c7c7c7"}


def draw_feasibility(sweep, rows, path):
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.patches import Patch
    from matplotlib import cm, colors

    def distinct(axis):
        return sorted(set(r[axis] for r in rows), key=lambda v: (isinstance(v, str), v))

    order = sorted(sweep.axes, key=lambda a: -len(distinct(a)))
    x_axis = order[0]
    y_axis = order[1] if len(order) > 1 else None
    others = order[2:]
    xs = distinct(x_axis)
    ys = distinct(y_axis) if y_axis else [None]
    panels = sorted(set(tuple(r[a] for a in others) for r in rows),
                    key=lambda t: tuple((isinstance(v, str), v) for v in t))
    most_panels = 24  # beyond this the panels grow too small to read
    shown = panels[:most_panels]
    ncol = min(math.ceil(math.sqrt(len(shown))), 4)  # near a square of panels
    nrow = math.ceil(len(shown) / ncol)
    masses = [r["_smallest_body_mass"] for r in rows
              if r["status"] == "ok" and r["_smallest_body_mass"] and r["_smallest_body_mass"] > 0]
    shade = None
    if masses:
        lo, hi = min(masses), max(masses)
        shade = colors.LogNorm(lo, hi if hi > lo else lo * 10)
    greens = matplotlib.colormaps["Greens"]

    def colour(r):
        m = r["_smallest_body_mass"]
        if r["status"] == "ok" and shade is not None and m and m > 0:
            return greens(0.35 + 0.6 * float(shade(m)))
        return colors.to_rgba(COLOURS.get(r["status"], "#ffffff"))

    panel_w = max(3.0, min(7.0, 0.35 * len(xs) + 1.5))
    panel_h = max(1.6 if y_axis is None else 3.0, min(6.0, 0.3 * len(ys) + 1.5))
    side = 2.8  # inches right of the panels for the legend and the shade bar
    width, height = ncol * panel_w + side + 0.8, nrow * panel_h + 1.0
    fig = Figure(figsize=(width, height), dpi=100)
    FigureCanvasAgg(fig)
    grid = fig.add_gridspec(nrow, ncol, left=0.8 / width, right=1 - side / width,
                            bottom=0.75 / height, top=1 - 0.55 / height,
                            wspace=0.3, hspace=0.6 if nrow > 1 else 0.2)
    for i, key in enumerate(shown):
        ax = fig.add_subplot(grid[i // ncol, i % ncol])
        image = [[(1, 1, 1, 1)] * len(xs) for _ in ys]
        for r in rows:
            if tuple(r[a] for a in others) != key:
                continue
            image[ys.index(r[y_axis]) if y_axis else 0][xs.index(r[x_axis])] = colour(r)
        ax.imshow(image, origin="lower", aspect="auto", interpolation="nearest")
        ax.set_xticks(*ticks(xs))
        ax.set_xlabel(x_axis)
        if y_axis:
            ax.set_yticks(*ticks(ys))
            ax.set_ylabel(y_axis)
        else:
            ax.set_yticks([])
        ax.tick_params(axis="x", labelrotation=45 if len(xs) > 6 else 0)
        if others:
            ax.set_title(", ".join("%s = %s" % (a, short(v)) for a, v in zip(others, key)),
                         fontsize=9)
    present = [s for s in STATUSES if any(r["status"] == s for r in rows)]
    handles = [Patch(facecolor=greens(0.65) if s == "ok" else COLOURS[s], edgecolor="black",
                     label=s) for s in present]
    right = 1 - (side - 0.3) / width
    fig.legend(handles=handles, loc="upper left", bbox_to_anchor=(right, 1 - 0.55 / height),
               title="outcome", frameon=False)
    if shade is not None:
        bar_height = max(0.8, min(2.6, height - 2.6)) / height
        bar_ax = fig.add_axes([right + 0.15 / width, 0.75 / height, 0.22 / width, bar_height])
        mapper = cm.ScalarMappable(norm=shade, cmap=colors.LinearSegmentedColormap.from_list(
            "ok", [greens(0.35), greens(0.95)]))
        bar = fig.colorbar(mapper, cax=bar_ax)
        bar.set_label("ok: smallest ring body mass [kg]")
    title = "%d cases: outcome by %s%s" % (len(rows), x_axis, " and " + y_axis if y_axis else "")
    if len(panels) > len(shown):
        title += " (first %d of %d panels)" % (len(shown), len(panels))
    fig.suptitle(title, x=(0.8 + (width - side - 0.8) / 2) / width, y=1 - 0.12 / height,
                 va="top")
    tmp = path + ".tmp-%d.png" % os.getpid()
    try:
        fig.savefig(tmp)
        os.replace(tmp, path)
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def short(v):
    return "%.4g" % v if isinstance(v, float) else str(v)


def ticks(values):
    """Tick positions and labels, at most about 12 of them."""
    step = max(1, math.ceil(len(values) / 12))
    positions = list(range(0, len(values), step))
    return positions, [short(values[i]) for i in positions]


# ---------------------------------------------------------------- command line

def parser():
    p = argparse.ArgumentParser(prog="tembrix2-sweep", description=__doc__.split("\n\n")[0])
    sub = p.add_subparsers(dest="command", required=True)
    s = sub.add_parser("plan", help="one folder per case, and DIR/cases.csv")
    s.add_argument("description", metavar="SWEEP.toml")
    s.add_argument("dir", metavar="DIR")
    s = sub.add_parser("run", help="run the pending cases here or as a Slurm job array")
    s.add_argument("dir", metavar="DIR")
    s.add_argument("--jobs", type=int, default=os.cpu_count() or 1,
                   help="cases at a time on this machine (default: the core count)")
    s.add_argument("--rerun", choices=("failed", "all"),
                   help="run again the failed cases, or every case")
    s.add_argument("--slurm", action="store_true", help="submit one Slurm job array")
    s.add_argument("--max-running", type=int, metavar="M",
                   help="at most M tasks of the array at once (%%M)")
    s.add_argument("--cases-per-task", type=int, metavar="K",
                   help="cases each task runs (default: 1, more beyond 1000 cases)")
    s.add_argument("--sbatch", default="", metavar="ARGS",
                   help="more sbatch options, as one string (e.g. \"--partition=short --time=10\")")
    s.add_argument("--wait", action="store_true",
                   help="wait for the array and exit with its status")
    s = sub.add_parser("status", help="counts of pending, done by outcome and failed")
    s.add_argument("dir", metavar="DIR")
    s = sub.add_parser("collect", help="DIR/summary.csv and DIR/feasibility.png")
    s.add_argument("dir", metavar="DIR")
    s = sub.add_parser("task", help=argparse.SUPPRESS)  # what sweep.sbatch runs
    s.add_argument("dir")
    s.add_argument("--cases", required=True)
    s.add_argument("--per-task", type=int, required=True)
    return p


def main(argv=None):
    args = parser().parse_args(argv)
    try:
        if args.command == "plan":
            n = plan(args.description, args.dir)
            print("planned %d cases in %s" % (n, os.path.abspath(args.dir)))
            return 0
        sweep = Sweep(args.dir)
        if args.command == "status":
            return status(sweep)
        if args.command == "collect":
            return collect(sweep)
        if args.command in ("run", "task") and not getattr(args, "slurm", False):
            for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                signal.signal(signum, end_with_children)
        if args.command == "task":
            return run_task(sweep, args.cases, args.per_task)
        for option, value in (("--jobs", args.jobs), ("--max-running", args.max_running),
                              ("--cases-per-task", args.cases_per_task)):
            if value is not None and value < 1:
                raise SweepError("%s must be at least 1" % option)
        if not args.slurm and (args.max_running or args.cases_per_task or args.sbatch
                               or args.wait):
            raise SweepError("--max-running, --cases-per-task, --sbatch and --wait go with --slurm")
        if args.rerun:
            remove_outcomes(sweep, args.rerun)
        if args.slurm:
            return run_slurm(sweep, args.cases_per_task, args.max_running,
                             shlex.split(args.sbatch), args.wait)
        return run_local(sweep, args.jobs)
    except SweepError as e:
        print("tembrix2-sweep: %s" % e, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
