"""The case store: a planned sweep's folder and its records in DIR/.sweep/ (the plan, a
lock, the attempts and the outcome of each case).

Every failure to read or write the store is a StoreError naming the file and the reason
(a full disk, a quota, a read-only file system, no locks), so that a run can end the
case it concerns instead of losing it."""

import errno
import fcntl
import hashlib
import json
import os
import shutil
import socket
import struct
import time

from .common import SweepError, flush_file_system, fsync_folder

# The folder a plan is written in before it takes its place (see plan.PLAN_TMP).
HALF_PLAN = ".plan-tmp"

# struct flock as fcntl(2) takes it on Linux (x86-64 and aarch64 alike): l_type and
# l_whence (short), l_start and l_len (off_t), l_pid (int), padded to 32 bytes.
_FLOCK = "hhqqi4x"
# Open file description locks (F_OFD_*) belong to the open file, not to the process:
# a program started with the lock's descriptor holds the lock as long as it runs, even
# when the sweep that started it was killed, so no second run can start the case
# while the first one's program still writes into its folder.
_SETLK = getattr(fcntl, "F_OFD_SETLK", 37)
_GETLK = getattr(fcntl, "F_OFD_GETLK", 36)


class StoreError(Exception):
    """A file of the store could not be read or written: what was done, the file and why.

    Parameters
    ----------
    doing : str
        What was done.
    path : str
        The file.
    error : OSError
        Why it failed.
    """

    def __init__(self, doing, path, error):
        reason = error.strerror if isinstance(error, OSError) and error.strerror else str(error)
        super().__init__("%s %s: %s" % (doing, path, reason))
        self.path = path
        self.errno = getattr(error, "errno", None)


class Sweep:
    """A planned sweep in its folder.

    Parameters
    ----------
    directory : str
        The sweep's folder.
    """

    def __init__(self, directory):
        self.dir = os.path.abspath(directory)
        path = os.path.join(self.dir, ".sweep", "plan.json")
        try:
            with open(path) as f:
                self.plan = json.load(f)
        except FileNotFoundError:
            if os.path.isdir(self.path(HALF_PLAN)):
                raise SweepError("%s holds a plan cut short (%s, no .sweep/plan.json); "
                                 "plan again with: tembrix2-sweep plan SWEEP.toml %s, which "
                                 "removes it first" % (directory, self.path(HALF_PLAN), directory))
            raise SweepError("%s holds no sweep (no .sweep/plan.json); "
                             "make one with: tembrix2-sweep plan SWEEP.toml %s"
                             % (directory, directory))
        except (OSError, ValueError) as e:
            raise SweepError("%s: cannot be read: %s" % (path, e))
        self.cases = self.plan["cases"]
        _remove_plan_leftover(self.path(HALF_PLAN))
        self.by_name = {c["case"]: c for c in self.cases}
        self.axes = self.plan["axes"]

    def path(self, *parts):
        """A path inside the sweep's folder.

        Parameters
        ----------
        *parts : str
            The path's parts below the folder.

        Returns
        -------
        str
        """
        return os.path.join(self.dir, *parts)

    def outcome_path(self, case):
        """Where the case's outcome is recorded.

        Parameters
        ----------
        case : str
            The case's name.

        Returns
        -------
        str
        """
        return self.path(".sweep", "outcomes", case + ".json")

    def outcome(self, case):
        """The case's outcome record, or None when it has none (or one a crash cut short).

        Parameters
        ----------
        case : str
            The case's name.

        Returns
        -------
        dict or None
        """
        try:
            with open(self.outcome_path(case)) as f:
                return json.load(f)
        except (FileNotFoundError, ValueError):
            return None
        except OSError as e:
            raise StoreError("cannot read", self.outcome_path(case), e)

    def pending(self):
        """The cases without an outcome, in plan order.

        Returns
        -------
        list of str
        """
        return [c["case"] for c in self.cases if self.outcome(c["case"]) is None]


def take_lock(path):
    """An exclusive record lock (F_OFD_SETLK) on the file path, made when missing: the
    open descriptor that holds it, or None when another holder has it. StoreError when
    the file cannot be opened or the lock cannot be taken.

    Parameters
    ----------
    path : str
        The lock file.

    Returns
    -------
    int or None
    """
    try:
        fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o644)
    except OSError as e:
        raise StoreError("cannot open the lock", path, e)
    try:
        fcntl.fcntl(fd, _SETLK, struct.pack(_FLOCK, fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
    except OSError as e:
        os.close(fd)
        if e.errno in (errno.EACCES, errno.EAGAIN):
            return None
        raise StoreError("cannot take the lock", path, e)
    return fd


def _remove_plan_leftover(folder):
    """Removes the emptied .plan-tmp a plan killed after it moved .sweep into place
    leaves (at most its lock file). Quietly: on a read-only disk it stays, harmlessly."""
    if not os.path.isdir(folder):
        return
    try:
        if os.path.exists(os.path.join(folder, ".lock")):
            os.unlink(os.path.join(folder, ".lock"))
        os.rmdir(folder)
    except OSError:
        pass


class CaseLock:
    """An exclusive lock on one case, held until release() and by the programs started
    with its descriptor (pass_fds) until they end.

    A record lock of the kernel on a file of the case: it goes when its holders end,
    however they end (a kill, a lost node's lease on NFS), so a killed run leaves no
    stale lock to guess about, and NFS and the cluster file systems carry these locks
    between nodes. Lock files with a process id would need a rule for stale locks, and
    a process id means nothing on another node.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    """

    def __init__(self, sweep, case):
        self.path = sweep.path(".sweep", "locks", case)
        self.fd = None

    def acquire(self):
        """True when this lock now holds the case, False when someone else holds it.
        StoreError when the lock file cannot be opened or the lock cannot be taken.

        Returns
        -------
        bool
        """
        self.fd = take_lock(self.path)
        return self.fd is not None

    def release(self):
        """Drops the lock (once the programs started with it have ended too)."""
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None


def lock_is_held(sweep, case):
    """True when a live process (on any node that shares the lock) holds the case's lock.
    F_OFD_GETLK asks without taking it, so a lock file that merely exists reads as free.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.

    Returns
    -------
    bool
    """
    path = sweep.path(".sweep", "locks", case)
    try:
        fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
    except FileNotFoundError:
        return False
    try:
        asked = struct.pack(_FLOCK, fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        answer = fcntl.fcntl(fd, _GETLK, asked)
        return struct.unpack(_FLOCK, answer)[0] != fcntl.F_UNLCK
    finally:
        os.close(fd)


def note_attempt(sweep, case):
    """Appends 'HOST PID TIME' to the case's attempts: one line per start.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    """
    path = sweep.path(".sweep", "attempts", case)
    try:
        with open(path, "a") as f:
            f.write("%s %d %.3f\n" % (socket.gethostname(), os.getpid(), time.time()))
    except OSError as e:
        raise StoreError("cannot append the attempt to", path, e)


def attempts(sweep, case):
    """How many times the case was started.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.

    Returns
    -------
    int
    """
    try:
        with open(sweep.path(".sweep", "attempts", case)) as f:
            return sum(1 for line in f if line.strip())
    except FileNotFoundError:
        return 0


def clean_case(sweep, case):
    """Leaves in the case folder only its planned inputs, so a run after a killed one
    (or a rerun) starts from what a run by hand would start from, and removes an outcome
    a killed run staged but never recorded.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    """
    try:
        os.unlink(staged_path(sweep, case))
    except FileNotFoundError:
        pass
    keep = set(sweep.by_name[case]["inputs"])
    folder = sweep.path(case)
    for entry in os.listdir(folder):
        if entry not in keep:
            remove_entry(os.path.join(folder, entry))


def remove_entry(path):
    """Removes a file, a link or a whole folder.

    Parameters
    ----------
    path : str
        What to remove.
    """
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    else:
        os.unlink(path)


def written_files(sweep, case):
    """The files in the case folder that are not its planned inputs: what the run wrote.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.

    Returns
    -------
    list of str
    """
    keep = set(sweep.by_name[case]["inputs"])
    folder = sweep.path(case)
    return sorted(os.path.join(folder, e) for e in os.listdir(folder) if e not in keep)


def digest(path):
    """(size in bytes, SHA-256 in hex) of a file.

    Parameters
    ----------
    path : str
        The file.

    Returns
    -------
    tuple
    """
    h = hashlib.sha256()
    size = 0
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 20)
            if not block:
                break
            size += len(block)
            h.update(block)
    return size, h.hexdigest()


def staged_path(sweep, case):
    """Where the case's outcome waits for the flush that records it.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.

    Returns
    -------
    str
    """
    return sweep.path(".sweep", "outcomes", case + ".staged")


def stage_outcome(sweep, case, record):
    """Writes the case's outcome under its staged name, not yet flushed: it counts only
    once commit_outcomes has renamed it. StoreError (nothing staged) when it cannot be
    written.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    record : dict
        The outcome record.
    """
    path = staged_path(sweep, case)
    try:
        with open(path, "w") as f:
            f.write(json.dumps(record, indent=1) + "\n")
    except OSError as e:
        try:
            os.unlink(path)
        except OSError:
            pass
        raise StoreError("cannot write the outcome", path, e)


def commit_outcomes(sweep, cases):
    """Records the staged outcomes of cases, durably and as one group: one flush of the
    file system puts every file the cases' runs wrote and their staged outcomes on disk,
    then each outcome takes its name and the names are flushed. After a crash a case has
    its whole outcome, vouching for files that are on disk, or none (and runs again).
    StoreError when a step fails; the outcomes not yet renamed stay unrecorded.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    cases : list of str
        The cases' names.
    """
    try:
        flush_file_system(sweep.dir)
    except OSError as e:
        raise StoreError("cannot flush the outcomes to disk in", sweep.dir, e)
    for case in cases:
        try:
            os.replace(staged_path(sweep, case), sweep.outcome_path(case))
        except OSError as e:
            raise StoreError("cannot record the outcome", sweep.outcome_path(case), e)
    folder = sweep.path(".sweep", "outcomes")
    try:
        fsync_folder(folder)
    except OSError as e:
        raise StoreError("cannot flush the outcomes' names in", folder, e)


def drop_files(sweep, case, dropped):
    """Deletes the files of a case --keep does not keep, once its outcome is recorded.
    Returns the files that could not be deleted, each with the reason.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    dropped : list of str
        The files' names.

    Returns
    -------
    list of str
    """
    left = []
    for name in dropped:
        try:
            os.unlink(sweep.path(case, name))
        except FileNotFoundError:
            pass
        except OSError as e:
            left.append("cannot delete %s as --keep asks: %s" % (sweep.path(case, name), e.strerror))
    return left


def remove_outcome(sweep, case):
    """Removes the case's outcome so that it runs again.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    case : str
        The case's name.
    """
    path = sweep.outcome_path(case)
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass
    except OSError as e:
        raise StoreError("cannot remove the outcome", path, e)


def remove_outcomes(sweep, which):
    """For --rerun: removes the outcomes of the cases to run again (every case, or the
    failed ones), each under its lock; a case another run holds is left.

    Parameters
    ----------
    sweep : Sweep
        The planned sweep.
    which : str
        "all" or "failed".
    """
    for c in sweep.cases:
        case = c["case"]
        o = sweep.outcome(case)
        if o is None or (which == "failed" and o.get("status") != "failed"):
            continue
        lock = CaseLock(sweep, case)
        if lock.acquire():
            try:
                remove_outcome(sweep, case)
            finally:
                lock.release()
