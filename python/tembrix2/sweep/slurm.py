"""The pending cases as one Slurm job array: DIR/sweep.sbatch, whose task i runs its
share of a listing of cases one after the other, each as `run` would."""

import math
import os
import shlex
import subprocess
import sys
import time

from .. import __file__ as package_init
from .common import SweepError, write_atomically
from .runner import Progress, report, run_cases


def package_path():
    """The folder from which this process imported the tembrix2 package.

    Returns
    -------
    str
    """
    return os.path.dirname(os.path.dirname(os.path.abspath(package_init)))


def sbatch_quote(text):
    """text as one argument of an #SBATCH line: sbatch reads double quotes and backslash
    escapes there (not single quotes).

    Parameters
    ----------
    text : str
        The argument.

    Returns
    -------
    str
    """
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def sbatch_script(sweep, listing, tasks, per_task, max_running, cpus, requeue, keep):
    """The text of sweep.sbatch: one array of tasks, each running per_task cases.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    listing : str
        The file that lists the array's cases.
    tasks : int
        The number of tasks.
    per_task : int
        Cases per task.
    max_running : int
        The most tasks running at once; 0 for no limit.
    cpus : int
        CPUs per task.
    requeue : bool
        Whether Slurm may requeue a task whose node failed.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.

    Returns
    -------
    str
    """
    throttle = "%%%d" % max_running if max_running else ""
    # %A and %a name the array and the task; a % of the folder's own path is doubled.
    logs = os.path.join(sweep.path(".sweep", "logs").replace("%", "%%"), "sweep-%A_%a.out")
    command = [sys.executable, "-m", "tembrix2.sweep", "task", sweep.dir, "--cases", listing,
               "--per-task", str(per_task), "--keep", keep]
    python_path = [package_path()] + [p for p in os.environ.get("PYTHONPATH", "").split(":") if p]
    return "\n".join([
        "#!/bin/bash",
        "# One job array of tembrix2-sweep: task i runs cases i*%d+1 to (i+1)*%d of" % (per_task, per_task),
        "# the listing, each unless it is done or held by another run.",
        "#SBATCH --job-name=tembrix2-sweep",
        "#SBATCH --array=0-%d%s" % (tasks - 1, throttle),
        "#SBATCH --output=%s" % sbatch_quote(logs),
        "#SBATCH --ntasks=1",
        "#SBATCH --cpus-per-task=%d" % cpus,
    ] + (["#SBATCH --requeue"] if requeue else []) + [
        "export PYTHONPATH=%s" % shlex.quote(":".join(dict.fromkeys(python_path))),
        "exec %s" % " ".join(shlex.quote(a) for a in command),
        ""])


def run_slurm(sweep, per_task, max_running, cpus, requeue, keep, sbatch_args, wait):
    """Submits the pending cases as one job array; with wait, waits for it and returns 1
    unless it ended well with every case done.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    per_task : int
        Cases per task.
    max_running : int
        The most tasks running at once; 0 for no limit.
    cpus : int
        CPUs per task.
    requeue : bool
        Whether Slurm may requeue a task whose node failed.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.
    sbatch_args : list of str
        More arguments for sbatch.
    wait : bool
        Whether to wait for the array to end.

    Returns
    -------
    int
        The exit status.
    """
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
    write_atomically(script, sbatch_script(sweep, listing, tasks, per_task, max_running, cpus,
                                           requeue, keep))
    command = ["sbatch", "--parsable"] + (["--wait"] if wait else []) + sbatch_args + [script]
    try:
        p = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except FileNotFoundError:
        raise SweepError("sbatch is not on the PATH: is this a Slurm login node?")
    first = p.stdout.readline().strip()
    if first:
        print("submitted job array %s: %d tasks of at most %d cases for %d pending cases"
              % (first.split(";")[0], tasks, per_task, len(pending)), flush=True)
    _, err = p.communicate()
    if err.strip():
        sys.stderr.write(err)
    if not first:
        raise SweepError("sbatch did not submit the array (status %d)" % p.returncode)
    if not wait:
        return 0
    print("job array %s ended with status %d" % (first.split(";")[0], p.returncode))
    status = report(sweep, pending)
    return 1 if p.returncode != 0 else status


def run_task(sweep, listing, per_task, keep):
    """One task of a job array: its share of the listed cases, one at a time.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    listing : str
        The file that lists the array's cases.
    per_task : int
        Cases per task.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.

    Returns
    -------
    int
        The exit status.
    """
    task = os.environ.get("SLURM_ARRAY_TASK_ID")
    if task is None:
        raise SweepError("SLURM_ARRAY_TASK_ID is not set: 'task' runs inside a Slurm job array")
    try:
        with open(listing) as f:
            cases = [line.strip() for line in f if line.strip()]
    except OSError as e:
        raise SweepError("%s: cannot be read: %s" % (listing, e.strerror))
    mine = cases[int(task) * per_task:(int(task) + 1) * per_task]
    records, problems = run_cases(sweep, mine, 1, keep, Progress(len(mine), 0))
    return report(sweep, mine, len(records), problems)
