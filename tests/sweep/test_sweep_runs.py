"""End-to-end tests of tembrix2-sweep: sweeps run as a job array on a real Slurm and
on this machine, against direct runs of the program in the shell."""

import csv
import os
import re
import subprocess
import time

from conftest import SWEEP, assert_same_tree, direct_run, sweep, tree, with_values

# 3 x 2 x 2 x 2 = 24 cases: a zero period is an arithmetic fault, 10 bodies on 20
# circles (or at twice the step) end in a negative mass, and the rest are ok. Two
# cases' parameter files are damaged after planning: one cannot be read, and one has
# 0 circles, which the program refuses (and plan would have).
MIXED = """\
base = "Tembrix2.dat"
combine = "grid"
[axes]
ncirc  = [1, 5, 20]
nbc    = [10, 100]
drad   = [1.0, 2.0]
period = [1.0, 0.0]
"""
DAMAGED_CASE = "case-0009"  # ncirc 5, nbc 10, drad 1, period 1: ok until damaged
DAMAGED_LINE = 13           # tilt: letters in a real field cannot be read
REFUSED_CASE = "case-0001"  # ncirc 1, nbc 10, drad 1, period 1, until its ncirc is 0


def expected_status(run):
    """The outcome of a direct run, from the program's documented messages."""
    if run.returncode == 0:
        return "ok"
    if "outside the allowed range 1..1000" in run.stderr:
        return "refused"
    if run.stdout.lstrip().startswith("*01Qx Error reading file Tembrix2.dat"):
        return "read-error"
    if "is negative" in run.stdout:
        return "negative-mass"
    return "fault"


def numbers(path):
    with open(path) as f:
        return [t.replace("D", "E") for t in f.read().split()]


def history_last(folder):
    files = sorted((int(n[:-1]) for n in os.listdir(folder) if re.fullmatch(r"\d+i", n)))
    if not files:
        return "", ""
    n = numbers(os.path.join(folder, "%di" % files[-1]))
    return int(n[-2]), float(n[-1])


def make_sweep(tmp_path, example, description=MIXED, base_changes=None):
    """The description and its base (the example at 5 x 100 unless changed) in tmp_path/desc."""
    desc = tmp_path / "desc"
    desc.mkdir()
    changes = {1: "5", 2: "100"}
    changes.update(base_changes or {})
    (desc / "Tembrix2.dat").write_text(with_values(example, changes))
    (desc / "sweep.toml").write_text(description)
    return desc / "sweep.toml"


def plan_mixed(tmp_path, example, name):
    toml = make_sweep(tmp_path, example) if not (tmp_path / "desc").exists() \
        else tmp_path / "desc" / "sweep.toml"
    out = tmp_path / name
    sweep("plan", toml, out)
    damaged = out / DAMAGED_CASE / "Tembrix2.dat"
    damaged.write_text(with_values(damaged.read_text(), {DAMAGED_LINE: "abc"}))
    refused = out / REFUSED_CASE / "Tembrix2.dat"
    refused.write_text(with_values(refused.read_text(), {1: "0"}))
    return out


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def check_against_direct_runs(out, binary, where):
    """Every case folder equals a direct run of the program on the case's inputs, and
    summary.csv says what that run did."""
    with open(out / "cases.csv", newline="") as f:
        planned = list(csv.DictReader(f))
    summary = {r["case"]: r for r in read_csv(out / "summary.csv")}
    assert sorted(summary) == sorted(p["case"] for p in planned)
    seen = set()
    for p in planned:
        case = p["case"]
        inputs = ["Tembrix2.dat"]
        run = direct_run(binary, out / case, inputs, where / case)
        assert_same_tree(out / case, where / case)
        row = summary[case]
        status = expected_status(run)
        seen.add(status)
        assert row["status"] == status, case
        assert row["exit"] == str(run.returncode), case
        for axis in ("ncirc", "nbc", "drad", "period"):
            assert row[axis] == p[axis], (case, axis)
        assert row["detail"] or status == "ok", case
        iterations, change = history_last(where / case)
        assert row["iterations"] == str(iterations), case
        assert (row["last_change"] and float(row["last_change"])) == change, case
        assert float(row["seconds"]) > 0, case
        if status == "ok":
            with open(where / case / "Tembrix2.dat") as f:
                state_name = f.read().splitlines()[15][59:].strip()
            trailer = numbers(where / case / state_name)[-15:]
            assert float(row["mtot_kg"]) == float(trailer[2]), case
            assert row["check"] == "pass", case
            assert row["detail"] == "", case
        else:
            assert row["mtot_kg"] == "" and row["check"] == "", case
        if status == "negative-mass":
            body = int(re.search(r"body k =\s*(\d+)", " ".join(run.stdout.split())).group(1))
            ring = (body - 2) // int(p["nbc"]) + 1  # body 1 is the central one
            assert row["detail"].startswith("body %d (ring %d), mass -" % (body, ring)), \
                (case, row["detail"])
        elif status in ("refused", "fault"):
            assert row["detail"] == run.stderr.strip().splitlines()[0].strip(), case
        elif status == "read-error":
            assert row["detail"] == run.stdout.strip().splitlines()[0].strip(), case
    assert {"ok", "negative-mass", "read-error", "refused", "fault"} <= seen


def test_job_array_equals_direct_runs_and_local_run(tmp_path, example, tembrix2_binary, slurm):
    # A folder name that the shell and sbatch would split or expand unless quoted.
    out = plan_mixed(tmp_path, example, "slurm 'a\"b%c $HOME")
    r = sweep("run", out, "--slurm", "--wait", "--cases-per-task", 3, "--max-running", 4,
              "--cpus-per-task", 2, "--requeue", env=slurm.environment())
    assert re.search(r"submitted job array \d+: 8 tasks", r.stdout), r.stdout
    script = (out / "sweep.sbatch").read_text()
    assert "#SBATCH --array=0-7%4" in script and "%A_%a" in script
    assert "#SBATCH --cpus-per-task=2" in script and "#SBATCH --requeue" in script
    logs = os.listdir(out / ".sweep" / "logs")
    assert len(logs) == 8 and all(re.fullmatch(r"sweep-\d+_[0-7]\.out", n) for n in logs)
    status = sweep("status", out).stdout
    assert "pending" not in status and "failed" not in status
    sweep("collect", out)
    assert (out / "feasibility.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    check_against_direct_runs(out, tembrix2_binary, tmp_path / "direct")

    # The same sweep on this machine, two at a time: the same folders.
    local = plan_mixed(tmp_path, example, "local")
    sweep("run", local, "--jobs", 2)
    for case in sorted(os.listdir(out)):
        if case.startswith("case-"):
            assert_same_tree(out / case, local / case)

    # A finished sweep runs nothing again.
    before = tree(out / ".sweep" / "outcomes")
    r = sweep("run", out, "--jobs", 2)
    assert r.stdout.startswith("0 cases run"), r.stdout
    assert tree(out / ".sweep" / "outcomes") == before


# Cases slow enough to cancel a task while it runs: the refinement runs all its
# iterations when eps is 0 (about 3 s each here).
SLOW = """\
[axes]
itag = [1, 2, 3, 4, 5, 6]
"""
SLOW_BASE = {1: "600", 2: "5", 11: "0.0", 12: "6000"}


def identity(path):
    st = os.stat(path)
    return (st.st_ino, st.st_mtime_ns, open(path, "rb").read())


def wait_for(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited %.0f s for %s" % (timeout, what))
        time.sleep(0.05)


def test_cancelled_task_is_completed_by_the_next_run(tmp_path, example, tembrix2_binary, slurm):
    toml = make_sweep(tmp_path, example, SLOW, SLOW_BASE)
    out = tmp_path / "slow"
    sweep("plan", toml, out)
    env = slurm.environment()
    r = sweep("run", out, "--slurm", "--cases-per-task", 3, env=env)
    job = re.search(r"submitted job array (\d+)", r.stdout).group(1)
    attempts = out / ".sweep" / "attempts"
    # Task 1 runs case-0004 to case-0006 one after the other: cancel it once its first
    # case has started, long before that case can end.
    wait_for(lambda: (attempts / "case-0004").exists(), 120, "task 1 to start case-0004")
    subprocess.run(["scancel", "%s_1" % job], check=True, env=env)

    def gone():
        q = subprocess.run(["squeue", "--noheader", "--jobs", job, "--array"],
                           capture_output=True, text=True, env=env)
        return q.returncode != 0 or not q.stdout.strip()

    wait_for(gone, 120, "job %s to end" % job)
    outcomes = out / ".sweep" / "outcomes"
    done = sorted(p.name for p in outcomes.iterdir())
    assert done == ["case-0001.json", "case-0002.json", "case-0003.json"], done
    finished = {name: identity(outcomes / name) for name in done}
    finished_folders = {c: tree(out / c) for c in ("case-0001", "case-0002", "case-0003")}

    r = sweep("run", out, "--slurm", "--wait", env=env)
    assert re.search(r"3 tasks of at most 1 cases for 3 pending cases", r.stdout), r.stdout
    assert sorted(p.name for p in outcomes.iterdir()) == ["case-%04d.json" % i for i in range(1, 7)]
    for name, before in finished.items():
        assert identity(outcomes / name) == before, name
    for case, before in finished_folders.items():
        assert tree(out / case) == before, case
    # Every case ran to its end once; only the cancelled one was started twice.
    starts = {p.name: len(p.read_text().splitlines()) for p in attempts.iterdir()}
    assert starts == {"case-0001": 1, "case-0002": 1, "case-0003": 1,
                      "case-0004": 2, "case-0005": 1, "case-0006": 1}, starts
    # The cancelled case's folder holds nothing of the killed run.
    direct_run(tembrix2_binary, out / "case-0004", ["Tembrix2.dat"], tmp_path / "direct")
    assert_same_tree(out / "case-0004", tmp_path / "direct")


def test_two_runs_at_once_run_each_case_once(tmp_path, example):
    toml = make_sweep(tmp_path, example, """\
[axes]
itag = { from = 1, to = 12, steps = 12 }
""", {1: "300", 2: "5", 11: "0.0", 12: "2000"})
    out = tmp_path / "twice"
    sweep("plan", toml, out)
    runs = [subprocess.Popen([*SWEEP, "run", str(out), "--jobs", "2"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            for _ in range(2)]
    results = [p.communicate() + (p.returncode,) for p in runs]
    # A run that ends while the other still runs some of its cases says so, and fails.
    for stdout, _, status in results:
        assert status == 0 or (status == 1 and "held by another run: case-" in stdout
                               and "failed" not in stdout and "not run" not in stdout), results
    ran = [int(re.search(r"(\d+) cases run", stdout).group(1)) for stdout, _, _ in results]
    assert sum(ran) == 12, results
    attempts = out / ".sweep" / "attempts"
    starts = {p.name: len(p.read_text().splitlines()) for p in attempts.iterdir()}
    assert starts == {"case-%04d" % i: 1 for i in range(1, 13)}, starts


def test_killed_local_run_is_completed_by_the_next_run(tmp_path, example, tembrix2_binary):
    toml = make_sweep(tmp_path, example, SLOW, {1: "600", 2: "5", 11: "0.0", 12: "3000"})
    out = tmp_path / "killed"
    sweep("plan", toml, out)
    attempts = out / ".sweep" / "attempts"
    outcomes = out / ".sweep" / "outcomes"
    first = subprocess.Popen([*SWEEP, "run", str(out), "--jobs", "2"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wait_for(lambda: (attempts / "case-0002").exists(), 60, "two cases to start")
    first.terminate()
    _, err = first.communicate()
    assert first.returncode == 128 + 15 and "have no outcome" in err, err
    running = sorted(p.name for p in attempts.iterdir()
                     if not (outcomes / (p.name + ".json")).exists())
    assert running, "every started case finished before the signal"
    # The program of a case that was running is gone: its folder stays as it is.
    before = {c: tree(out / c) for c in running}
    time.sleep(1.0)
    assert {c: tree(out / c) for c in running} == before
    finished = {p.name: identity(p) for p in outcomes.iterdir()}

    sweep("run", out, "--jobs", 2)
    assert sorted(p.name for p in outcomes.iterdir()) == ["case-%04d.json" % i for i in range(1, 7)]
    for name, was in finished.items():
        assert identity(outcomes / name) == was, name
    starts = {p.name: len(p.read_text().splitlines()) for p in attempts.iterdir()}
    assert starts == {"case-%04d" % i: 2 if "case-%04d" % i in running else 1
                      for i in range(1, 7)}, starts
    for c in running:
        direct_run(tembrix2_binary, out / c, ["Tembrix2.dat"], tmp_path / "direct" / c)
        assert_same_tree(out / c, tmp_path / "direct" / c)


def test_failed_and_pending_cases_and_reruns(tmp_path, example):
    toml = make_sweep(tmp_path, example, "[axes]\nitag = [1, 2, 3]\n")
    out = tmp_path / "reruns"
    sweep("plan", toml, out)
    sweep("collect", out)
    assert [r["status"] for r in read_csv(out / "summary.csv")] == ["pending"] * 3
    assert "pending        3" in sweep("status", out).stdout

    # A case the sweep cannot run (its folder is gone) is failed, not the program's fault.
    os.rename(out / "case-0002", tmp_path / "aside")
    r = sweep("run", out, "--jobs", 2, check=False)
    assert r.returncode == 1 and "failed: case-0002" in r.stdout, r
    os.rename(tmp_path / "aside", out / "case-0002")
    status = sweep("status", out).stdout
    assert "ok             2" in status and "failed         1" in status, status
    assert sweep("run", out).stdout.startswith("0 cases run")  # failed is an outcome too

    sweep("run", out, "--rerun", "failed")
    sweep("collect", out)
    assert [r["status"] for r in read_csv(out / "summary.csv")] == ["ok"] * 3
    attempts = out / ".sweep" / "attempts"
    starts = lambda: {p.name: len(p.read_text().splitlines()) for p in attempts.iterdir()}  # noqa: E731
    assert starts() == {"case-0001": 1, "case-0002": 2, "case-0003": 1}
    folders = {c: tree(out / c) for c in ("case-0001", "case-0002", "case-0003")}

    assert "\n3 cases run, 0 pending" in sweep("run", out, "--rerun", "all").stdout
    assert starts() == {"case-0001": 2, "case-0002": 3, "case-0003": 2}
    assert {c: tree(out / c) for c in folders} == folders
