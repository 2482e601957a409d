"""Running cases on this machine, a number at a time: for `run` and for each task of a
Slurm job array. Each case runs under its lock; whatever happens to it ends in an
outcome, except a signal to this process itself (Ctrl-C, scancel, a time limit), which
leaves the running cases without one so that the next run starts them again."""

import os
import signal
import socket
import subprocess
import sys
import threading
import time

from .. import Run, find_program
from .common import STATUSES, first_line
from .outcome import describe_run, failed, signal_detail
from .store import (CaseLock, StoreError, clean_case, commit_outcomes, drop_files, lock_is_held,
                    note_attempt, stage_outcome, written_files)

ENDING = threading.Event()   # set when this process was told to end: no outcome is written after
STOPPED = threading.Event()  # set when the store failed: no case is started after
WORKERS = []                 # the threads that run cases; only they start programs
COMMITTERS = []              # the recorders of outcomes, flushed before an ending process exits
# How long an ending process waits for its workers to see ENDING: a worker ends as soon
# as its program is killed, unless it is checking a large state, which is left unfinished.
WORKERS_GRACE = 10.0
# Ctrl-C, scancel and a batch system's time limit send these to the sweep and its programs
# alike, not always at the same moment: a program ended by one of them waits this long
# for the sweep's own signal before its case is recorded as failed.
STOP_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
STOP_GRACE = 2.0
# The program's messages for a file of its folder it could not create, write or close (a
# full disk, a quota, a read-only file system), which say nothing of the case's input: such
# a run is the sweep's failure (run again with --rerun failed), not the case's outcome.
WRITE_ERRORS = ("file cannot be opened or created", "file cannot be written",
                "file cannot be closed")
# What each --keep value keeps of the files a run wrote (see the command's --help).
KEEP = ("all", "tables", "outcome")


def start_program(sweep, case, lock):
    """Runs the program in the case's folder as from a shell (no arguments, nothing on
    standard input) with the case's lock, so that the lock holds while the program runs;
    the program is killed when this process ends, however it ends (even by SIGKILL), so
    the lock goes with it and the next run can start the case at once. Returns its
    tembrix2.Run.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    lock : CaseLock
        The case's lock.

    Returns
    -------
    tembrix2.Run
    """
    folder = sweep.path(case)
    command = [find_program()]
    done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                          pass_fds=(lock.fd,), process_group=GUARD.group())
    return Run(folder, command, done, written_files(sweep, case))


class Guard:
    """One process per run that kills the run's programs when the run ends, however it
    ends (even by SIGKILL): every program joins the guard's process group as it starts,
    and the guard waits on a pipe that only this process writes to. When this process
    ends, the kernel closes the pipe, the guard reads its end and kills its whole group.

    The other ways cost more per case or hold less: a wrapper that asks for
    PR_SET_PDEATHSIG (util-linux's setpriv) is one more exec a case, some 1 ms, a fifth
    of a small case; asking for it in a preexec_fn makes Python fork instead of vfork
    (numpy's BLAS stops and restarts its threads around every fork) and runs Python in a
    child forked from a process with threads, where a lock held by another thread
    deadlocks it. Joining a group is a setpgid in the child before its exec, which
    keeps the vfork spawn, and leaves no instant unguarded: the child holds its copy of
    the pipe until its exec, so the guard cannot see the end of this process before the
    program is in its group."""

    def __init__(self):
        self.lock = threading.Lock()
        self.process = None  # the guard: sh, its own process group's leader
        self.pipe = None     # the write end, never inherited (the guard's end ends it)

    def group(self):
        """The process group of the guard that kills the programs started in it, started
        now when it is not running (the first time, or after someone ended it).

        Returns
        -------
        int
            The group's id (the guard's process id), for a program to join at its start.
        """
        with self.lock:
            if self.process is None or self.process.poll() is not None:
                if self.pipe is not None:
                    os.close(self.pipe)
                read_end, self.pipe = os.pipe()  # both close on exec
                try:
                    # `read` ends at the pipe's end of file (or its line, never written);
                    # kill 0 signals the guard's whole group, itself included.
                    self.process = subprocess.Popen(
                        ["/bin/sh", "-c", "read _; kill -s KILL 0"], stdin=read_end,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, process_group=0)
                finally:
                    os.close(read_end)
            return self.process.pid


GUARD = Guard()


def dropped_files(record, folder, keep):
    """The names of the files of a run that --keep does not keep.

    Parameters
    ----------
    record : dict
        The case's outcome record.
    folder : str
        The case's folder.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.

    Returns
    -------
    list of str
    """
    if keep == "all" or record["status"] == "failed":
        return []  # a failed case's folder stays as it is, to see what went wrong
    written = [n for n in os.listdir(folder) if n not in record["inputs"]]
    if keep == "outcome":
        return written
    return [record["state_file"]] if record.get("state_file") in written else []


def run_case(sweep, case, committer, keep="all"):
    """Runs one case unless it has an outcome or another process holds it, and hands its
    outcome, staged, to committer, which records it and then releases the case's lock.
    Returns the outcome staged, or None when the case was skipped or this process is
    ending. StoreError when neither its outcome nor a failed one could be staged (the
    case stays pending) or its lock could not be taken.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    committer : Committer
        Records the outcome.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.

    Returns
    -------
    dict or None
    """
    lock = CaseLock(sweep, case)
    if not lock.acquire():
        return None
    handed = False
    try:
        if sweep.outcome(case) is not None:
            return None  # finished by another run between listing and locking
        folder = sweep.path(case)
        started = time.time()
        try:
            note_attempt(sweep, case)
            clean_case(sweep, case)
            result = start_program(sweep, case, lock)
        except StoreError as e:
            record = failed("the sweep's store: %s" % e)
        except Exception as e:
            record = failed("%s: %s" % (type(e).__name__, first_line(e)))
        else:
            if ENDING.is_set():
                return None
            if result.status < 0:
                if -result.status in STOP_SIGNALS and ENDING.wait(STOP_GRACE):
                    return None
                record = failed(signal_detail(-result.status), result.status)
            elif result.outcome != "ok" and any(e in result.diagnostic for e in WRITE_ERRORS):
                # The message and its condition, on one line.
                record = failed("the program could not write: %s"
                                % " ".join(result.diagnostic.split()), result.status)
            else:
                try:
                    record = describe_run(folder, result)
                except Exception as e:
                    record = failed("what the program wrote cannot be read: %s: %s"
                                    % (type(e).__name__, first_line(e)), result.status)
        record.update(case=case, seconds=round(time.time() - started, 6),
                      host=socket.gethostname(), finished=time.time(), keep=keep,
                      inputs=sweep.by_name[case]["inputs"])
        if ENDING.is_set():
            return None
        dropped = dropped_files(record, folder, keep)
        try:
            stage_outcome(sweep, case, record)
        except StoreError as e:
            if record["status"] == "failed":
                raise
            # The whole outcome did not fit; a short failed one may, with the reason.
            small = failed("its outcome could not be recorded: %s" % e)
            small.update(case=case, host=record["host"], finished=record["finished"],
                         seconds=record["seconds"], keep=keep, inputs=record["inputs"])
            try:
                stage_outcome(sweep, case, small)
            except StoreError:
                raise e from None
            record, dropped = small, []
        committer.hand(case, record, dropped, lock)
        handed = True
        return record
    finally:
        if not handed:
            lock.release()


class Committer:
    """Records staged outcomes in groups (group commit): while one group is flushed to
    disk the outcomes of the cases that end meanwhile gather for the next, so a case
    costs a share of a flush instead of a flush of its own, whatever the disk's speed.
    A case counts as done (on_recorded, the progress line, the run's records) only once
    its group is on disk; until then it holds its lock, so no other run can start it,
    and after a crash it has no outcome and runs again.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    on_recorded : callable
        Called with each record once it is on disk.
    """

    # Outcomes waiting at most, each holding its case's lock open: a worker waits for the
    # flush beyond this, so that a slow disk bounds the open descriptors (far below the
    # usual 1024) and the work a crash can cost.
    MOST_WAITING = 256

    def __init__(self, sweep, on_recorded):
        self.sweep = sweep
        self.on_recorded = on_recorded  # called with each record once it is on disk
        self.waiting = []               # (case, record, dropped files, lock)
        self.changed = threading.Condition()
        self.flushing = threading.Lock()
        self.closed = False
        self.error = None               # the StoreError that stopped the recording
        self.thread = threading.Thread(target=self._loop, daemon=True)
        self.thread.start()
        COMMITTERS.append(self)

    def hand(self, case, record, dropped, lock):
        """Takes a staged outcome and the case's lock, to record and release. The
        StoreError that stopped the recording, if one did (the lock is released).

        Parameters
        ----------
        case : str
            The case's name.
        record : dict
            Its outcome record, staged.
        dropped : list of str
            The files --keep drops once the outcome is recorded.
        lock : CaseLock
            The case's lock, released once the outcome is recorded.

        Returns
        -------
        StoreError or None
        """
        with self.changed:
            while len(self.waiting) >= self.MOST_WAITING and self.error is None:
                self.changed.wait()
            if self.error is not None:
                lock.release()
                raise self.error
            self.waiting.append((case, record, dropped, lock))
            self.changed.notify_all()

    def _loop(self):
        while True:
            with self.changed:
                while not self.waiting and not self.closed:
                    self.changed.wait()
                if not self.waiting:
                    return
            self.flush()

    def flush(self):
        """Records every outcome waiting now, as one group."""
        with self.flushing:
            with self.changed:
                group, self.waiting = self.waiting, []
                self.changed.notify_all()
            if not group:
                return
            try:
                if self.error is None:
                    commit_outcomes(self.sweep, [case for case, _, _, _ in group])
                    for case, record, dropped, _ in group:
                        for problem in drop_files(self.sweep, case, dropped):
                            # The outcome stands; a file --keep drops stays behind.
                            print("tembrix2-sweep: %s: %s" % (case, problem), file=sys.stderr,
                                  flush=True)
                        self.on_recorded(record)
            except StoreError as e:
                STOPPED.set()
                with self.changed:
                    self.error = e
                    self.changed.notify_all()
            finally:
                for _, _, _, lock in group:
                    lock.release()

    def close(self):
        """Records what is waiting and ends the recording; the StoreError that stopped
        it, or None.

        Returns
        -------
        StoreError or None
        """
        with self.changed:
            self.closed = True
            self.changed.notify_all()
        self.thread.join()
        self.flush()
        return self.error


class Progress:
    """One progress line on a terminal, plain lines in a log.

    Parameters
    ----------
    total : int
        The cases of the run.
    already : int
        Those done before it started.
    stream : file
        Where the line goes.
    """

    def __init__(self, total, already, stream=sys.stdout):
        self.total, self.done = total, already
        self.stream = stream
        self.tty = stream.isatty()
        self.counts = {}
        self.started = time.monotonic()
        self.ran = 0
        self.lock = threading.Lock()

    def update(self, record):
        """Counts one more finished case and shows it.

        Parameters
        ----------
        record : dict
            The case's outcome record.
        """
        with self.lock:
            self.done += 1
            self.ran += 1
            status = record["status"]
            self.counts[status] = self.counts.get(status, 0) + 1
            elapsed = time.monotonic() - self.started
            left = elapsed / self.ran * max(0, self.total - self.done)
            outcomes = ", ".join("%s %d" % (s, self.counts[s]) for s in STATUSES
                                 if s in self.counts)
            if self.tty:
                self.stream.write("\r%d of %d done (%s), %s left\x1b[K"
                                  % (self.done, self.total, outcomes, clock(left)))
            else:
                self.stream.write("%s %s %.3f s (%d of %d done, %s left)%s\n"
                                  % (record["case"], status, record["seconds"], self.done,
                                     self.total, clock(left),
                                     ": " + record["detail"] if status == "failed" else ""))
            self.stream.flush()

    def end(self):
        """Ends the progress line."""
        if self.tty:
            self.stream.write("\n")


def clock(seconds):
    """H:MM:SS.

    Parameters
    ----------
    seconds : float
        A time.

    Returns
    -------
    str
    """
    seconds = int(round(seconds))
    return "%d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def run_cases(sweep, cases, jobs, keep="all", progress=None):
    """Runs cases jobs at a time. Returns (the records this process ran and recorded, the
    problems of the store that stopped it: one line each).

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    cases : list of str
        The cases' names.
    jobs : int
        Cases run at once.
    keep : str
        What --keep keeps of each case's files once its outcome is recorded.
    progress : Progress or None
        The progress line.

    Returns
    -------
    tuple
    """
    records = []
    problems = []
    todo = list(cases)
    todo_lock = threading.Lock()

    def recorded(record):
        with todo_lock:
            records.append(record)
        if progress:
            progress.update(record)

    committer = Committer(sweep, recorded)

    def worker():
        while not STOPPED.is_set() and not ENDING.is_set():
            with todo_lock:
                if not todo:
                    return
                case = todo.pop(0)
            try:
                run_case(sweep, case, committer, keep)
            except BaseException as e:  # a worker never ends silently: the run stops, loudly
                STOPPED.set()
                with todo_lock:
                    problems.append("%s: %s" % (case, e if isinstance(e, StoreError)
                                                else "%s: %s" % (type(e).__name__, e)))
                return

    threads = [threading.Thread(target=worker, daemon=True) for _ in range(max(1, jobs))]
    WORKERS.extend(threads)
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.2)  # with a timeout, so that a signal's handler runs at once
    error = committer.close()
    if error is not None:
        problems.append(str(error))
    return records, problems


def report(sweep, given, ran=None, problems=()):
    """Prints what became of the cases a run was given (ran: how many this process ran,
    None when it does not know); returns the exit status: 0 when every one of them is
    done with an outcome of the program, else 1.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    given : list of str
        The cases the run was given.
    ran : int or None
        How many this process ran.
    problems : sequence of str
        The problems of the store that stopped the run.

    Returns
    -------
    int
    """
    problems = list(problems)
    failed_cases, left, held = [], [], []
    for case in given:
        try:
            outcome = sweep.outcome(case)
            if outcome is None:
                (held if lock_is_held(sweep, case) else left).append(case)
            elif outcome["status"] == "failed":
                failed_cases.append(case)
        except (OSError, StoreError) as e:
            problems.append("%s: %s" % (case, e))
            left.append(case)
    print("%s%d pending" % ("" if ran is None else "%d cases run, " % ran, len(left) + len(held)))
    for problem in problems:
        print("tembrix2-sweep: %s" % problem, file=sys.stderr)
    if held:
        print("held by another run: %s" % " ".join(held))
    if left:
        print("not run: %s" % " ".join(left))
    if failed_cases:
        print("failed: %s (tembrix2-sweep status %s; run --rerun failed to try again)"
              % (" ".join(failed_cases), sweep.dir))
    sys.stdout.flush()
    sys.stderr.flush()
    return 1 if failed_cases or left or held or problems else 0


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
    the case's lock is gone; the cases that were running have no outcome and run again.

    Parameters
    ----------
    signum : int
        The signal.
    frame : frame or None
        As the signal module passes it.
    """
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
    # The cases that ended before the signal keep their outcomes: the waiting group is
    # recorded (unless a flush is under way in another thread and takes too long).
    for committer in COMMITTERS:
        if committer.flushing.acquire(timeout=WORKERS_GRACE):
            committer.flushing.release()
            committer.flush()
    sys.stderr.write("\ntembrix2-sweep: ended by signal %d: the cases that were running have no "
                     "outcome and run again with the next run\n" % signum)
    sys.stderr.flush()
    os._exit(128 + signum)
