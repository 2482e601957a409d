"""tembrix2.balance and tembrix2-inspect balance: one C++ computation, against a plain numpy
summation on runs of the real tembrix2 (aligned, alternate and distinct phase offsets, tilted,
the whole set moved off the origin), the virial ratio of balanced runs, and the failures."""

import os
import re

import numpy as np
import pytest

import tembrix2
from conftest import inspect, same_bits

# (name, parameters changed from the example, phase offsets of QxStrfi0.dat or None).
BALANCE_RUNS = [
    ("aligned_flat", {"ncirc": 4, "nbc": 9, "iphase": 1, "tilt": 0.0}, None),
    ("alternate_tilted", {"ncirc": 4, "nbc": 12, "iphase": 0, "tilt": 0.7}, None),
    ("distinct_tilted", {"ncirc": 6, "nbc": 7, "iphf": 1, "tilt": -1.1}, [0.0, 0.31, 1.7, 2.9, 0.05, 4.4]),
    ("no_central_mass", {"ncirc": 3, "nbc": 11, "fcen": 0.0, "tilt": 0.2}, None),
]


@pytest.fixture(scope="module")
def balance_runs(tmp_path_factory):
    """name -> Run of every run of BALANCE_RUNS, each in a directory of its own."""
    made = {}
    for name, values, phases in BALANCE_RUNS:
        directory = tmp_path_factory.mktemp(name)
        if phases is not None:
            with open(directory / "QxStrfi0.dat", "w") as f:
                f.writelines("%d %.17g\n" % (k + 1, phase) for k, phase in enumerate(phases))
        made[name] = tembrix2.run(directory, values, check=True)
    return made


def plain_balance(state):
    """The balance by a plain numpy summation, in the definitions of tembrix2.balance."""
    m, r, v = np.asarray(state.mass), np.array(state.pos), np.array(state.vel)
    n = len(m)
    centre = (m[:, None] * r).sum(axis=0) / m.sum()
    drift = (m[:, None] * v).sum(axis=0) / m.sum()
    d, u = r - centre, v - drift
    angular = (m[:, None] * np.cross(d, u)).sum(axis=0)
    axis = angular / np.linalg.norm(angular)
    across = d - np.outer(d @ axis, axis)
    distance = np.linalg.norm(across, axis=1)
    rate = np.linalg.norm(angular) / (m * distance ** 2).sum()
    kinetic = 0.5 * (m * (u ** 2).sum(axis=1)).sum()
    accel = np.zeros((n, 3))
    potential = 0.0
    for i in range(n):
        sep = np.delete(r, i, axis=0) - r[i]
        others = np.delete(m, i)
        dist = np.sqrt((sep ** 2).sum(axis=1))
        accel[i] = ((others / dist ** 3)[:, None] * sep).sum(axis=0)
        potential -= 0.5 * m[i] * (others / dist).sum()
    scale = rate ** 2 * np.maximum(distance, distance[1:].min())
    out = across / distance[:, None]
    forward = np.cross(axis, out)
    miss = accel + rate ** 2 * distance[:, None] * out
    radial = -(miss * out).sum(axis=1) / scale
    tangential = (miss * forward).sum(axis=1) / scale
    return dict(radial=radial, tangential=tangential, kinetic=kinetic, potential=potential, rate=rate,
                axis=axis, angular=angular, virial=2 * kinetic / abs(potential))


@pytest.mark.parametrize("name", [name for name, _, _ in BALANCE_RUNS])
def test_balance_agrees_with_numpy_and_with_tembrix2_inspect(balance_runs, name):
    run = balance_runs[name]
    result = tembrix2.balance(run.state_path, per_ring=True)
    plain = plain_balance(run.state)
    assert np.max(np.abs(result.radial - plain["radial"])) < 1e-11
    assert np.max(np.abs(result.tangential - plain["tangential"])) < 1e-11
    for ours, theirs in ((result.kinetic, plain["kinetic"]), (result.potential, plain["potential"]),
                         (result.rate, plain["rate"]), (result.virial_ratio, plain["virial"])):
        assert ours == pytest.approx(theirs, rel=1e-11, abs=0)
    assert np.allclose(result.axis, plain["axis"], rtol=0, atol=1e-12)
    assert np.max(np.abs(result.angular_momentum - plain["angular"])) < 1e-11 * np.linalg.norm(plain["angular"])
    # The worst bodies are those of the largest magnitude; the rings follow from the body.
    assert abs(result.worst_radial.value) == np.max(np.abs(result.radial))
    assert result.worst_radial.value == result.radial[result.worst_radial.body]
    nbc = result.bodies_per_ring
    assert result.worst_radial.ring == (0 if result.worst_radial.body == 0 else
                                        (result.worst_radial.body - 1) // nbc + 1)
    assert len(result.per_ring) == len(run.rings)
    # The command prints the same report, and exits by the same verdict.
    done = inspect("balance", run.state_path, "--per-ring")
    assert done.stdout == result.report
    assert done.returncode == (0 if result.holds else 1), done.stderr


@pytest.mark.parametrize("name", [name for name, _, _ in BALANCE_RUNS])
def test_balanced_runs_hold_and_their_virial_ratio_is_one(balance_runs, name):
    result = tembrix2.balance(balance_runs[name].state_path)
    assert result.holds, result.report
    assert abs(result.virial_ratio - 1.0) < 1e-9
    assert np.max(np.abs(result.radial)) < 1e-9


def test_a_set_moved_off_the_origin_is_judged_about_its_barycentre(balance_runs):
    # The barycentre shift leaves the central body off the origin by rounding only; moving the
    # whole set far off it shows the centre is found, not assumed.
    state = tembrix2.read_state(balance_runs["distinct_tilted"].state_path)
    before = tembrix2.balance(state)
    state.pos[:] += [3e-3, -2e-3, 1e-3]
    moved = tembrix2.balance(state)
    plain = plain_balance(state)
    assert np.allclose(moved.centre, [3e-3, -2e-3, 1e-3], rtol=1e-12, atol=0)
    assert np.max(np.abs(moved.radial - plain["radial"])) < 1e-11
    assert np.max(np.abs(moved.tangential - plain["tangential"])) < 1e-11
    assert np.max(np.abs(moved.radial - before.radial)) < 1e-9 and moved.holds


def test_distinct_offsets_pull_bodies_along_their_circles(balance_runs):
    # Aligned rings pull no body forward or back; rings turned by distinct angles do.
    assert np.max(np.abs(tembrix2.balance(balance_runs["aligned_flat"].state_path).tangential)) < 1e-12
    assert np.max(np.abs(tembrix2.balance(balance_runs["distinct_tilted"].state_path).tangential)) > 1e-6


def test_threads_do_not_change_a_bit(balance_runs):
    state = balance_runs["distinct_tilted"].state
    one = tembrix2.balance(state, threads=1)
    for threads in (2, 3, 0):
        other = tembrix2.balance(state, threads=threads)
        assert same_bits(one.radial, other.radial) and same_bits(one.tangential, other.tangential)
        assert same_bits([one.kinetic, one.potential], [other.kinetic, other.potential])


def spoil_ring_masses(run, ring, factor, target):
    """A copy of the run's state file with the masses of one ring multiplied by `factor`,
    every other character as it was; the ring table copied beside it."""
    with open(run.state_path) as f:
        text = f.read()
    nbc = (len(run.state) - 1) // len(run.rings)
    bodies = {1 + (ring - 1) * nbc + j for j in range(nbc)}  # 0-based indices of the ring's bodies
    pieces, index = [], 0
    last = 0
    for token in re.finditer(r"\S+", text):
        body, item = divmod(index - 24, 15)
        if index >= 24 and item == 0 and body in bodies:
            old = token.group()
            value = float(old.replace("D", "E")) * factor
            new = ("%.15E" % value).replace("E", "D" if "D" in old else "E")
            pieces.append(text[last:token.start()] + new)
            last = token.end()
        index += 1
    pieces.append(text[last:])
    os.makedirs(target, exist_ok=True)
    path = os.path.join(target, "state.dat")
    with open(path, "w") as f:
        f.write("".join(pieces))
    with open(run.rings_path) as f, open(os.path.join(target, "QxNcRMEr.dat"), "w") as g:
        g.write(f.read())
    return path


def test_one_ring_heavier_by_a_thousandth_fails(balance_runs, tmp_path):
    run = balance_runs["alternate_tilted"]
    spoiled = spoil_ring_masses(run, 3, 1.001, tmp_path / "spoiled")
    assert np.allclose(tembrix2.read_state(spoiled).mass, run.state.mass, rtol=2e-3, atol=0)
    done = inspect("balance", spoiled)
    assert done.returncode == 1, done.stdout + done.stderr
    assert "NO: radial residual" in done.stdout
    result = tembrix2.balance(spoiled)
    assert not result.holds and abs(result.worst_radial.value) > 1e-6
    # The same file unchanged (factor 1) holds: the edit, not the rewriting, fails it.
    same = spoil_ring_masses(run, 3, 1.0, tmp_path / "same")
    assert inspect("balance", same).returncode == 0


def test_unreadable_inputs_exit_2_and_raise(balance_runs, tmp_path):
    missing = tmp_path / "missing.dat"
    done = inspect("balance", str(missing))
    assert done.returncode == 2 and str(missing) in done.stderr and done.stdout == ""
    garbage = tmp_path / "garbage.dat"
    garbage.write_text("0.0 1.0 not-a-number\n")
    assert inspect("balance", str(garbage)).returncode == 2
    run = balance_runs["aligned_flat"]
    assert inspect("balance", run.state_path, "--rings", str(missing)).returncode == 2
    # A ring table of another run names rings that do not divide the bodies (4 rings, 42 bodies).
    other = balance_runs["alternate_tilted"].rings_path
    done = inspect("balance", balance_runs["distinct_tilted"].state_path, "--rings", other)
    assert done.returncode == 2 and "do not divide" in done.stderr
    with pytest.raises(tembrix2.MissingFileError):
        tembrix2.balance(str(missing))
    with pytest.raises(ValueError):
        tembrix2.balance(run.state, rings=5)


def test_without_a_ring_table_rings_are_not_named(balance_runs, tmp_path):
    run = balance_runs["aligned_flat"]
    alone = tmp_path / "state.dat"
    alone.write_bytes(open(run.state_path, "rb").read())
    done = inspect("balance", str(alone))
    assert done.returncode == 0 and "rings not named" in done.stdout
    assert inspect("balance", str(alone), "--per-ring").returncode == 2
    result = tembrix2.balance(str(alone))
    assert result.rings == 0 and result.worst_radial.ring == 0
    assert same_bits(result.radial, tembrix2.balance(run.state_path).radial)
