"""tembrix2-sweep scan against the sweep that runs the program: the same summary.csv from
the same description (but for the columns only a run fills), with no case folder."""

import csv
import os

from conftest import sweep, with_values

# 3 x 3 x 2 x 2 = 36 cases over the example at 5 x 100: 10 circles of 10 bodies sum to a
# negative total mass, 3 of 4 end in a negative body mass, a zero period faults, a
# maxit of 3001 writes a second history file, the rest are ok.
DESCRIPTION = """\
base = "Tembrix2.dat"
combine = "grid"
[axes]
ncirc  = [3, 10, 20]
nbc    = [4, 10, 60]
period = [1.0, 0.0]
eps    = [1.0e-13, 1.0e-40]
"""


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def test_scan_writes_what_collect_writes_after_a_run(tmp_path, example):
    desc = tmp_path / "desc"
    desc.mkdir()
    (desc / "Tembrix2.dat").write_text(with_values(example, {1: "5", 2: "100", 12: "3001"}))
    (desc / "sweep.toml").write_text(DESCRIPTION)
    ran = tmp_path / "ran"
    sweep("plan", desc / "sweep.toml", ran)
    sweep("run", ran)
    sweep("collect", ran)
    scanned = tmp_path / "scanned"
    r = sweep("scan", desc / "sweep.toml", "-o", scanned, "--jobs", 3)
    assert "solved 36 cases" in r.stdout
    assert sorted(os.listdir(scanned)) == ["feasibility.png", "summary.csv"]
    assert (scanned / "feasibility.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    after_run, by_scan = read_csv(ran / "summary.csv"), read_csv(scanned / "summary.csv")
    assert len(after_run) == len(by_scan) == 36
    statuses = set()
    for a, b in zip(after_run, by_scan):
        assert b["check"] == b["seconds"] == ""
        for column in ("check", "seconds"):
            del a[column], b[column]
        assert a == b
        # The warnings column holds what show warns of: here the zero period.
        assert ("period = 0 is not positive" in a["warnings"]) == (float(a["period"]) == 0.0), a
        statuses.add(a["status"])
    assert {"ok", "negative-mass", "negative-total-mass", "fault"} <= statuses, statuses


def test_scan_refuses_a_bad_description(tmp_path, example):
    (tmp_path / "Tembrix2.dat").write_text(example)
    (tmp_path / "sweep.toml").write_text('[axes]\nncirc = [0, 3]\n')
    r = sweep("scan", tmp_path / "sweep.toml", check=False)
    assert r.returncode == 2 and "outside 1..1000" in r.stderr
    assert sorted(os.listdir(tmp_path)) == ["Tembrix2.dat", "sweep.toml"]
