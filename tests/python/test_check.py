"""tembrix2.check: the diagnostics and the text of tembrix2-inspect check, by the same code."""

import numpy as np
import pytest

import tembrix2
from conftest import RUNS, inspect


@pytest.mark.parametrize("name", [name for name, _ in RUNS])
def test_check_agrees_with_tembrix2_inspect(runs, name):
    run = runs[name]
    result = tembrix2.check(run.state, run.rings)
    done = inspect("check", run.state_path, "--rings", run.rings_path)
    assert done.returncode == 0 and result.holds
    assert result.report == done.stdout
    assert [c.name for c in result.checks] == ["balance", "rigid rotation", "ring plane", "ring masses",
                                               "ring radii", "centre of mass", "momentum", "angular momentum",
                                               "total mass"]
    for c in result.checks:
        assert c.limit == 1e-9 and c.holds and 0.0 <= c.value <= c.limit
        assert ("%8.2e" % c.value) in done.stdout
    assert (result.rings, result.bodies_per_ring) == (len(run.rings), (len(run.state) - 1) // len(run.rings))
    assert len(result.balance) == len(run.rings)
    # Paths are read as well; the ring table beside the state by default.
    assert tembrix2.check(run.state_path).report == result.report


def test_a_spoiled_state_fails_the_checks_that_see_it(runs, tmp_path):
    run = runs["example"]
    state = tembrix2.read_state(run.state_path)
    state.pos[5, 2] += 1e-3  # body 6 lifted out of the ring plane
    result = tembrix2.check(state, run.rings, tolerance=1e-9)
    assert not result.holds
    assert not result["ring plane"].holds and result["ring plane"].where == "body 6"
    assert result.report.endswith("\n") and "FAILED: " in result.report
    # A tolerance loose enough lets every check hold again.
    assert tembrix2.check(state, run.rings, tolerance=1.0).holds


def test_a_state_and_rings_of_different_runs_are_refused(runs):
    with pytest.raises(ValueError) as caught:
        tembrix2.check(runs["no_central_mass"].state, runs["example"].rings)
    assert "do not divide" in str(caught.value)
