"""tembrix2.run: each outcome told apart, check=True raising the right class, a fault that
ends only the program's process, and files byte for byte those of a run from a shell."""

import filecmp
import os
import subprocess

import pytest

import tembrix2
from conftest import NEGATIVE, parameter_text


OUTCOME_ROWS = [  # (what, parameters changed from the example, outcome, exception class, words)
    ("the example", {}, "ok", None, []),
    ("a negative body mass", NEGATIVE, "negative-mass", tembrix2.NegativeMassError, ["body k =", "is negative"]),
    # Text that write_parameters refuses, so the file is written as it stands.
    ("a bad integer on line 2", parameter_text({2: "6x0"}), "read-error", tembrix2.ParameterReadError,
     ["*01Qx Error reading file Tembrix2.dat ***"]),
    ("1001 circles", {"ncirc": 1001}, "refused", tembrix2.RunError, ["ncirc = 1001", "1..1000"]),
    ("no bodies on a circle", {"nbc": 0}, "refused", tembrix2.RunError, ["nbc = 0"]),
    ("a zero period", {"period": 0.0}, "fault", tembrix2.RunError, ["arithmetic fault"]),
    # The ring masses of 10 circles of 10 bodies sum to a negative total, whose cube root faults.
    ("a negative total mass", {"ncirc": 10, "nbc": 10}, "negative-total-mass", tembrix2.RunError,
     ["arithmetic fault", "invalid floating-point operation"]),
    ("an empty radii file", {"iradf": 1, "fradii": "empty.dat"}, "read-error", tembrix2.RunError,
     ["run-time error", "READ(empty.dat)"]),
]


@pytest.mark.parametrize("what,changes,outcome,error,words", OUTCOME_ROWS, ids=[r[0] for r in OUTCOME_ROWS])
def test_outcomes(tmp_path, what, changes, outcome, error, words):
    (tmp_path / "empty.dat").write_bytes(b"")
    run = tembrix2.run(tmp_path, changes)
    assert run.outcome == outcome, (run.status, run.console, run.errors)
    assert (run.status == 0) == (outcome == "ok")
    for word in words:
        assert word in run.diagnostic, run.diagnostic
    if outcome == "negative-total-mass":
        total = float(run.detail[:-len(" kg")])
        assert run.detail.endswith(" kg") and total < 0.0
        assert sum(run.rings.body_mass) * 10 < -1.0e30
    elif outcome != "fault":  # a fault's detail names the phase, which only the solve knows
        # The run and the solve of the same files give one detail.
        assert run.detail == tembrix2.solve(tmp_path / "Tembrix2.dat").detail
    if error is None:
        assert run.error() is None and run.check() is run
        assert run.state_path == os.path.join(tmp_path, "rings.dat")
        return
    with pytest.raises(error) as caught:
        tembrix2.run(tmp_path, check=True)
    e = caught.value
    assert type(e) is error and isinstance(e, tembrix2.RunError)
    assert (e.outcome, e.diagnostic) == (outcome, run.diagnostic)
    assert run.state_path is None
    with pytest.raises(error):
        run.state  # nothing to load


def test_negative_mass_names_the_body_its_ring_and_its_mass(tmp_path):
    with pytest.raises(tembrix2.NegativeMassError) as caught:
        tembrix2.run(tmp_path, NEGATIVE, check=True)
    e = caught.value
    assert (e.body, e.ring) == (10, 3)
    # The mass as the report file has it (each line there starts with a blank).
    with open(tmp_path / "ErTembri.dat", "rb") as f:
        report = f.read().replace(b"\r\n ", b"")
    assert e.mass < 0.0 and e.mass == float(report.split(b"omo(k) =")[1].split()[0])
    # The ring table stands complete; the state file was never touched.
    assert len(e.run.rings) == 3 and e.run.rings.body_mass[2] < 0.0
    assert not os.path.exists(tmp_path / "state.dat")


def test_read_error_carries_the_record(tmp_path):
    with pytest.raises(tembrix2.ParameterReadError) as caught:
        tembrix2.run(tmp_path, parameter_text({3: "1.0x"}), check=True)
    e = caught.value
    # Lines 1 and 2 were read (20 and 60); line 3 failed, so the record continues with its initial values.
    fields = e.record.split("***", 1)[1].split()
    assert fields[:2] == ["20", "60"], e.record
    assert e.record.replace("\n", "\r\n") + "\r\n" == e.run.console


def test_runs_from_python_and_from_a_shell_write_the_same_bytes(tmp_path):
    rows = [({}, []), ({"fstate": ""}, ["named.dat"]), ({"ncirc": 3, "nbc": 5, "tilt": -0.3}, [])]
    for number, (values, args) in enumerate(rows):
        python_dir, shell_dir = tmp_path / ("python%d" % number), tmp_path / ("shell%d" % number)
        for d in (python_dir, shell_dir):
            os.mkdir(d)
            tembrix2.write_parameters(d / "Tembrix2.dat", values)
        run = tembrix2.run(python_dir, args=args, check=True)
        command = " ".join([tembrix2.find_program()] + args)
        done = subprocess.run(["/bin/sh", "-c", command], cwd=shell_dir, capture_output=True)
        assert (done.returncode, done.stdout, done.stderr) == (run.status, run.stdout_bytes, run.stderr_bytes)
        names = sorted(os.listdir(shell_dir))
        assert sorted(os.listdir(python_dir)) == names
        assert [os.path.basename(f) for f in run.files] == [n for n in names if n != "Tembrix2.dat"]
        match, mismatch, errors = filecmp.cmpfiles(python_dir, shell_dir, names, shallow=False)
        assert (mismatch, errors) == ([], [])
        if args:
            assert run.state_path == str(python_dir / "named.dat")


def test_a_name_asked_on_the_console(tmp_path):
    blank = {"fstate": ""}
    # Nothing on standard input: the program stops instead of waiting.
    run = tembrix2.run(tmp_path, blank)
    assert run.outcome == "read-error" and "standard input ended" in run.diagnostic
    run = tembrix2.run(tmp_path, blank, stdin="asked.dat\n", check=True)
    assert run.state_path == str(tmp_path / "asked.dat") and len(run.state) == 1201


def test_a_fault_ends_only_the_programs_process(tmp_path):
    # The program killed by a signal: a fault of this run, and Python goes on.
    script = tmp_path / "crash.sh"
    script.write_text("#!/bin/sh\nkill -SEGV $$\n")
    script.chmod(0o755)
    run = tembrix2.run(tmp_path, program=script)
    assert (run.outcome, run.status) == ("fault", -11)
    assert "signal 11" in run.diagnostic
    with pytest.raises(tembrix2.RunError):
        run.check()


def test_the_program_is_found_by_argument_environment_and_build(tmp_path, monkeypatch):
    built = tembrix2.find_program()
    assert os.path.isfile(built) and os.access(built, os.X_OK)
    assert tembrix2.find_program("/some/where/tembrix2") == "/some/where/tembrix2"
    monkeypatch.setenv("TEMBRIX2", str(tmp_path / "elsewhere"))
    assert tembrix2.find_program() == str(tmp_path / "elsewhere")
    with pytest.raises(FileNotFoundError):
        tembrix2.run(tmp_path)


def test_a_missing_directory_is_refused_before_anything_runs(tmp_path):
    with pytest.raises(tembrix2.MissingFileError, match="cannot open the folder"):
        tembrix2.run(tmp_path / "missing")
    (tmp_path / "a file").write_text("")
    with pytest.raises(tembrix2.NotAFolderError, match="is not a folder"):
        tembrix2.run(tmp_path / "a file")


def test_the_package_version_is_the_programs():
    done = subprocess.run([tembrix2.find_program(), "--version"], capture_output=True, text=True, check=True)
    assert done.stdout == "tembrix2 %s\n" % tembrix2.__version__
