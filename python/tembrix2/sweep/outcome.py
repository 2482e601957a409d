"""What a case's outcome record says about a finished run of the program: its status,
exit, a one-line detail, the figures summary.csv shows, and the state file's size and
SHA-256 for status --verify."""

import os
import signal

from .. import check
from ..runfiles import read_history
from .common import first_line
from .store import digest

# Why the kernel or someone else may have ended a program with a signal, in a word.
SIGNAL_HINTS = {
    signal.SIGKILL: "a memory limit or the OOM killer?",
    signal.SIGXCPU: "a CPU-time limit (ulimit -t, a batch system's limit)?",
    signal.SIGXFSZ: "a file-size limit (ulimit -f)?",
    signal.SIGSEGV: "the program crashed",
    signal.SIGBUS: "the program crashed (or its file system went away)",
    signal.SIGILL: "the program crashed (built for another processor?)",
    signal.SIGFPE: "the program crashed",
    signal.SIGABRT: "the program aborted",
    signal.SIGTERM: "stopped by someone else than this sweep",
    signal.SIGINT: "stopped by someone else than this sweep",
    signal.SIGHUP: "stopped by someone else than this sweep",
}


def signal_detail(signum):
    """'killed by SIGKILL: a memory limit or the OOM killer?' and the like.

    Parameters
    ----------
    signum : int
        The signal that ended the program.

    Returns
    -------
    str
    """
    try:
        name = signal.Signals(signum).name
    except ValueError:
        name = "signal %d" % signum
    hint = SIGNAL_HINTS.get(signum)
    return "killed by %s%s" % (name, ": " + hint if hint else "")


def failed(detail, exit_status=""):
    """The record of a case the sweep could not run to an outcome of the program.

    Parameters
    ----------
    detail : str
        Why.
    exit_status : int or str
        The program's exit status, "" when it did not run.

    Returns
    -------
    dict
    """
    return {"status": "failed", "exit": exit_status, "detail": detail, "mtot_kg": "",
            "iterations": "", "last_change": "", "check": "", "smallest_body_mass": None}


def describe_run(folder, result):
    """The outcome record of a finished run of the program in folder (a tembrix2.Run
    that ended by itself: exit status 0 or more).

    Parameters
    ----------
    folder : str
        The case's folder.
    result : tembrix2.Run
        The run.

    Returns
    -------
    dict
    """
    status = result.outcome
    record = {"status": status, "exit": result.status,
              "console": result.console, "error": result.errors,
              "detail": "", "mtot_kg": "", "iterations": "", "last_change": "",
              "check": "", "smallest_body_mass": None}
    if status == "negative-mass":
        record["detail"] = negative_mass_detail(result.error())
    elif status == "negative-total-mass":
        record["detail"] = result.detail  # the total, "-3.1e31 kg"
    elif status != "ok":
        record["detail"] = first_line(result.diagnostic)
    history = read_history(folder).last()
    if history:
        record["iterations"], record["last_change"] = history
    if status == "ok":
        state, rings = result.state, result.rings
        record["state_file"] = os.path.basename(result.state_path)
        record["state_size"], record["state_sha256"] = digest(result.state_path)
        record["mtot_kg"] = float(state.mtot)
        record["smallest_body_mass"] = float(min(rings.body_mass))
        try:
            # One thread: a sweep runs its cases side by side already.
            record["check"] = check_verdict(check(state, rings, threads=1))
        except Exception as e:
            record["check"] = "error: %s" % first_line(e)
    return record


def negative_mass_detail(error):
    """'body B (ring R), mass M (code units)' of a run that ended in a negative body
    mass (error: its NegativeMassError, or anything with body, ring and mass). Body 1 is
    the central body, ring None.

    Parameters
    ----------
    error : NegativeMassError
        The run's error.

    Returns
    -------
    str
    """
    return "body %d (ring %s), mass %r (code units)" % (error.body, error.ring, error.mass)


def check_verdict(result):
    """'pass', or 'fail:' and the names of the checks that do not hold.

    Parameters
    ----------
    result : tembrix2.CheckResult
        The state's checks.

    Returns
    -------
    str
    """
    if result.holds:
        return "pass"
    return "fail: " + ", ".join(c.name for c in result.checks if not c.holds)
