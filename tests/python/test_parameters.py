"""read_parameters and write_parameters: what tembrix2-params show and write give, by the same
C++ table and functions, and values the program reads back exactly."""

import os
import subprocess

import pytest

import tembrix2
from conftest import parameter_text

PARAMS = os.environ.get("TEMBRIX2_PARAMS")

SHOW_ROWS = [  # (what, parameter lines changed from the example, exit status of show)
    ("the example", {}, 0),
    ("a real without a decimal point", {7: "95"}, 1),
    ("a bad integer", {2: "6x0"}, 2),
    ("a short file", None, 2),
]


@pytest.mark.parametrize("what,changes,status", SHOW_ROWS, ids=[r[0] for r in SHOW_ROWS])
def test_read_parameters_reports_what_show_reports(tmp_path, what, changes, status):
    path = tmp_path / "Tembrix2.dat"
    text = parameter_text(changes) if changes is not None else b"\n".join(parameter_text().split(b"\n")[:9])
    path.write_bytes(text)
    shown = subprocess.run([PARAMS, "show", str(path)], capture_output=True, text=True)
    p = tembrix2.read_parameters(path)
    assert p.exit_status == shown.returncode == status, shown.stdout + shown.stderr
    assert p.ok == (status != 2)
    assert [f.name for f in p.fields] == ["ncirc", "nbc", "drad", "iradf", "fradii", "omtot", "fcen", "iphase", "iphf",
                                          "period", "eps", "maxit", "tilt", "dens", "hval", "fstate", "itag"]
    for f in p.fields:
        assert "[%s]" % f.raw.replace(" ", "\u00b7") in shown.stdout, f
    for finding in p.findings:
        assert finding.severity in ("error", "warning", "note")
        assert finding.message.split("\n")[0] in shown.stdout
    assert len(p.errors) == shown.stdout.count("\nerror ") + shown.stdout.startswith("error ")
    if status == 0:
        assert (p["ncirc"], p["nbc"], p["omtot"], p["tilt"], p["fstate"]) == (20, 60, 1.989e30, 0.1, "rings.dat   ")


def test_a_name_in_another_encoding_reads_back_to_its_bytes(tmp_path):
    path = tmp_path / "Tembrix2.dat"
    lines = parameter_text().split(b"\n")
    lines[15] = lines[15][:59] + b"st\xe4te.dat"  # latin-1
    path.write_bytes(b"\n".join(lines))
    p = tembrix2.read_parameters(path)
    assert os.fsencode(p["fstate"]) == b"st\xe4te.dat   "
    assert os.fsencode(p.fields[15].raw) == b"st\xe4te.dat   "


def test_a_missing_parameter_file_is_a_file_error(tmp_path):
    # The same error from every call that reads the file.
    for call in (tembrix2.read_parameters, tembrix2.solve, lambda p: tembrix2.scan(p, {"ncirc": [2]}, progress=False)):
        with pytest.raises(tembrix2.MissingFileError) as caught:
            call(tmp_path / "missing.dat")
        assert isinstance(caught.value, FileNotFoundError) and "missing.dat" in str(caught.value)
    (tmp_path / "folder.dat").mkdir()
    with pytest.raises(tembrix2.ParameterFileError) as caught:
        tembrix2.read_parameters(tmp_path / "folder.dat")
    assert isinstance(caught.value, ValueError) and isinstance(caught.value, tembrix2.Error)


WRITE_ROWS = [  # (what, values, command-line settings of tembrix2-params write, round)
    ("the bundled example", {}, [], False),
    ("counts and a name", {"ncirc": 3, "nbc": 5, "fstate": "run3.dat"}, ["ncirc=3", "nbc=5", "fstate=run3.dat"],
     False),
    ("reals", {"omtot": 2.0e30, "tilt": -0.7, "eps": 1e-12, "dens": 5515.0},
     ["omtot=2.0e30", "tilt=-0.7", "eps=1e-12", "dens=5515.0"], False),
    ("text of a number", {"drad": "0.75"}, ["drad=0.75"], False),
    ("a rounded real", {"tilt": 0.123456789012345678}, ["tilt=0.123456789012345678"], True),
]


@pytest.mark.parametrize("what,values,settings,round", WRITE_ROWS, ids=[r[0] for r in WRITE_ROWS])
def test_write_parameters_writes_what_write_writes(tmp_path, what, values, settings, round):
    ours, theirs = tmp_path / "ours.dat", tmp_path / "theirs.dat"
    rounded = tembrix2.write_parameters(ours, values, round=round)
    done = subprocess.run([PARAMS, "write", "-o", str(theirs), *settings] + (["--round"] if round else []),
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert ours.read_bytes() == theirs.read_bytes()
    assert len(rounded) == (1 if round else 0)
    for message in rounded:
        assert message in done.stderr
    # The program's reader gives back every value written (rounded ones as rounded).
    back = tembrix2.read_parameters(ours)
    assert back.ok
    for name, value in values.items():
        if isinstance(value, str):
            expected = value.ljust(12) if name == "fstate" else float(value)
        else:
            expected = value
        if not round:
            assert back[name] == expected, name


def test_a_template_keeps_its_other_lines(tmp_path, runs):
    template = tmp_path / "template.dat"
    template.write_bytes(parameter_text({15: "0.5", 17: "99"}).replace(b"\n", b"\r\n"))
    out = tmp_path / "out.dat"
    tembrix2.write_parameters(out, [("nbc", 7)], template=template)
    lines, original = out.read_bytes().split(b"\r\n"), template.read_bytes().split(b"\r\n")
    assert [i for i in range(len(lines)) if lines[i] != original[i]] == [1]
    assert tembrix2.read_parameters(out)["nbc"] == 7


REFUSED_ROWS = [  # (what, values, words of the message)
    ("an unknown name", {"ncircs": 3}, ["ncirc"]),
    ("a name too long", {"fstate": "a" * 13}, ["fstate"]),
    ("a real that does not fit", {"tilt": 0.123456789012345678}, ["tilt"]),
    ("an integer beyond 32 bits", {"itag": 2 ** 40}, ["itag"]),
    ("not a number", {"drad": "x1.0"}, ["drad"]),
    ("a bool", {"iradf": True}, ["iradf"]),
]


@pytest.mark.parametrize("what,values,words", REFUSED_ROWS, ids=[r[0] for r in REFUSED_ROWS])
def test_refused_values_leave_the_file_as_it_was(tmp_path, what, values, words):
    out = tmp_path / "Tembrix2.dat"
    out.write_bytes(b"as it was\n")
    with pytest.raises(tembrix2.ParameterWriteError) as caught:
        tembrix2.write_parameters(out, values)
    assert isinstance(caught.value, ValueError)
    for word in words:
        assert word in str(caught.value)
    assert out.read_bytes() == b"as it was\n"
    assert os.listdir(tmp_path) == ["Tembrix2.dat"]


def test_the_program_reads_back_what_was_written(tmp_path):
    values = {"ncirc": 1, "nbc": 6, "hval": 0.3, "itag": -7, "fstate": "back.dat"}
    run = tembrix2.run(tmp_path, values, check=True)
    assert run.state_path == str(tmp_path / "back.dat")
    state = run.state
    assert (state.hval, state.itag, len(state), len(run.rings)) == (0.3, -7, 7, 1)
