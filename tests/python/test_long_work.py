"""Long work of the module in a child process: Ctrl-C (SIGINT) raises KeyboardInterrupt
within a second on one thread and on every thread, with every worker stopped; a thread request
beyond the usable CPUs starts no more threads than there are usable CPUs; memory running out
raises MemoryError instead of ending the interpreter."""

import os
import signal
import subprocess
import sys
import time

import pytest

import tembrix2

# The largest set-up: its solve takes many seconds on any thread count; its matrices alone
# (16 MB) do not fit in the 24 MiB the memory test leaves beside the threads' stacks.
LARGEST = {"ncirc": 1000, "nbc": 1000, "iphase": 1}
# A scan of 240 mid-sized set-ups: many seconds of work on a quiet machine, in one call of
# the native module.
SCAN = "tembrix2.scan({'ncirc': 300, 'nbc': 300, 'iphase': 1}, {'fcen': [0.5 + i / 1000 for i in range(240)]}, " \
       "threads=THREADS, progress=False, round=True)"

WORK = {
    "scan": SCAN,
    "solve": "tembrix2.solve(%r, threads=THREADS)" % (LARGEST,),
    # One read of the big state takes a fraction of a second on a quiet machine: the child reads
    # it again and again, so that the signal meets it inside a read.
    "read_state": "for _ in range(200): tembrix2.read_state(STATE)",
    # STATE is the big state's file for read_state, a run of BALANCED's bodies for balance.
    "balance": "tembrix2.balance(STATE, threads=THREADS)",
}
# 90,001 bodies: the balance's 8.1e9 pair terms take many seconds on any thread count.
BALANCED = {"ncirc": 300, "nbc": 300, "iphase": 1}

# The child: reports when the work starts, then how it ended and how many threads it has left.
CHILD = """
import os, signal, sys
import tembrix2
signal.signal(signal.SIGINT, signal.default_int_handler)
THREADS, STATE = {threads!r}, {state!r}
print("started", flush=True)
try:
    {work}
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", len(os.listdir("/proc/self/task")), flush=True)
"""


def usable_cpus():
    return len(os.sched_getaffinity(0))


def child(work, threads=None, state=None, preexec_fn=None):
    """A Python child doing one piece of work, its lines on a pipe."""
    code = CHILD.format(threads=threads, state=state, work=WORK[work])
    return subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, preexec_fn=preexec_fn)


@pytest.fixture(scope="module")
def big_state(runs, tmp_path_factory):
    """A state file of a million bodies (385 MB): the one-ring run's header and trailer around
    its second body repeated; read in about a second."""
    n = 1000000
    with open(runs["one_ring"].state_path, "rb") as f:
        lines = f.read().split(b"\r\n")
    header, body, trailer = lines[:8], lines[13:18], lines[-4:]
    header[6] = b"%12d" % n + header[6][12:]
    trailer[0] = trailer[0][:12] + b"%12d" % n + trailer[0][24:]
    path = tmp_path_factory.mktemp("big") / "big.dat"
    with open(path, "wb") as f:
        f.write(b"\r\n".join(header) + b"\r\n")
        f.write((b"\r\n".join(body) + b"\r\n") * n)
        f.write(b"\r\n".join(trailer))
    assert len(tembrix2.read_state(path)) == n
    return str(path)


@pytest.fixture(scope="module")
def balanced_state(tmp_path_factory):
    """The state file of a run of BALANCED."""
    return str(tembrix2.run(tmp_path_factory.mktemp("balanced"), BALANCED, check=True).state_path)


@pytest.mark.parametrize("threads", [1, None], ids=["one thread", "every thread"])
@pytest.mark.parametrize("work", ["scan", "solve", "read_state", "balance"])
def test_ctrl_c_raises_keyboard_interrupt_within_a_second(work, threads, big_state, balanced_state):
    p = child(work, threads, balanced_state if work == "balance" else big_state)
    try:
        assert p.stdout.readline() == "started\n", p.stderr.read()
        time.sleep(0.3)  # the child is inside the native call
        p.send_signal(signal.SIGINT)
        sent = time.monotonic()
        out, err = p.communicate(timeout=5)
        took = time.monotonic() - sent
    finally:
        p.kill()
        p.wait()
    words = out.split()
    assert words[:1] == ["interrupted"], (out, err)
    # No worker is left: the main thread is the child's only thread, and it exits normally.
    assert words[1] == "1", out
    assert p.returncode == 0, err
    assert took < 1, took


def max_threads(p, until):
    """The most threads p had at once, sampled until until() holds or p ends."""
    most = 0
    while p.poll() is None and not until():
        try:
            most = max(most, len(os.listdir("/proc/%d/task" % p.pid)))
        except FileNotFoundError:
            break
        time.sleep(0.002)
    return most


@pytest.mark.parametrize("work", ["scan", "solve"])
def test_a_large_thread_request_starts_at_most_the_usable_cpus(work):
    p = child(work, threads=10 ** 6)
    try:
        assert p.stdout.readline() == "started\n", p.stderr.read()
        started = time.monotonic()
        most = max_threads(p, lambda: time.monotonic() - started > 1.5)
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=5)
    finally:
        p.kill()
        p.wait()
    # A fast build may finish the work within the sampling: either way the child ends
    # normally, and an interrupted one has no worker left.
    words = out.split()
    assert words[:1] in (["interrupted"], ["finished"]), (out, err)
    if words[0] == "interrupted":
        assert words[1:2] == ["1"], out
    # The main thread and one thread per usable CPU (the first of them waiting on the rest).
    assert most <= 1 + usable_cpus()
    if usable_cpus() > 1:
        assert most > 2, "the work did not run on several threads: the count proves nothing"


MEMORY_CHILD = """
import resource, sys
import tembrix2
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) for line in f if line.startswith("VmSize:")) * 1024
limit = size + (24 << 20)
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    {work}
    print("finished")
except MemoryError as e:
    print("MemoryError", e)
"""


@pytest.mark.parametrize("threads", [1, None], ids=["one thread", "every thread"])
@pytest.mark.parametrize("work", [
    "tembrix2.scan(%r, {'fcen': [0.9, 0.8]}, threads=%s, progress=False)",
    "tembrix2.solve(%r, threads=%s)",
], ids=["scan", "solve"])
def test_memory_running_out_raises_memory_error(work, threads):
    code = MEMORY_CHILD.format(work=work % (LARGEST, threads))
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=300)
    # Not status 134 (std::terminate): the interpreter lives on and reports the C++ bad_alloc.
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("MemoryError"), (done.stdout, done.stderr)
    assert "bad_alloc" in done.stdout
