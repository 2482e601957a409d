"""read_state and read_rings: every value the file's bit for bit (against the text itself and
against the C++ reader through tembrix2-inspect convert), arrays handed over without a copy,
and errors that name the file and the line."""

import os
import threading

import h5py
import numpy as np
import pytest

import tembrix2
from conftest import RUNS, copy_run, inspect, numbers_of, same_bits

RUN_NAMES = [name for name, _ in RUNS]


@pytest.mark.parametrize("name", RUN_NAMES)
def test_state_equals_the_text_bit_for_bit(runs, name):
    run = runs[name]
    state = run.state
    numbers = numbers_of(run.state_path)
    n = int(numbers[19])
    records = numbers[24:24 + 15 * n].reshape(n, 15)
    trailer = numbers[24 + 15 * n:]
    assert len(state) == state.nbtot == n
    assert same_bits(state.mass, records[:, 0])
    assert same_bits(state.pos, records[:, 1:4])
    assert same_bits(state.vel, records[:, 4:7])
    assert same_bits(state.radius, records[:, 13])
    reals = np.delete(numbers[:24], [17, 18, 19, 23])
    assert same_bits(state.header_reals, reals)
    assert state.header_integers == tuple(int(v) for v in numbers[[17, 18, 19, 23]])
    assert same_bits([state.omax, state.hval], numbers[[1, 16]])
    assert same_bits(state.momentum, numbers[4:7])
    assert same_bits(state.angular_momentum, numbers[7:10])
    assert state.ncube == int(numbers[23])
    assert (state.itag, int(trailer[1])) == (int(trailer[0]), n)
    assert same_bits([state.mtot, state.lunit, state.vunit], trailer[2:5])
    assert state.trailer_integers == tuple(int(v) for v in trailer[5:])


@pytest.mark.parametrize("name", RUN_NAMES)
def test_state_equals_the_cpp_readers_conversion(runs, name, tmp_path):
    # tembrix2-inspect convert writes what the C++ reader read, every bit, into HDF5.
    run = runs[name]
    out = tmp_path / "state.hdf5"
    done = inspect("convert", run.state_path, "--to", "hdf5", "-o", str(out))
    assert done.returncode == 0, done.stderr
    state = tembrix2.read_state(run.state_path)
    with h5py.File(out, "r") as f:
        bodies = f["PartType1"]
        assert same_bits(state.pos, bodies["Coordinates"][...])
        assert same_bits(state.vel, bodies["Velocities"][...])
        assert same_bits(state.mass, bodies["Masses"][...])
        assert same_bits(state.radius, bodies["Radii"][...])


@pytest.mark.parametrize("name", RUN_NAMES)
def test_si_units_equal_the_cpp_conversion(runs, name, tmp_path):
    run = runs[name]
    out = tmp_path / "si.csv"
    done = inspect("convert", run.state_path, "--to", "csv", "--units", "si", "-o", str(out))
    assert done.returncode == 0, done.stderr
    table = np.loadtxt(out, delimiter=",", skiprows=1, ndmin=2)  # shortest texts: exact
    si = run.state.to_si()
    assert same_bits(si.mass, table[:, 1])
    assert same_bits(si.pos, table[:, 2:5])
    assert same_bits(si.vel, table[:, 5:8])
    assert same_bits(si.radius, table[:, 8])


@pytest.mark.parametrize("name", RUN_NAMES)
def test_rings_equal_the_text_bit_for_bit(runs, name):
    run = runs[name]
    table = numbers_of(run.rings_path).reshape(-1, 4)
    rings = tembrix2.read_rings(run.rings_path)
    assert len(rings) == table.shape[0]
    assert np.array_equal(rings.numbers, table[:, 0])
    assert same_bits(rings.radius, table[:, 1])
    assert same_bits(rings.body_mass, table[:, 2])
    assert same_bits(rings.correction, table[:, 3])


def test_arrays_are_the_readers_storage_owned_by_a_capsule(runs):
    path = runs["example"].state_path
    state = tembrix2.read_state(path)
    arrays = [state.mass, state.pos, state.vel, state.radius]
    for a in arrays:
        assert type(a.base).__name__ == "PyCapsule"
        assert a.base is state.mass.base  # one owner of the reader's storage
        assert not a.flags.owndata and a.flags.writeable and a.dtype == np.float64
    assert state.pos.flags.f_contiguous and state.pos.shape == (len(state), 3)
    for i, a in enumerate(arrays):
        for b in arrays[i + 1:]:
            assert not np.shares_memory(a, b)

    # Writing to one array touches no other, nor another reading of the same file.
    again = tembrix2.read_state(path)
    before = [a.copy() for a in arrays]
    state.mass[:] = 7.0
    state.pos[:, 1] = -1.0
    assert np.all(state.mass == 7.0) and np.all(state.pos[:, 1] == -1.0)
    for a, b in zip([state.vel, state.radius, state.pos[:, [0, 2]]], [before[2], before[3], before[1][:, [0, 2]]]):
        assert same_bits(a, b)
    assert same_bits(again.mass, before[0]) and same_bits(again.pos, before[1])

    # The arrays outlive the State that made them.
    mass = tembrix2.read_state(path).mass
    assert same_bits(mass, before[0])

    rings = tembrix2.read_rings(runs["example"].rings_path)
    for a in (rings.radius, rings.body_mass, rings.correction):
        assert type(a.base).__name__ == "PyCapsule" and a.base is rings.radius.base
    radius = rings.radius.copy()
    rings.body_mass[:] = 0.0
    assert same_bits(rings.radius, radius)


def test_errors_name_the_file_the_line_and_what_was_found(runs, tmp_path):
    directory = copy_run(runs["example"], tmp_path)
    state = str(directory / "rings.dat")
    with open(state, "rb") as f:
        text = f.read()
    lines = text.split(b"\r\n")
    n = 1201  # bodies; the header takes 8 lines, every body 5
    rows = [  # (what, new content of the file, line, words of the message)
        # Cut after body 1199: the end of the file stands on the line after the last one kept.
        ("truncated between bodies", b"\r\n".join(lines[:5 * n - 2]) + b"\r\n", 5 * n - 1,
         ["body 1200, item 1 (mass)", "found the end of the file"]),
        ("truncated before the trailer", b"\r\n".join(lines[:8 + 5 * n]) + b"\r\n", 9 + 5 * n,
         ["trailer item 1 (itag)", "found the end of the file"]),
        ("empty", b"", 1, ["empty"]),
        ("a bad number", text.replace(lines[3], lines[3].replace(b"E", b"X", 1), 1), 4, ["found"]),
        ("a number run into the next", text.replace(b"\r\n", b"-", 1), 1, ["found"]),
        ("not text", text[:200] + b"\xff" + text[200:], None, ["found"]),
        ("trailer count differs", text[:text.rindex(b"1201")] + b"1200" + text[text.rindex(b"1201") + 4:],
         None, ["trailer item 2 (nbtot) is 1200", "1201"]),
        ("more after the trailer", text + b" 1\r\n", None, ["the trailer"]),
    ]
    for what, content, line, words in rows:
        with open(state, "wb") as f:
            f.write(content)
        with pytest.raises(tembrix2.StateFileError) as caught:
            tembrix2.read_state(state)
        e = caught.value
        assert isinstance(e, ValueError), what
        assert e.file == state and str(e).startswith(state + ":"), what
        assert e.line is not None, what
        if line is not None:
            assert e.line == line, (what, str(e))
        assert str(e).startswith("%s:%d:" % (state, e.line)), what
        for word in words:
            assert word in str(e), (what, str(e))

    missing = str(directory / "no such file")
    # A missing file is the package's error and a FileNotFoundError, naming the file.
    with pytest.raises(tembrix2.MissingFileError) as caught:
        tembrix2.read_state(missing)
    assert isinstance(caught.value, FileNotFoundError) and isinstance(caught.value, tembrix2.Error)
    assert caught.value.line is None and caught.value.filename == missing and str(caught.value) == missing + ": cannot open the state file: No such file or directory"

    rings = str(directory / "QxNcRMEr.dat")
    with open(rings, "rb") as f:
        table = f.read()
    for what, content, line, word in [
            # Each record spans two lines: ring 2 starts on line 3.
            ("misnumbered", table.replace(b" 2 ", b" 3 ", 1), 3, "expected ring number 2, found 3"),
            ("cut in a record", table[:table.index(b"\r\n") - 5], 1, "found"),
            ("empty", b"", 1, "empty")]:
        with open(rings, "wb") as f:
            f.write(content)
        with pytest.raises(tembrix2.RingTableError) as caught:
            tembrix2.read_rings(rings)
        assert isinstance(caught.value, ValueError)
        assert (caught.value.file, caught.value.line) == (rings, line), (what, str(caught.value))
        assert word in str(caught.value), (what, str(caught.value))


def test_the_lock_is_released_while_a_file_is_read(runs, tmp_path):
    # The reader waits on a pipe inside read_state until this thread writes the state into
    # it: only a reader that lets go of the interpreter's lock lets this thread run at all
    # (one that holds it hangs, and the test's time limit ends it). A pipe has no size, so
    # this also reads a state of unknown length.
    for path, reader in ((runs["half_steps"].state_path, tembrix2.read_state),
                         (runs["half_steps"].rings_path, tembrix2.read_rings)):
        with open(path, "rb") as f:
            data = f.read()
        pipe = tmp_path / "pipe"
        os.mkfifo(pipe)
        result = {}
        worker = threading.Thread(target=lambda: result.setdefault("read", reader(str(pipe))))
        worker.start()
        with open(pipe, "wb") as f:
            for start in range(0, len(data), 4096):
                f.write(data[start:start + 4096])
        worker.join()
        whole = reader(path)
        for name in ("mass", "pos", "vel", "radius") if reader is tembrix2.read_state else ("radius", "body_mass"):
            assert same_bits(getattr(result["read"], name), getattr(whole, name)), name
        os.unlink(pipe)


def test_a_thread_reads_and_fails_as_the_main_thread_does(runs, tmp_path):
    # Off the main thread the reader runs on the calling thread (no signal can reach it
    # there): its values and its errors are the main thread's.
    directory = copy_run(runs["example"], tmp_path)
    state = str(directory / "rings.dat")
    damaged = str(directory / "damaged.dat")
    with open(state, "rb") as f:
        text = f.read()
    with open(damaged, "wb") as f:
        f.write(text[:len(text) // 2])

    def read(path):
        try:
            return tembrix2.read_state(path)
        except tembrix2.StateFileError as e:
            return e

    here = [read(state), read(damaged)]
    there = []
    worker = threading.Thread(target=lambda: there.extend([read(state), read(damaged)]))
    worker.start()
    worker.join()
    for name in ("mass", "pos", "vel", "radius"):
        assert same_bits(getattr(there[0], name), getattr(here[0], name)), name
    assert isinstance(there[1], tembrix2.StateFileError)
    assert (str(there[1]), there[1].line) == (str(here[1]), here[1].line)
