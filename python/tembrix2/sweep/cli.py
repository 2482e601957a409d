"""The command tembrix2-sweep (also python3 -m tembrix2.sweep).

Exit status: 0 when everything asked was done; 1 when a case a run was given failed or
is left pending, a Slurm job array ended badly, status --verify found a state file
that differs from its outcome, or a file could not be read or written (a full or
read-only disk, a quota: one line names the file and the reason); 2 on a bad
description (one of more cases than --max-cases allows among them), a bad DIR or a
bad command line.
"""

import argparse
import os
import shlex
import signal
import sys

from .common import SweepError, usable_cpus
from .description import MAX_CASES
from .plan import plan
from .runner import KEEP, Progress, end_with_children, report, run_cases
from .slurm import run_slurm, run_task
from .store import StoreError, Sweep, remove_outcomes
from .scan import scan_description
from .summary import collect, status

KEEP_HELP = ("what to keep of each case's files once its outcome is recorded: all (every "
             "file the program wrote), tables (all but the initial-state file: the ring table, "
             "the history and the program's other small files), outcome (none of them: the "
             "folder keeps only its inputs). The outcome always holds what summary.csv needs "
             "and the state file's size and SHA-256 (default: all)")


MAX_CASES_HELP = ("refuse a description of more cases than N, before anything is written "
                  "(default: %d)" % MAX_CASES)


def positive_count(text):
    """An integer of at least 1, for argparse.

    Parameters
    ----------
    text : str
        The argument as given.

    Returns
    -------
    int

    Raises
    ------
    argparse.ArgumentTypeError
        For anything else.
    """
    try:
        value = int(text)
    except ValueError:
        raise argparse.ArgumentTypeError("%r is not an integer" % text)
    if value < 1:
        raise argparse.ArgumentTypeError("must be at least 1, not %d" % value)
    return value


def parser():
    """The command line's parser.

    Returns
    -------
    argparse.ArgumentParser
    """
    p = argparse.ArgumentParser(prog="tembrix2-sweep",
                                description="plan, run, resume and summarise many runs of tembrix2",
                                epilog=__doc__.split("\n\n", 1)[1].strip(),
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="command", required=True, metavar="COMMAND")
    s = sub.add_parser("plan", help="one folder per case, and DIR/cases.csv")
    s.add_argument("description", metavar="SWEEP.toml")
    s.add_argument("dir", metavar="DIR")
    s.add_argument("--max-cases", type=positive_count, default=MAX_CASES, metavar="N",
                   help=MAX_CASES_HELP)
    s = sub.add_parser("run", help="run the pending cases here or as a Slurm job array")
    s.add_argument("dir", metavar="DIR")
    s.add_argument("--jobs", type=int, default=None,
                   help="cases at a time on this machine (default: the CPUs this process "
                        "may use, %d here)" % usable_cpus())
    s.add_argument("--rerun", choices=("failed", "all"),
                   help="run again the failed cases, or every case")
    s.add_argument("--keep", choices=KEEP, default="all", help=KEEP_HELP)
    s.add_argument("--slurm", action="store_true", help="submit one Slurm job array")
    s.add_argument("--max-running", type=int, metavar="M",
                   help="at most M tasks of the array at once (%%M)")
    s.add_argument("--cases-per-task", type=int, metavar="K",
                   help="cases each task runs (default: 1, more beyond 1000 cases)")
    s.add_argument("--cpus-per-task", type=int, default=1, metavar="C",
                   help="CPUs Slurm gives each task (default: 1)")
    s.add_argument("--requeue", action="store_true",
                   help="let Slurm requeue a task whose node failed; its unfinished cases "
                        "run again")
    s.add_argument("--sbatch", default="", metavar="ARGS",
                   help="more sbatch options, as one string (e.g. \"--partition=short --time=10\")")
    s.add_argument("--wait", action="store_true",
                   help="wait for the array; exit 1 unless it ended well with every case done")
    s = sub.add_parser("status", help="counts of pending, done by outcome and failed")
    s.add_argument("dir", metavar="DIR")
    s.add_argument("--verify", action="store_true",
                   help="check every kept state file against the size and SHA-256 of its "
                        "outcome; exit 1 naming the cases that differ")
    s = sub.add_parser("collect", help="DIR/summary.csv and DIR/feasibility.png")
    s.add_argument("dir", metavar="DIR")
    s = sub.add_parser("scan", help="every case solved in this process, no case folders: "
                                    "DIR/summary.csv and DIR/feasibility.png")
    s.add_argument("description", metavar="SWEEP.toml")
    s.add_argument("-o", "--output", metavar="DIR", default=None,
                   help="the folder of summary.csv and feasibility.png (default: the "
                        "description's folder)")
    s.add_argument("--jobs", type=int, default=None,
                   help="threads to solve on (default: the CPUs this process may use, %d here)"
                        % usable_cpus())
    s.add_argument("--max-cases", type=positive_count, default=MAX_CASES, metavar="N",
                   help=MAX_CASES_HELP)
    s = sub.add_parser("task", help="one task of a job array, as DIR/sweep.sbatch runs it: "
                                    "cases i*K+1 to (i+1)*K of LIST, i from SLURM_ARRAY_TASK_ID")
    s.add_argument("dir", metavar="DIR")
    s.add_argument("--cases", required=True, metavar="LIST", help="a file of case names, one a line")
    s.add_argument("--per-task", type=int, required=True, metavar="K", help="cases per task")
    s.add_argument("--keep", choices=KEEP, default="all", help="as for run")
    return p


def run_local(sweep, jobs, keep):
    """Runs the pending cases here, jobs at a time; the exit status.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    jobs : int
        Cases run at once.
    keep : str
        What --keep keeps of each case's files.

    Returns
    -------
    int
        The exit status.
    """
    pending = sweep.pending()
    total = len(sweep.cases)
    progress = Progress(total, total - len(pending))
    records, problems = run_cases(sweep, pending, jobs, keep, progress)
    progress.end()
    return report(sweep, pending, len(records), problems)


def main(argv=None):
    """Runs the command line argv (default: sys.argv[1:]); returns the exit status.

    Parameters
    ----------
    argv : list of str or None
        The arguments; None takes sys.argv[1:].

    Returns
    -------
    int
        The exit status.
    """
    args = parser().parse_args(argv)
    try:
        if args.command == "scan":
            if args.jobs is not None and args.jobs < 1:
                raise SweepError("--jobs must be at least 1")
            n = scan_description(args.description, args.output, args.jobs,
                                 max_cases=args.max_cases)
            print("solved %d cases" % n)
            return 0
        if args.command == "plan":
            n = plan(args.description, args.dir, args.max_cases)
            print("planned %d cases in %s" % (n, Sweep(args.dir).dir))
            return 0
        sweep = Sweep(args.dir)
        if args.command == "status":
            return status(sweep, args.verify)
        if args.command == "collect":
            return collect(sweep)
        if args.command == "task":
            for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
                signal.signal(signum, end_with_children)
            return run_task(sweep, args.cases, args.per_task, args.keep)
        for option, value in (("--jobs", args.jobs), ("--max-running", args.max_running),
                              ("--cases-per-task", args.cases_per_task),
                              ("--cpus-per-task", args.cpus_per_task)):
            if value is not None and value < 1:
                raise SweepError("%s must be at least 1" % option)
        if not args.slurm and (args.max_running or args.cases_per_task or args.sbatch
                               or args.wait or args.requeue or args.cpus_per_task != 1):
            raise SweepError("--max-running, --cases-per-task, --cpus-per-task, --requeue, "
                             "--sbatch and --wait go with --slurm")
        if args.slurm and args.jobs is not None:
            raise SweepError("--jobs is for a run on this machine; a job array runs one "
                             "case at a time per task")
        if args.rerun:
            remove_outcomes(sweep, args.rerun)
        if args.slurm:
            return run_slurm(sweep, args.cases_per_task, args.max_running, args.cpus_per_task,
                             args.requeue, args.keep, shlex.split(args.sbatch), args.wait)
        for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            signal.signal(signum, end_with_children)
        return run_local(sweep, args.jobs or usable_cpus(), args.keep)
    except SweepError as e:
        print("tembrix2-sweep: %s" % e, file=sys.stderr)
        return 2
    except StoreError as e:
        print("tembrix2-sweep: %s" % e, file=sys.stderr)
        return 1
    except OSError as e:  # a full or read-only disk, a quota: the file and the reason
        print("tembrix2-sweep: %s" % one_line(e), file=sys.stderr)
        return 1


def one_line(error):
    """An OSError as one line: the file (and the second file of a rename) and the
    reason.

    Parameters
    ----------
    error : OSError
        The error.

    Returns
    -------
    str
    """
    reason = error.strerror or str(error)
    files = [f for f in (error.filename, error.filename2) if f is not None]
    if not files:
        return reason
    return "%s: %s" % (" -> ".join(map(os.fsdecode, files)), reason)
