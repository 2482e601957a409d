"""tembrix2.solve and tembrix2.scan against real runs of the same files: outcomes, and ring
masses that the program's own record writer lays out as the run's ring table, byte for byte,
on a random sample across the whole range of set-ups; and the scan's table."""

import csv
import os
import random
import subprocess

import numpy as np
import pytest

import tembrix2
from tembrix2.runfiles import read_history

# Random set-ups against real runs: the sample size, and the seed that makes it the same each time.
SAMPLE = 150
SEED = 20261213
# ncirc^2 * nbc above this makes a run take seconds; the sample still spans 1..1000 of each.
MAX_TERMS = 2.0e7


def log_uniform(rng, low, high):
    return int(round(np.exp(rng.uniform(np.log(low), np.log(high)))))


def random_case(rng):
    """A set-up drawn across the whole range; (values, radii file text, phase file text)."""
    while True:
        ncirc, nbc = log_uniform(rng, 1, 1000), log_uniform(rng, 1, 1000)
        if ncirc * ncirc * nbc <= MAX_TERMS:
            break
    values = {"ncirc": ncirc, "nbc": nbc, "drad": rng.choice([0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0]),
              "fcen": rng.choice([0.0, 0.5, 0.9, 0.95, 0.999, 1.0]), "period": rng.choice([0.1, 1.0, 10.0]),
              "iphase": rng.choice([0, 1]), "eps": rng.choice([1.0e-13, 1.0e-8, 1.0e-3]),
              "maxit": rng.choice([0, 1, 10, 200]), "tilt": rng.choice([0.0, 0.1, 1.0]), "fstate": "state.dat"}
    radii = phases = None
    if rng.random() < 0.15:
        values["iradf"], values["fradii"] = 1, "radii.dat"
        step = rng.choice([1.0e10, 1.5e11, 1.0e12])
        # Sometimes a file a record short: the run fails reading it.
        count = ncirc - 1 if rng.random() < 0.2 else ncirc
        radii = "".join("%d %.6e\n" % (k, step * k) for k in range(1, count + 1))
    if rng.random() < 0.15:
        values["iphf"] = 1
        phases = "".join("%d %.4f\n" % (k, rng.uniform(0.0, 6.3)) for k in range(1, ncirc + 1))
    return values, radii, phases


def run_and_solve(directory, values, radii, phases):
    if radii is not None:
        (directory / "radii.dat").write_text(radii)
    if phases is not None:
        (directory / "QxStrfi0.dat").write_text(phases)
    run = tembrix2.run(directory, values)
    return run, tembrix2.solve(directory / "Tembrix2.dat")


def test_solve_agrees_with_runs_on_a_random_sample(tmp_path):
    rng = random.Random(SEED)
    seen = set()
    for i in range(SAMPLE):
        values, radii, phases = random_case(rng)
        directory = tmp_path / ("case%d" % i)
        directory.mkdir()
        run, solution = run_and_solve(directory, values, radii, phases)
        where = (i, values, run.diagnostic, solution.detail)
        assert solution.outcome == run.outcome, where
        seen.add(run.outcome)
        if run.rings_path is not None:
            with open(run.rings_path, "rb") as f:
                assert solution.ring_table == f.read(), where
        else:
            assert len(solution.body_mass) == 0, where
        history = read_history(directory).last()
        if history is not None:
            assert solution.history_last[0] == history[0], where
        if run.outcome == "negative-mass":
            body, ring, mass = solution.negative_mass
            assert run.negative_mass[0] == body and run.error().ring == (ring or None), where
            assert solution.detail.replace(" ", "") == run.diagnostic.replace(" ", ""), where
        if run.outcome == "negative-total-mass":
            assert solution.detail == run.detail, where
    # The sample reaches every outcome that set-ups in range can have.
    assert {"ok", "negative-mass", "negative-total-mass", "fault"} <= seen, seen


@pytest.mark.parametrize("values,outcome", [
    ({"ncirc": 0}, "refused"), ({"nbc": 1001}, "refused"), ({"period": 0.0}, "fault"),
    ({"ncirc": 10, "nbc": 10}, "negative-total-mass"), ({"ncirc": 3, "nbc": 4}, "negative-mass")])
def test_each_outcome_as_the_run_has_it(tmp_path, values, outcome):
    run, solution = run_and_solve(tmp_path, values, None, None)
    assert (run.outcome, solution.outcome) == (outcome, outcome)
    if outcome in ("refused",):
        assert solution.detail == run.diagnostic


def test_read_error_as_the_run_has_it(tmp_path):
    from conftest import parameter_text
    (tmp_path / "Tembrix2.dat").write_bytes(parameter_text({2: "6x0"}))
    run = tembrix2.run(tmp_path)
    solution = tembrix2.solve(tmp_path / "Tembrix2.dat")
    assert (run.outcome, solution.outcome) == ("read-error", "read-error")
    assert solution.detail.replace(" ", "") == run.diagnostic.replace("\n", "").replace(" ", "")


def test_the_example_explains_its_total_mass():
    solution = tembrix2.solve(os.environ["TEMBRIX2_EXAMPLE"])
    assert solution.ok and solution.negative_mass is None
    assert round(solution.total_mass / 1.989e30) == 4113
    assert 0.00022 < solution.central_share < 0.00024
    assert solution.m0 == 0.95 * 1.989e30


def test_values_given_in_place_of_files():
    radii = [1.5e11 * k for k in range(1, 5)]
    by_values = tembrix2.solve({"ncirc": 4, "iradf": 1, "iphf": 1}, radii=radii, phases=[0.0, 0.1, 0.2, 0.3])
    assert list(by_values.radius) == radii
    short = tembrix2.solve({"ncirc": 4, "iradf": 1}, radii=radii[:3])
    assert short.outcome == "read-error" and short.detail.startswith("run-time error F0007: READ(radii.dat)")
    assert (short.read_error_file, short.read_error_line) == ("radii.dat", 4)
    # Nothing is written: a value no file holds is a ParameterError, not a write error.
    for values in ({"ncirc": 1.5}, {"no_such_name": 1}):
        with pytest.raises(tembrix2.ParameterError) as caught:
            tembrix2.solve(values)
        assert not isinstance(caught.value, tembrix2.ParameterWriteError)
    with pytest.raises(FileNotFoundError):
        tembrix2.solve("no/such/Tembrix2.dat")
    # A text where a sequence is asked for is refused, not taken as one value a character.
    for call in (lambda: tembrix2.solve({"ncirc": 4, "iradf": 1}, radii="12345"),
                 lambda: tembrix2.scan({"ncirc": 4}, {"drad": "0.5"}, progress=False)):
        with pytest.raises(tembrix2.SequenceError):
            call()


# How a scan column is made from its case's Solution, where it is not the field as it stands:
# the ring masses' values are NaN where they were not formed, the history's measure is the
# file's text of it read back.
FORMED_ONLY = {"min_body_mass", "mtot", "central_share"}
AS_PRINTED = {"last_record_change"}
KIND_DTYPES = {"text": np.dtype(object), "real": np.dtype(np.float64), "integer": np.dtype(np.int64)}


def expected_column(name, solution):
    """The value a scan column should hold for a case, from the one-at-a-time solve of it."""
    value = getattr(solution, name)
    if name in FORMED_ONLY and not solution.equilibrium_done:
        return np.nan
    return tembrix2._native.as_printed(value) if name in AS_PRINTED else value


def test_scan_agrees_with_solve_and_runs(tmp_path):
    rng = random.Random(SEED + 1)
    names = ["ncirc", "nbc", "drad", "fcen", "period", "iphase", "eps", "maxit", "tilt"]
    # The scan gives every case the same files: these cases read none.
    cases = [{n: c[n] for n in names} for c, _, _ in (random_case(rng) for _ in range(40))]
    axes = {n: [c[n] for c in cases] for n in names}
    table = tembrix2.scan({}, axes, combine="zip", threads=3, progress=False)
    assert len(table) == len(cases) and table.axes == names
    assert list(table.columns) == names + [c[0] for c in tembrix2.SCAN_COLUMNS]
    solved = [c[0] for c in tembrix2.SCAN_COLUMNS if c[0] != "warnings"]  # warnings: below
    outcomes = set()
    for i, values in enumerate(cases):
        directory = tmp_path / ("case%d" % i)
        directory.mkdir()
        run = tembrix2.run(directory, values)
        solution = tembrix2.solve(values)
        outcomes.add(solution.outcome)
        assert table["outcome"][i] == run.outcome == solution.outcome, (i, values)
        # Every column of the scan is the field of the same name of the case solved alone.
        for name in solved:
            expected = expected_column(name, solution)
            assert table[name][i] == expected or (np.isnan(expected) and np.isnan(table[name][i])), (i, name)
        history = read_history(directory).last()
        assert (table["last_record"][i], table["last_record_change"][i]) == (history or (0, 0.0))
        if solution.equilibrium:
            assert table["min_body_mass"][i] == solution.body_mass.min()
    # The sample reaches the columns' special cases: unformed ring masses and a negative body.
    assert {"ok", "negative-mass"} <= outcomes and np.isnan(table["mtot"]).any(), outcomes
    for name, alias, kind, unit, doc in tembrix2.SCAN_COLUMNS:
        assert table[name].dtype == KIND_DTYPES[kind], name
        # An earlier name gives the same column, and is documented beside it.
        assert not alias or (table[alias] is table[name] and "also ``%s``" % alias in tembrix2.ScanTable.__doc__)
        assert "``%s``" % name in tembrix2.ScanTable.__doc__ and "``%s``" % name in tembrix2.scan.__doc__


def test_a_scan_of_no_case_has_every_column_of_its_kind():
    table = tembrix2.scan({}, {"ncirc": []}, combine="zip", progress=False)
    assert len(table) == 0 and list(table.columns)[1:] == [c[0] for c in tembrix2.SCAN_COLUMNS]
    assert [table[c[0]].dtype for c in tembrix2.SCAN_COLUMNS] == [KIND_DTYPES[c[2]] for c in tembrix2.SCAN_COLUMNS]


def test_scan_grid_table_and_its_files(tmp_path):
    table = tembrix2.scan(os.environ["TEMBRIX2_EXAMPLE"], {"ncirc": [2, 10], "nbc": [4, 10, 60]}, progress=False)
    assert list(table["ncirc"]) == [2, 2, 2, 10, 10, 10] and list(table["nbc"]) == [4, 10, 60] * 2
    assert list(table["outcome"]) == [tembrix2.solve({"ncirc": n, "nbc": b}).outcome
                                      for n in (2, 10) for b in (4, 10, 60)]
    path = tmp_path / "scan.csv"
    table.to_csv(path)
    with open(path) as f:
        rows = list(csv.reader(f))
    # The columns under their names only: no earlier name is written.
    assert rows[0] == ["ncirc", "nbc", "outcome", "detail", "min_body_mass", "mtot", "central_share",
                       "iterations", "last_record", "last_record_change", "negative_body", "negative_ring",
                       "negative_omo", "warnings"]
    assert len(rows) == 7 and float(rows[6][5]) == table["mtot"][5] == table["total_mass_kg"][5]
    frame = table.to_pandas()
    assert list(frame.columns) == rows[0] and list(frame["outcome"]) == list(table["status"])
    with pytest.raises(ValueError):
        tembrix2.scan({}, {"ncirc": [1, 2], "nbc": [3]}, combine="zip", progress=False)


def test_scan_names_the_set_up_warnings_show_gives(tmp_path):
    # drad 0.5 puts circle 2 on circle 1, 0.4 inside it, 1.0 outside; a zero density and a
    # negative eps are values show warns about too.
    table = tembrix2.scan({"ncirc": 4, "nbc": 30}, {"drad": [0.4, 0.5, 1.0], "eps": [1e-13, -1.0]},
                          progress=False)
    for drad, eps, warnings in zip(table["drad"], table["eps"], table["warnings"]):
        names = [w.split(":")[0] for w in warnings.split(" | ")] if warnings else []
        assert names == (["drad"] if drad <= 0.5 else []) + (["eps"] if eps < 0 else []), (drad, eps, warnings)
        # The same words as show's warnings on the same values.
        path = tmp_path / ("d%s-e%s.dat" % (drad, eps))
        tembrix2.write_parameters(path, {"ncirc": 4, "nbc": 30, "drad": drad, "eps": eps})
        params = os.path.join(os.path.dirname(tembrix2.find_program()), "tembrix2-params")
        shown = subprocess.run([params, "show", str(path)], capture_output=True, text=True).stdout
        for w in warnings.split(" | ") if warnings else []:
            assert w.split(": ", 1)[1] in shown.replace("\n", " "), (w, shown)
    assert "on circle 1" in table["warnings"][2] and "inside circle 1" in table["warnings"][0]


def test_one_list_of_outcomes_and_fields():
    from tembrix2 import _native
    from tembrix2.sweep.common import OUTCOMES as SWEEP_OUTCOMES, STATUSES
    assert tembrix2.OUTCOMES == tembrix2.SOLVE_OUTCOMES == SWEEP_OUTCOMES == STATUSES[:len(tembrix2.OUTCOMES)]
    assert set(tembrix2.OUTCOMES) >= {"ok", "negative-mass", "negative-total-mass", "read-error", "refused", "fault"}
    solution = tembrix2.solve({"ncirc": 3, "nbc": 4})
    fields = [n for n in vars(_native.Solution) if not n.startswith("_")]
    for name in fields:
        # Each field reaches Python under its name, documented in the class's docstring.
        getattr(solution, name)
        assert "\n    %s\n" % name in tembrix2.Solution.__doc__, name
    assert solution.negative_mass == (solution.negative_body, solution.negative_ring, solution.negative_omo)


def test_a_total_by_request_is_what_a_run_of_the_named_omtot_weighs(tmp_path):
    wanted = 1.0e31
    solution = tembrix2.solve({"ncirc": 6, "nbc": 40}, total=wanted)
    request = solution.total_request
    assert solution.ok and solution.mtot == request.total and request.wanted == wanted
    # The omtot field holds seven digits: the total is as near as the nearest omtot it holds.
    assert abs(request.total - wanted) / wanted <= 0.5e-6
    assert request.relative_difference == (request.total - wanted) / wanted
    assert request.omtot_text in request.text and "set omtot = " in request.text
    run = tembrix2.run(tmp_path, {"ncirc": 6, "nbc": 40, "omtot": request.omtot}, check=True)
    assert abs(run.state.mtot - request.total) <= 1e-13 * request.total
    assert solution.central_mass == request.central_mass
    for values, total in (({"ncirc": 6, "nbc": 40}, -1.0), ({"ncirc": 10, "nbc": 10}, wanted)):
        with pytest.raises(ValueError):
            tembrix2.solve(values, total=total)


def test_a_parameters_object_is_solved_as_it_was_read(tmp_path):
    path = tmp_path / "Tembrix2.dat"
    tembrix2.write_parameters(path, {"ncirc": 3, "nbc": 8})
    parameters = tembrix2.read_parameters(path)
    before = tembrix2.solve(path)
    tembrix2.write_parameters(path, {"ncirc": 5, "nbc": 8})  # the file changes after the read
    for solution in (tembrix2.solve(parameters), tembrix2.solve(parameters, total=1.0e31)):
        assert len(solution.radius) == 3
    assert tembrix2.solve(parameters).ring_table == before.ring_table != tembrix2.solve(path).ring_table
    table = tembrix2.scan(parameters, {"nbc": [8, 9]}, progress=False)
    assert list(table["mtot"]) == [before.mtot, tembrix2.solve({"ncirc": 3, "nbc": 9}).mtot]
    with pytest.raises(TypeError):
        parameters.values["ncirc"] = 5  # the object cannot hold other values than it solves


# Parameter files in the forms the reader meets: (what, the text). Each solves from its
# Parameters as from the file.
PARAMETER_FORMS = [
    ("CR LF line ends", lambda text: text.replace(b"\n", b"\r\n")),
    ("no line end on the last record", lambda text: text.rstrip(b"\n")),
    ("records past the 17th", lambda text: text + b"more\n" * 3),
    ("a record of 5000 characters", lambda text: text.replace(b"\n", b" " * 20 + b"x" * 5000 + b"\n", 1)),
    ("a value past column 71 only", lambda text: text.replace(b"\n", b" " * 20 + b"9\n", 2)),
    ("ten records", lambda text: b"\n".join(text.split(b"\n")[:10])),
    ("a value that does not read", lambda text: text.replace(b"20\n", b"2x\n", 1)),
]


@pytest.mark.parametrize("what,form", PARAMETER_FORMS, ids=[w for w, _ in PARAMETER_FORMS])
def test_a_parameters_object_solves_as_its_file(tmp_path, what, form):
    path = tmp_path / "Params.dat"
    tembrix2.write_parameters(path, {"ncirc": 4, "nbc": 20})
    path.write_bytes(form(path.read_bytes()))
    parameters = tembrix2.read_parameters(path)
    from_object, from_file = tembrix2.solve(parameters), tembrix2.solve(path)
    assert (from_object.outcome, from_object.detail, from_object.read_error_file, from_object.read_error_line,
            from_object.ring_table) == (from_file.outcome, from_file.detail, from_file.read_error_file,
                                        from_file.read_error_line, from_file.ring_table), what
    assert (from_object.outcome == "read-error") == (what in ("ten records", "a value that does not read")), what
    # A scan over it: the same outcome, or the same refusal of a template too short to write over.
    def scanned(base):
        try:
            return tembrix2.scan(base, {"fcen": [0.9]}, progress=False)["outcome"][0]
        except tembrix2.ParameterError as e:
            return str(e)
    assert scanned(parameters) == scanned(path), what


@pytest.mark.parametrize("count", [255, 256, 257, 513])
def test_scan_chunks_join_in_case_order(count):
    # On one thread the scan asks for its cases 256 at a time (the bar moves between chunks):
    # below, at and above one chunk, and over two, its rows are the cases' own solves in order.
    nbc = list(range(1, count + 1))
    table = tembrix2.scan({"ncirc": 2}, {"nbc": nbc}, threads=1, progress=False)
    assert list(table["nbc"]) == nbc
    solved = [tembrix2.solve({"ncirc": 2, "nbc": b}) for b in nbc]
    assert list(table["outcome"]) == [s.outcome for s in solved]
    assert list(table["iterations"]) == [s.iterations for s in solved]
    assert np.array_equal(table["mtot"], [s.mtot if s.equilibrium else np.nan for s in solved], equal_nan=True)
