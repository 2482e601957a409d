"""Faults injected into a running sweep, on this machine and as a Slurm job array: random
programs SIGKILLed from outside, one case under a CPU-time limit, the sweep's file
system filled up, and the sweep itself SIGKILLed and run again. At the end every case
is done with the bytes of a direct run or failed with the reason of a fault it met,
status and summary.csv agree, no command exited 0 while a case it was given failed or
stayed pending, and nothing outside DIR changed.

The choices are random with a fixed seed, printed with the counts of each fault
(TEMBRIX2_FAULT_SEED replays another)."""

import csv
import json
import os
import random
import re
import signal
import subprocess
import threading
import time

import pytest

from conftest import SWEEP, assert_same_tree, direct_run, sweep, tree, with_values

SEED = int(os.environ.get("TEMBRIX2_FAULT_SEED", "22022"))
# 3 x 4 x 10 = 120 cases of 20 to 50 ms each, some ok, some ending in a negative mass.
DESCRIPTION = """\
[axes]
ncirc = [30, 40, 50]
nbc   = [30, 35, 40, 45]
itag  = { from = 1, to = 10, steps = 10 }
"""
CASES = 120
# The case that runs under a CPU-time limit of 1 s, made to need several seconds.
CPU_CASE = "case-0061"
CPU_HUNGRY = {1: "600", 2: "5", 11: "0.0", 12: "6000"}
# Only the soft limit: at the soft limit the kernel sends SIGXCPU, at the hard one SIGKILL.
WRAPPER = """#!/bin/bash
if [ "${PWD##*/}" = %s ]; then ulimit -S -t 1; fi
exec %s "$@"
"""
TMPFS_SIZE = "96m"    # the 120 cases write about 60 MB
MOST_KILLS = 8        # programs SIGKILLed per sweep, at most
FILL_AFTER = 3        # outcomes recorded by the second run before the file system is filled
FULL_FOR = 1.5        # seconds the file system stays full, unless the sweep ends first
KILL_SWEEP_AFTER = 10  # outcomes recorded before the sweep itself is SIGKILLed


def outcomes(out):
    """The recorded outcomes by case."""
    found = {}
    folder = out / ".sweep" / "outcomes"
    for name in os.listdir(folder):
        if name.endswith(".json"):
            with open(folder / name) as f:
                found[name[:-5]] = json.load(f)
    return found


def programs(binary, folder):
    """(pid, case) of every running program whose working folder is a case of folder."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink("/proc/%s/exe" % pid) != binary:
                continue
            cwd = os.readlink("/proc/%s/cwd" % pid)
        except OSError:
            continue
        if os.path.dirname(cwd) == str(folder):
            found.append((int(pid), os.path.basename(cwd)))
    return found


def sweep_tasks(folder):
    """The pids of the array tasks (tembrix2-sweep task) running on folder."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if b"tembrix2.sweep" in argv and b"task" in argv and str(folder).encode() in argv:
            found.append(int(pid))
    return found


class Killer(threading.Thread):
    """SIGKILLs a random running program of the sweep now and then, never the CPU case's."""

    def __init__(self, rng, binary, folder):
        super().__init__(daemon=True)
        self.rng, self.binary, self.folder = rng, binary, folder
        self.killed = []  # the cases whose program was sent SIGKILL
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.wait(self.rng.uniform(0.05, 0.3)):
            if len(self.killed) >= MOST_KILLS:
                continue
            running = sorted(p for p in programs(self.binary, self.folder) if p[1] != CPU_CASE)
            if running:
                pid, case = self.rng.choice(running)
                try:
                    os.kill(pid, signal.SIGKILL)
                    self.killed.append(case)
                except ProcessLookupError:
                    pass

    def stop(self):
        self.stopping.set()
        self.join()


def wait_for(condition, timeout):
    """Polls condition until it holds or timeout seconds pass; returns whether it held."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


@pytest.mark.parametrize("where", ["local", "slurm"])
def test_faults_end_every_case_done_or_failed_with_its_reason(tmp_path, example, tembrix2_binary,
                                                                request, where):
    rng = random.Random(SEED)
    binary = os.path.realpath(tembrix2_binary)
    env = request.getfixturevalue("slurm").environment() if where == "slurm" else dict(os.environ)
    wrapper = tmp_path / "tembrix2-cpu-limited"
    wrapper.write_text(WRAPPER % (CPU_CASE, binary))
    wrapper.chmod(0o755)
    env["TEMBRIX2"] = str(wrapper)
    desc = tmp_path / "desc"
    desc.mkdir()
    (desc / "Tembrix2.dat").write_text(example)
    (desc / "sweep.toml").write_text(DESCRIPTION)
    mount = tmp_path / "mnt"
    mount.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=" + TMPFS_SIZE, "tembrix2-faults", mount],
                   check=True)
    out = mount / "sweep"
    filler = mount / "filler"
    running = []
    counts = {"programs SIGKILLed": 0, "cases failed by SIGKILL": 0, "CPU-limited cases": 1,
              "file system full": 0, "cases failed by the full file system": 0,
              "runs stopped by the full file system": 0, "sweeps SIGKILLed": 0, "commands": 0}
    try:
        sweep("plan", desc / "sweep.toml", out)
        cpu_file = out / CPU_CASE / "Tembrix2.dat"
        cpu_file.write_text(with_values(cpu_file.read_text(), CPU_HUNGRY))
        before = tree(tmp_path / "desc")
        before_outside = sorted(os.listdir(tmp_path))

        def start(*more):
            args = ["run", out] + (["--slurm", "--wait", "--cases-per-task", 20] if where == "slurm"
                                   else ["--jobs", 2])
            p = subprocess.Popen([*SWEEP, *map(str, args + list(more))], env=env, text=True,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL)
            running.append(p)
            return p

        def finish(p, given):
            """Waits for a command; it may exit 0 only when every case given is done."""
            stdout, stderr = p.communicate(timeout=300)
            counts["commands"] += 1
            done = outcomes(out)
            bad = [c for c in given if c not in done or done[c]["status"] == "failed"]
            assert not (bad and p.returncode == 0), ("exit 0 with", bad, stdout, stderr)
            if p.returncode == 1:
                assert "pending" in stdout, (stdout, stderr)
            return stdout, stderr

        def pending():
            done = outcomes(out)
            return ["case-%04d" % i for i in range(1, CASES + 1) if "case-%04d" % i not in done]

        killer = Killer(rng, binary, out)
        killer.start()
        # 1. Programs killed at random, and the sweep itself SIGKILLed while it runs cases.
        given = pending()
        p = start()
        if where == "local":
            wait_for(lambda: len(outcomes(out)) >= KILL_SWEEP_AFTER or p.poll() is not None, 120)
            if p.poll() is None:
                p.kill()
                counts["sweeps SIGKILLed"] += 1
        else:
            # A task of the array is the sweep running cases: one is killed once cases run.
            tasks = []

            def found():
                if len(outcomes(out)) >= KILL_SWEEP_AFTER:
                    tasks[:] = sweep_tasks(out)
                return tasks or p.poll() is not None

            wait_for(found, 120)
            for pid in tasks[:1]:
                os.kill(pid, signal.SIGKILL)
                counts["sweeps SIGKILLed"] += 1
        finish(p, given)

        # 2. Run again; the file system fills up and empties again.
        given = pending()
        p = start()
        now = len(outcomes(out))
        wait_for(lambda: len(outcomes(out)) >= now + FILL_AFTER or p.poll() is not None, 120)
        filled_while_running = p.poll() is None
        with open(filler, "wb") as f:
            try:
                while True:
                    f.write(b"\0" * (1 << 20))
                    f.flush()
            except OSError as e:
                assert e.errno == 28, e  # ENOSPC
        counts["file system full"] += 1
        full_from = time.time()
        wait_for(lambda: p.poll() is not None, FULL_FOR)
        full_until = time.time()
        os.unlink(filler)
        _, stderr = finish(p, given)
        if "No space left on device" in stderr:
            counts["runs stopped by the full file system"] += 1
        killer.stop()
        counts["programs SIGKILLed"] = len(killer.killed)

        # 3. Run until nothing is pending: a program of the killed sweep may still hold
        # its case for a moment.
        for _ in range(4):
            given = pending()
            if not given:
                break
            finish(start(), given)
            time.sleep(0.5)
        assert not pending()

        # Every failed case failed by a fault it met, and says which.
        for case, o in outcomes(out).items():
            if o["status"] != "failed":
                continue
            detail = o["detail"]
            if detail.startswith("killed by SIGKILL"):
                assert case in killer.killed, (case, o)
                counts["cases failed by SIGKILL"] += 1
                assert "a memory limit or the OOM killer?" in detail
            elif detail.startswith("killed by SIGXCPU"):
                assert case == CPU_CASE, (case, o)
                assert "CPU-time limit" in detail
            else:
                assert re.search(r"could not write|could not be recorded|No space left", detail), o
                assert full_from - 1 <= o["finished"] <= full_until + 5, (case, o)
                counts["cases failed by the full file system"] += 1
        assert outcomes(out)[CPU_CASE]["detail"].startswith(("killed by SIGXCPU", "the program"))

        # 4. The failed cases run again without faults: only the CPU-limited one fails.
        failed = sorted(c for c, o in outcomes(out).items() if o["status"] == "failed")
        stdout, _ = finish(start("--rerun", "failed"), failed)
        assert "failed: %s " % CPU_CASE in stdout, stdout
        final = outcomes(out)
        assert [c for c, o in final.items() if o["status"] == "failed"] == [CPU_CASE]
        assert final[CPU_CASE]["detail"].startswith("killed by SIGXCPU")

        # Every other case: the bytes of a direct run; status, --verify and summary.csv agree.
        for i in range(1, CASES + 1):
            case = "case-%04d" % i
            if case != CPU_CASE:
                direct_run(binary, out / case, ["Tembrix2.dat"], tmp_path / "direct" / case)
                assert_same_tree(out / case, tmp_path / "direct" / case)
        status = sweep("status", out, "--verify").stdout
        said = {m.group(1): int(m.group(2)) for m in re.finditer(r"^  (\S+) +(\d+)$", status, re.M)}
        sweep("collect", out)
        with open(out / "summary.csv", newline="") as f:
            rows = list(csv.DictReader(f))
        by_status = {}
        for r in rows:
            by_status[r["status"]] = by_status.get(r["status"], 0) + 1
        assert said == by_status and said["failed"] == 1 and sum(said.values()) == CASES, status
        assert {r["case"]: r["status"] for r in rows} == {c: o["status"] for c, o in final.items()}

        # Each fault met the sweep as it ran.
        assert filled_while_running and counts["sweeps SIGKILLed"] == 1, counts
        # Nothing outside DIR changed.
        assert tree(tmp_path / "desc") == before
        assert sorted(set(os.listdir(tmp_path)) - {"direct"}) == before_outside
        assert os.listdir(mount) == ["sweep"]
        print("\nfault injection, %s, seed %d: %s" % (
            where, SEED, ", ".join("%s %d" % kv for kv in counts.items())))
    finally:
        for p in running:
            if p.poll() is None:
                p.kill()
                p.wait()
        if where == "slurm":
            subprocess.run(["scancel", "--name=tembrix2-sweep"], env=env)
            wait_for(lambda: not programs(binary, out) and not sweep_tasks(out), 30)
        wait_for(lambda: not programs(binary, out), 30)
        if os.path.exists(filler):
            os.unlink(filler)
        subprocess.run(["umount", mount], check=True)
