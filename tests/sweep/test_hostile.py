"""Hostile descriptions and a hostile machine: descriptions of too many cases refused before
anything is written, a plan killed at any moment, every command on a full and on a
read-only disk, and the runner itself killed with SIGKILL while its programs run."""

import os
import random
import resource
import signal
import subprocess
import time

import pytest

from conftest import SWEEP, sweep, tree, with_values

# A range this long would take gigabytes to list: under this address-space limit the
# command must refuse it from its length alone.
ADDRESS_SPACE = 1 << 31
# Slow cases for the kill test (as the CPU-limited case of the fault test): seconds each.
SLOW_CASE = {1: "600", 2: "5", 11: "0.0", 12: "6000"}


def describe(tmp_path, text, base_changes=None):
    desc = tmp_path / "desc"
    desc.mkdir(exist_ok=True)
    example = open(os.environ["TEMBRIX2_EXAMPLE"]).read()
    (desc / "Tembrix2.dat").write_text(with_values(example, base_changes or {}))
    (desc / "sweep.toml").write_text(text)
    return desc / "sweep.toml"


def limited_memory():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


# (description, --max-cases given or None, refused, what the message says)
LIMITS = [
    ("[axes]\ntilt = { from = 0, to = 1, steps = 1000000000 }\n", None, True, "'steps' is 1000000000"),
    ("[axes]\ntilt = { from = 0, to = 1, steps = 100001 }\n", None, True, "limit of 100000"),
    ("[axes]\ntilt = { from = 0, to = 1, steps = 1000 }\nitag = { from = 1, to = 1000, steps = 1000 }\n"
     "drad = { from = 1, to = 10, steps = 10 }\n", None, True, "make 10000000 cases"),
    ("[axes]\ntilt = { from = 0, to = 1, steps = 317 }\nitag = { from = 1, to = 316, steps = 316 }\n",
     None, True, "make 100172 cases"),
    # Below, at and above a limit given on the command line, for grid and zip.
    ("[axes]\nitag = [1, 2, 3, 4]\ntilt = [0.0, 0.1, 0.2]\n", 11, True, "make 12 cases"),
    ("[axes]\nitag = [1, 2, 3, 4]\ntilt = [0.0, 0.1, 0.2]\n", 12, False, "planned 12 cases"),
    ("[axes]\nitag = [1, 2, 3, 4]\ntilt = [0.0, 0.1, 0.2]\n", 13, False, "planned 12 cases"),
    ("combine = \"zip\"\n[axes]\nitag = [1, 2, 3]\ntilt = [0.0, 0.1, 0.2]\n", 2, True, "make 3 cases"),
    ("combine = \"zip\"\n[axes]\nitag = [1, 2, 3]\ntilt = [0.0, 0.1, 0.2]\n", 3, False, "planned 3 cases"),
    ("[axes]\nitag = { from = 1, to = 5, steps = 5 }\n", 4, True, "'steps' is 5"),
]


@pytest.mark.parametrize("text,most,refused,said", LIMITS)
def test_descriptions_beyond_the_limit_are_refused_before_anything_is_written(tmp_path, text, most,
                                                                             refused, said):
    desc = describe(tmp_path, text)
    before = tree(tmp_path)
    limit = [] if most is None else ["--max-cases", str(most)]
    for command in (["plan", desc, tmp_path / "out"], ["scan", desc, "-o", tmp_path / "scanned"]):
        if not refused and command[0] == "scan":
            continue  # a scan that runs is tested beside collect
        r = subprocess.run([*SWEEP, *map(str, command + limit)], capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, preexec_fn=limited_memory, timeout=60)
        if refused:
            assert (r.returncode, r.stdout) == (2, ""), (command[0], r.stdout, r.stderr)
            assert len(r.stderr.splitlines()) == 1 and said in r.stderr, r.stderr
            assert "--max-cases" in r.stderr
            assert tree(tmp_path) == before and sorted(os.listdir(tmp_path)) == ["desc"]
        else:
            assert r.returncode == 0 and said in r.stdout, (r.stdout, r.stderr)


def planned_names(folder):
    return sorted(os.listdir(folder))


def test_a_plan_killed_at_any_moment_leaves_no_sweep_or_a_whole_one(tmp_path):
    text = "[axes]\nitag = { from = 1, to = 400, steps = 400 }\n"
    desc = describe(tmp_path, text)
    reference = tmp_path / "reference"
    started = time.monotonic()
    sweep("plan", desc, reference)
    took = time.monotonic() - started
    whole = tree(reference)
    rng = random.Random(29)
    seen = {"cut short": 0, "whole": 0}
    for trial in range(5):
        out = tmp_path / ("out-%d" % trial)
        p = subprocess.Popen([*SWEEP, "plan", str(desc), str(out)], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        time.sleep(rng.uniform(0.3, 1.1) * took)
        p.kill()
        p.wait()
        if not out.exists():
            continue  # killed before it made the folder
        status = sweep("status", out, check=False)
        if status.returncode == 0:
            seen["whole"] += 1
        else:
            # No sweep: status says the plan was cut short, run refuses it too, and the
            # next plan into the folder removes it and plans the whole sweep.
            assert status.returncode == 2, status.stderr
            assert "holds a plan cut short" in status.stderr or "holds no sweep" in status.stderr
            assert sweep("run", out, check=False).returncode == 2
            seen["cut short"] += 1
            sweep("plan", desc, out)
        assert tree(out) == whole, trial
    assert seen["cut short"] >= 1, seen

    # A plan killed while it moved the cases into place: some of them moved, .sweep not.
    out = tmp_path / "moved-half"
    sweep("plan", desc, out)
    (out / ".plan-tmp").mkdir()
    for name in [".sweep"] + [n for n in planned_names(out) if n.startswith("case")][200:]:
        os.rename(out / name, out / ".plan-tmp" / name)
    status = sweep("status", out, check=False)
    assert status.returncode == 2 and "holds a plan cut short" in status.stderr, status.stderr
    sweep("plan", desc, out)
    assert tree(out) == whole

    # A half plan beside a file no plan writes is left as it is.
    (out / ".sweep" / "plan.json").unlink()
    (out / ".plan-tmp").mkdir()
    (out / "notes.txt").write_text("mine\n")
    before = tree(out)
    r = sweep("plan", desc, out, check=False)
    assert r.returncode == 2 and "notes.txt" in r.stderr, r.stderr
    assert {k: v for k, v in tree(out).items() if k != ".plan-tmp/.lock"} == before


@pytest.fixture
def small_disk(tmp_path):
    """A 4 MB tmpfs the test mounts, and unmounts at the end."""
    mount = tmp_path / "disk"
    mount.mkdir()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tembrix2-hostile", mount], check=True)
    yield mount
    subprocess.run(["umount", mount], check=True)


def fill(folder):
    """Writes into folder until the file system is full."""
    with open(folder / "filler", "wb") as f:
        try:
            while True:
                f.write(b"\0" * 65536)
                f.flush()
        except OSError as e:
            assert e.errno == 28, e  # ENOSPC


@pytest.mark.parametrize("fault", ["full", "read-only"])
def test_every_command_on_a_full_or_read_only_disk_ends_with_one_line(tmp_path, small_disk, fault):
    desc = describe(tmp_path, "[axes]\nitag = [1, 2, 3, 4]\n", {1: "5", 2: "8"})
    out = small_disk / "sweep"
    sweep("plan", desc, out)
    sweep("run", out, "--jobs", "1")
    (out / ".sweep" / "outcomes" / "case-0004.json").unlink()  # one case pending again
    if fault == "full":
        fill(small_disk)
    else:
        subprocess.run(["mount", "-o", "remount,ro", small_disk], check=True)
    before = tree(small_disk)
    reason = "No space left on device" if fault == "full" else "Read-only file system"
    # (command, exit status): status only reads, so it still works. A run may start the
    # pending case, so only the records must stay as they were; --rerun all would remove
    # the outcomes a full disk still holds, as it is asked to, so only read-only takes it.
    commands = [(["plan", desc, small_disk / "other"], 1), (["run", out, "--jobs", "2"], 1),
                (["run", out, "--slurm"], 1), (["collect", out], 1), (["scan", desc, "-o", out], 1),
                (["status", out, "--verify"], 0)]
    if fault == "read-only":
        commands.append((["run", out, "--rerun", "all"], 1))
    try:
        for command, expected in commands:
            r = sweep(*command, check=False)
            what = (fault, command[0], r.stdout, r.stderr)
            assert r.returncode == expected and "Traceback" not in r.stderr, what
            if expected == 1:
                errors = r.stderr.splitlines()
                assert len(errors) == 1 and errors[0].startswith("tembrix2-sweep: "), what
                assert reason in errors[0], what
            if command[0] == "run":
                records = {k: v for k, v in tree(small_disk).items() if "/outcomes/" in k}
                assert records == {k: v for k, v in before.items() if "/outcomes/" in k}, what
                before = tree(small_disk)  # the attempt it noted, on a disk with room for a line
            else:
                assert tree(small_disk) == before, what
    finally:
        if fault == "read-only":
            subprocess.run(["mount", "-o", "remount,rw", small_disk], check=True)
        else:
            (small_disk / "filler").unlink()
    # Room again: the sweep goes on where it was.
    assert "1 cases run, 0 pending" in sweep("run", out).stdout


def programs(binary, folder):
    """The pids of the running programs whose working folder is a case of folder."""
    found = []
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.readlink("/proc/%s/exe" % pid) == binary and \
                    os.path.dirname(os.readlink("/proc/%s/cwd" % pid)) == str(folder):
                found.append(int(pid))
        except OSError:
            pass
    return found


def test_a_runner_killed_with_sigkill_takes_its_programs_along(tmp_path, tembrix2_binary):
    binary = os.path.realpath(tembrix2_binary)
    desc = describe(tmp_path, "[axes]\nitag = [1, 2, 3, 4]\n", SLOW_CASE)
    out = tmp_path / "out"
    sweep("plan", desc, out)
    p = subprocess.Popen([*SWEEP, "run", str(out), "--jobs", "2"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while len(programs(binary, out)) < 2 and time.monotonic() < deadline:
        time.sleep(0.01)
    started = programs(binary, out)
    assert len(started) == 2
    p.send_signal(signal.SIGKILL)
    p.wait()
    killed = time.monotonic()
    # At once, the next run starts the cases the killed one was running.
    again = subprocess.Popen([*SWEEP, "run", str(out), "--jobs", "2"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL)
    while time.monotonic() < killed + 3:
        time.sleep(0.05)
    left = set(started) & set(programs(binary, out))
    stdout, stderr = again.communicate(timeout=120)
    assert not left, left
    assert again.returncode == 0 and "4 cases run, 0 pending" in stdout, (stdout, stderr)
