"""What every part of the sweep shares: its error, the outcomes' names, and writing a file
complete and flushed to disk. The program's own file names come from tembrix2.runfiles."""

import ctypes
import os
import socket
import threading

from .._native import OUTCOMES  # the outcomes of a run of the program, from the C++ list

# A case's status: an outcome of the program, or the sweep's own "failed" and "pending".
STATUSES = OUTCOMES + ("failed", "pending")


class SweepError(Exception):
    """An error the user must fix; the message is complete and printed as it is."""


def first_line(text):
    """The first line of text that is not blank, stripped ("" when there is none).

    Parameters
    ----------
    text : str
        The text.

    Returns
    -------
    str
    """
    for line in str(text).splitlines():
        if line.strip():
            return line.strip()
    return ""


def text_of(value):
    """A value for cases.csv and summary.csv: reals in shortest round-trip form.

    Parameters
    ----------
    value : int, float or str
        The value.

    Returns
    -------
    str
    """
    if isinstance(value, float):
        return repr(value)
    return str(value)


def usable_cpus():
    """The CPUs this process may run on (its affinity mask, as taskset or a batch system
    set it), not the machine's core count.

    Returns
    -------
    int
    """
    return len(os.sched_getaffinity(0)) or 1


def fsync_folder(path):
    """Flushes a folder's entries (names created, renamed or removed in it) to disk.

    Parameters
    ----------
    path : str
        The folder.
    """
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


_LIBC = ctypes.CDLL(None, use_errno=True)


def flush_file_system(path):
    """Flushes everything written to the file system that holds path to disk, in one
    syncfs(2): the data and names of many files for the price of one journal commit.
    OSError with the path when the kernel reports a write that did not reach the disk.

    Parameters
    ----------
    path : str
        A file or folder on that file system.
    """
    fd = os.open(path, os.O_RDONLY | os.O_CLOEXEC)
    try:
        if _LIBC.syncfs(fd) != 0:
            code = ctypes.get_errno()
            raise OSError(code, os.strerror(code), path)
    finally:
        os.close(fd)


def write_atomically(path, text):
    """Writes text to path complete or not at all: a temporary name in the same folder
    (unique to this host, process and thread), flushed to disk, renamed, and the folder
    flushed, so that after a crash the path holds the old text or the whole new one.
    OSError naming path (the temporary file removed) when any step fails.

    Parameters
    ----------
    path : str
        The file.
    text : str
        Its new text.
    """
    tmp = "%s.tmp-%s-%d-%d" % (path, socket.gethostname(), os.getpid(), threading.get_ident())
    try:
        with open(tmp, "w") as f:
            f.write(text)
            f.flush()
            os.fdatasync(f.fileno())  # the data and size; the rename and the folder's flush follow
        os.replace(tmp, path)
    except BaseException as e:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        if isinstance(e, OSError):  # named by the file asked for, not the temporary one
            raise OSError(e.errno, e.strerror, path) from None
        raise
    fsync_folder(os.path.dirname(path) or ".")
