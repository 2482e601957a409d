"""What a case's outcome records and what a run keeps: programs ended by a signal the
sweep did not send, --keep, and status --verify against the recorded state files."""

import csv
import json
import os
import subprocess

import pytest

from conftest import assert_same_tree, direct_run, sweep
from test_sweep_runs import make_sweep

# 2 x 2 cases: three ok, one ending in a negative mass (10 bodies on 20 circles).
FOUR = "[axes]\nncirc = [5, 20]\nnbc = [10, 100]\n"

# A stand-in for the program that ends by a signal in the cases named, else runs it.
WRAPPER = """#!/bin/bash
case "${PWD##*/}" in
  case-0001) kill -KILL $$ ;;
  case-0002) kill -SEGV $$ ;;
  case-0003) kill -TERM $$ ;;
esac
exec %s "$@"
"""


def summary(out):
    with open(out / "summary.csv", newline="") as f:
        return [{k: v for k, v in r.items() if k != "seconds"} for r in csv.DictReader(f)]


def test_programs_ended_by_signals_fail_with_a_hint(tmp_path, example, tembrix2_binary):
    out = tmp_path / "signals"
    sweep("plan", make_sweep(tmp_path, example, FOUR), out)
    wrapper = tmp_path / "wrapper"
    wrapper.write_text(WRAPPER % os.path.realpath(tembrix2_binary))
    wrapper.chmod(0o755)
    r = sweep("run", out, "--jobs", 2, env=dict(os.environ, TEMBRIX2=str(wrapper)), check=False)
    assert r.returncode == 1, r
    assert "failed: case-0001 case-0002 case-0003 " in r.stdout, r.stdout
    details, statuses = {}, {}
    for case in ("case-0001", "case-0002", "case-0003", "case-0004"):
        with open(out / ".sweep" / "outcomes" / (case + ".json")) as f:
            o = json.load(f)
        details[case], statuses[case] = o["detail"], o["status"]
    assert statuses == {"case-0001": "failed", "case-0002": "failed", "case-0003": "failed",
                        "case-0004": "ok"}
    assert details["case-0001"] == "killed by SIGKILL: a memory limit or the OOM killer?"
    assert details["case-0002"] == "killed by SIGSEGV: the program crashed"
    assert details["case-0003"] == "killed by SIGTERM: stopped by someone else than this sweep"
    # Run again without the stand-in: done, and nothing left failed.
    r = sweep("run", out, "--rerun", "failed")
    assert r.stdout.endswith("3 cases run, 0 pending\n"), r.stdout


@pytest.mark.parametrize("keep", ["all", "tables", "outcome"])
def test_keep_drops_files_but_not_the_summary(tmp_path, example, tembrix2_binary, keep):
    toml = make_sweep(tmp_path, example, FOUR)
    kept, full = tmp_path / "kept", tmp_path / "full"
    sweep("plan", toml, kept)
    sweep("plan", toml, full)
    sweep("run", kept, "--keep", keep)
    sweep("run", full)
    sweep("collect", kept)
    sweep("collect", full)
    assert summary(kept) == summary(full)
    statuses = {r["case"]: r["status"] for r in summary(full)}
    assert sorted(set(statuses.values())) == ["negative-mass", "ok"]
    for case, status in statuses.items():
        direct = tmp_path / "direct" / case
        direct_run(tembrix2_binary, full / case, ["Tembrix2.dat"], direct)
        with open(full / ".sweep" / "outcomes" / (case + ".json")) as f:
            state = json.load(f).get("state_file")
        assert (state is not None) == (status == "ok")
        if keep != "all" and status == "ok":
            os.unlink(direct / state)
        if keep == "outcome":
            for name in os.listdir(direct):
                if name != "Tembrix2.dat":
                    os.unlink(direct / name)
        assert_same_tree(kept / case, direct)
    r = sweep("status", kept, "--verify")
    assert "verified %d state files: all as recorded" % (3 if keep == "all" else 0) in r.stdout


def test_verify_names_the_state_files_that_differ(tmp_path, example):
    out = tmp_path / "verify"
    sweep("plan", make_sweep(tmp_path, example, FOUR), out)
    sweep("run", out)
    ok = []
    for case in ("case-0001", "case-0002", "case-0003", "case-0004"):
        with open(out / ".sweep" / "outcomes" / (case + ".json")) as f:
            o = json.load(f)
        if o["status"] == "ok":
            ok.append((case, o["state_file"], o["state_size"]))
    assert len(ok) == 3
    (first, first_state, size), (second, second_state, _) = ok[:2]
    path = out / first / first_state
    data = bytearray(path.read_bytes())
    data[size // 2] ^= 1  # one bit, the size unchanged
    path.write_bytes(bytes(data))
    os.unlink(out / second / second_state)
    r = sweep("status", out, "--verify", check=False)
    assert r.returncode == 1, r
    assert "verified 2 state files: 2 differ: " in r.stdout, r.stdout
    assert "%s (%s: %d bytes, not the %d recorded, or other bytes)" % (first, first_state, size, size) \
        in r.stdout
    assert "%s (%s is missing)" % (second, second_state) in r.stdout


def test_a_program_that_cannot_write_fails_and_runs_again(tmp_path, example):
    out = tmp_path / "full"
    sweep("plan", make_sweep(tmp_path, example, FOUR), out)
    # case-0002's folder on a file system too small for its files (but not its input).
    folder = out / "case-0002"
    planned = (folder / "Tembrix2.dat").read_bytes()
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tembrix2-full", folder], check=True)
    try:
        (folder / "Tembrix2.dat").write_bytes(planned)
        r = sweep("run", out, check=False)
    finally:
        subprocess.run(["umount", folder], check=True)
    assert r.returncode == 1 and "failed: case-0002 " in r.stdout, r
    with open(out / ".sweep" / "outcomes" / "case-0002.json") as f:
        o = json.load(f)
    assert o["status"] == "failed", o
    assert o["detail"].startswith("the program could not write: run-time error F0004: WRITE("), o
    assert o["detail"].endswith("- file cannot be written (device full or write refused)"), o
    r = sweep("run", out, "--rerun", "failed")
    assert r.stdout.endswith("1 cases run, 0 pending\n"), r.stdout
