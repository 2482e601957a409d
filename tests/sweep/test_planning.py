"""Planning a sweep: how axes combine and are spaced, integer rounding, the values
the manifest records, the input files a case gets, and bad descriptions that end
with a clear error and create nothing."""

import csv
import math
import os
import random

import pytest

import tembrix2
from tembrix2.sweep.description import nearest_integer, spaced
from conftest import sweep, tree, with_values


def write_description(tmp_path, text, base_changes=None, extra=None):
    desc = tmp_path / "desc"
    desc.mkdir(exist_ok=True)
    example = open(os.environ["TEMBRIX2_EXAMPLE"]).read()
    (desc / "Tembrix2.dat").write_text(with_values(example, base_changes or {}))
    for name, content in (extra or {}).items():
        (desc / name).write_text(content)
    (desc / "sweep.toml").write_text(text)
    return desc / "sweep.toml"


def planned(tmp_path, text, **kw):
    out = tmp_path / "out"
    sweep("plan", write_description(tmp_path, text, **kw), out)
    with open(out / "cases.csv", newline="") as f:
        return out, list(csv.DictReader(f))


def test_grid_takes_every_combination_first_axis_slowest(tmp_path):
    out, rows = planned(tmp_path, 'combine = "grid"\n[axes]\nncirc = [1, 2]\nfcen = [0.5, 0.9, 0.99]\n')
    assert [(r["ncirc"], r["fcen"]) for r in rows] == [
        ("1", "0.5"), ("1", "0.9"), ("1", "0.99"), ("2", "0.5"), ("2", "0.9"), ("2", "0.99")]
    assert [r["case"] for r in rows] == ["case-%04d" % i for i in range(1, 7)]
    assert [r["folder"] for r in rows] == [r["case"] for r in rows]
    for r in rows:
        values = tembrix2.read_parameters(str(out / r["folder"] / "Tembrix2.dat"))
        values = dict(getattr(values, "values", values))
        assert (values["ncirc"], values["fcen"]) == (int(r["ncirc"]), float(r["fcen"]))


def test_zip_takes_the_ith_values_together(tmp_path):
    _, rows = planned(tmp_path, 'combine = "zip"\n[axes]\nncirc = [1, 2, 3]\n'
                      'fstate = ["a.dat", "b.dat", "c.dat"]\n')
    assert [(r["ncirc"], r["fstate"]) for r in rows] == [("1", "a.dat"), ("2", "b.dat"),
                                                         ("3", "c.dat")]


# (from, to, steps, scale) -> every value, as the plain formula gives it
@pytest.mark.parametrize("lo, hi, steps, scale", [
    (0.0, 1.0, 5, "linear"), (0.5, 2.0, 4, "log"), (1e-3, 10.0, 9, "log"),
    (2.0, -1.0, 7, "linear"), (-4.0, -0.25, 5, "log"), (0.7, 0.7, 1, "linear"),
])
def test_ranges_are_evenly_spaced_with_both_ends(lo, hi, steps, scale):
    values = spaced(lo, hi, steps, scale)
    assert len(values) == steps and values[0] == lo and values[-1] == hi
    for i, v in enumerate(values):
        t = i / (steps - 1) if steps > 1 else 0.0
        plain = lo + (hi - lo) * t if scale == "linear" else lo * (hi / lo) ** t
        assert math.isclose(v, plain, rel_tol=1e-14, abs_tol=1e-300), (i, v, plain)


def test_random_ranges_are_monotone():
    rng = random.Random(19)
    for _ in range(2000):
        lo, hi = rng.uniform(1e-3, 1e3), rng.uniform(1e-3, 1e3)
        steps = rng.randint(2, 50)
        for scale in ("linear", "log"):
            v = spaced(lo, hi, steps, scale)
            diffs = [b - a for a, b in zip(v, v[1:])]
            assert all(d > 0 for d in diffs) or all(d < 0 for d in diffs) or lo == hi


@pytest.mark.parametrize("value, expected", [
    (2.5, 3), (-2.5, -3), (2.4999999999999996, 2), (3.5, 4), (0.5, 1), (-0.5, -1),
    (13.333333333333334, 13), (16.666666666666668, 17), (7, 7), (-7, -7), (0.0, 0),
])
def test_integers_round_to_the_nearest_halves_away_from_zero(value, expected):
    assert nearest_integer(value) == expected


def test_integer_ranges_round_to_the_nearest(tmp_path):
    _, rows = planned(tmp_path, "round = true\n[axes]\nnbc = { from = 10, to = 20, steps = 4 }\n"
                      "maxit = [7.5, 8.49]\n")
    assert [(r["nbc"], r["maxit"]) for r in rows] == [
        ("10", "8"), ("10", "8"), ("13", "8"), ("13", "8"),
        ("17", "8"), ("17", "8"), ("20", "8"), ("20", "8")]


def test_manifest_records_the_value_the_program_reads(tmp_path):
    # More digits than a real field of 11 characters holds: written rounded.
    asked = [0.123456789012345678, 2.0 / 3.0, 1e-7 / 3.0]
    out, rows = planned(tmp_path, "[axes]\nfcen = [%s]\n" % ", ".join(repr(a) for a in asked))
    for a, r in zip(asked, rows):
        values = tembrix2.read_parameters(str(out / r["folder"] / "Tembrix2.dat"))
        read = dict(getattr(values, "values", values))["fcen"]
        assert float(r["fcen"]) == read and r["fcen"] == repr(read)
        assert read != a and math.isclose(read, a, rel_tol=1e-6)  # 7 digits at least
        # The case's file is the writer's, byte for byte (with one axis it is copied).
        direct = tmp_path / ("direct-" + r["case"])
        tembrix2.write_parameters(str(direct), {"fcen": a}, template=str(tmp_path / "desc" / "Tembrix2.dat"),
                                  round=True)
        assert (out / r["folder"] / "Tembrix2.dat").read_bytes() == direct.read_bytes()


def test_input_files_are_copied_into_the_cases_that_read_them(tmp_path):
    radii = "1 1.0D11\n2 2.0D11\n3 3.5D11\n"
    phases = "1 0.0\n2 0.5\n3 1.0\n"
    out, rows = planned(tmp_path, "[axes]\niradf = [0, 1]\niphf = [0, 1]\n",
                        base_changes={1: "3", 5: "myradii.dat"},
                        extra={"myradii.dat": radii, "QxStrfi0.dat": phases})
    for r in rows:
        files = sorted(os.listdir(out / r["folder"]))
        expected = ["Tembrix2.dat"] + (["myradii.dat"] if r["iradf"] == "1" else []) \
            + (["QxStrfi0.dat"] if r["iphf"] == "1" else [])
        assert files == sorted(expected), r
        if r["iradf"] == "1":
            assert (out / r["folder"] / "myradii.dat").read_text() == radii


# (description, changes to the base file, the key named, its line, words of the message);
# a key without "axes." is the base file's, and its line the base file's line.
BAD = [
    ("bse = 1\n[axes]\nfcen = [0.9]\n", {}, "bse", 1, "unknown key"),
    ("[axes]\nfcen = [0.9]\nfcn = [0.5]\n", {}, "axes.fcn", 3, "not a parameter"),
    ("[axes]\nfcen = []\n", {}, "axes.fcen", 2, "empty axis"),
    ("[axes]\n\nnbc = { from = 1, to = 5, steps = 0 }\n", {}, "axes.nbc", 3, "empty axis"),
    ("[axes]\nncirc = [5, 2147483648]\n", {}, "axes.ncirc", 2, "beyond 32 bits"),
    ("[axes]\nitag = { from = 0, to = 5e9, steps = 3 }\n", {}, "axes.itag", 2, "beyond 32 bits"),
    ("[axes]\nmaxit = [-2147483649]\n", {}, "axes.maxit", 2, "beyond 32 bits"),
    ("[axes]\nfcen = [0.5]\nfstate = [\"a-name-of-13c\"]\n", {}, "axes.fstate", 3, "12"),
    ("combine = \"zip\"\n[axes]\nncirc = [1, 2]\nnbc = [1, 2, 3]\n", {}, "axes.nbc", 4, "zip"),
    ("[axes]\nnbc = { from = 1, to = 5, step = 3 }\n", {}, "axes.nbc", 2, "unknown key 'step'"),
    ("[axes]\ndrad = { from = -1, to = 2, steps = 3, scale = \"log\" }\n", {}, "axes.drad", 2, "log"),
    ("combine = \"all\"\n[axes]\nncirc = [1]\n", {}, "combine", 1, "grid"),
    ("[axes]\nfstate = [1]\n", {}, "axes.fstate", 2, "string"),
    ("[axes]\nncirc = [\"5\"]\n", {}, "axes.ncirc", 2, "numbers"),
    ("round = 1\n[axes]\nncirc = [1]\n", {}, "round", 1, "true or false"),
    # Integers that are not integers, unless round = true.
    ("[axes]\nmaxit = [8, 7.5]\n", {}, "axes.maxit", 2, "7.5 is not an integer"),
    ("[axes]\nnbc = { from = 10, to = 20, steps = 4 }\n", {}, "axes.nbc", 2, "not an integer"),
    # Counts the program refuses: below, at and above the bounds.
    ("[axes]\nncirc = [1, 0]\n", {}, "axes.ncirc", 2, "0 is outside 1..1000"),
    ("[axes]\nnbc = [1000, 1001]\n", {}, "axes.nbc", 2, "1001 is outside 1..1000"),
    ("round = true\n[axes]\nnbc = [1000.4, 1000.5]\n", {}, "axes.nbc", 3, "1001 is outside"),
    ("[axes]\nfcen = [0.5]\n", {1: "0"}, "ncirc", 1, "0 is outside 1..1000"),
    ("[axes]\nfcen = [0.5]\n", {2: "1001"}, "nbc", 2, "1001 is outside 1..1000"),
    # File names that would reach outside the case's folder or onto the program's files.
    ("[axes]\nfcen = [0.5]\n", {4: "1", 5: "../../x.dat"}, "fradii", 5, "folder part"),
    ("[axes]\niradf = [1]\nfradii = [\"../x.dat\"]\n", {}, "axes.fradii", 3, "folder part"),
    ("[axes]\nfstate = [\"..\"]\n", {}, "axes.fstate", 2, "folder part"),
    ("[axes]\nfstate = [\"sub/r.dat\"]\n", {}, "axes.fstate", 2, "folder part"),
    ("[axes]\nfstate = [\"/tmp/x.dat\"]\n", {}, "axes.fstate", 2, "absolute path"),
    ("[axes]\nfcen = [0.5]\n", {16: "/x.dat"}, "fstate", 16, "absolute path"),
    ("[axes]\nfstate = [\"a\\u0000b\"]\n", {}, "axes.fstate", 2, "NUL"),
    ("[axes]\nfstate = [\"QxNcRMEr.dat\"]\n", {}, "axes.fstate", 2, "the program uses"),
    ("[axes]\nfradii = [\"Tembrix2.dat\"]\n", {}, "axes.fradii", 2, "the program uses"),
    ("[axes]\nfstate = [\"x.dat\", \"3i\"]\n", {}, "axes.fstate", 2, "the program uses"),
    ("[axes]\nfcen = [0.5]\n", {16: "ErTembri.dat"}, "fstate", 16, "the program uses"),
]


@pytest.mark.parametrize("text, base_changes, key, line, words", BAD)
def test_bad_description_names_key_and_line_and_writes_nothing(tmp_path, text, base_changes, key,
                                                              line, words):
    # A file of the user's that a name with a folder part would reach.
    (tmp_path / "x.dat").write_text("the user's own file\n")
    toml = write_description(tmp_path, text, base_changes, extra={"x.dat": "beside\n"})
    before = tree(tmp_path)
    r = sweep("plan", toml, tmp_path / "out", check=False)
    assert r.returncode == 2, r
    assert r.stdout == ""
    message = r.stderr.strip()
    assert len(message.splitlines()) == 1, message
    assert "key '%s'" % key in message, message
    where = toml if key.startswith("axes.") or "." not in key and key in ("bse", "round", "combine") \
        else tmp_path / "desc" / "Tembrix2.dat"
    assert "%s, line %d:" % (where, line) in message, message
    assert words in message, message
    assert tree(tmp_path) == before  # no DIR, no temporary folder, the user's file untouched


def test_a_folder_holding_a_sweep_is_refused(tmp_path):
    out, _ = planned(tmp_path, "[axes]\nncirc = [1, 2]\n")
    before = sorted(os.listdir(out))
    r = sweep("plan", tmp_path / "desc" / "sweep.toml", out, check=False)
    assert r.returncode == 2 and "already holds a sweep" in r.stderr
    assert sorted(os.listdir(out)) == before


def test_syntax_error_names_the_line(tmp_path):
    r = sweep("plan", write_description(tmp_path, "[axes]\nncirc = 1 2\n"), tmp_path / "o",
              check=False)
    assert r.returncode == 2 and "line 2" in r.stderr and not (tmp_path / "o").exists()
