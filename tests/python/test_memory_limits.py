"""The companions under an address-space limit: at every limit between the one that lets the
program start and the one that lets it finish, memory running out ends it with status 2, one
line saying so, and nothing written: no output, no temporary beside it."""

import os
import resource
import subprocess

import pytest

import tembrix2
from conftest import INSPECT

PARAMS = os.environ.get("TEMBRIX2_PARAMS")
STEP = 1 << 20  # finer than the programs' large allocations (their tables of bodies)
# Past the limit that lets a program answer --help: the libraries' own initialisers, which run
# before the program's main function and may fail without an exception, are then behind it.
MARGIN = 2 << 20


def run_limited(args, cwd, limit):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, preexec_fn=set_limit)


def sweep(args, cwd, outputs, finished=(0,)):
    """Runs args at rising limits, from a little above the one the program starts under, until
    one run ends with a status of `finished`; every run before must end on memory running out."""
    start = next(limit for limit in range(8 << 20, 1 << 30, STEP)
                 if run_limited([args[0], "--help"], cwd, limit).returncode == 0) + MARGIN
    failures = 0
    for limit in range(start, 2 << 30, STEP):
        done = run_limited(args, cwd, limit)
        if done.returncode in finished:
            assert failures > 0, "the first limit let the program finish: nothing was tested"
            return
        failures += 1
        name = os.path.basename(args[0])
        assert (done.returncode, done.stderr) == (2, name + ": memory ran out; nothing was written\n"), limit
        assert sorted(os.listdir(cwd)) == outputs, limit
    pytest.fail("no limit up to 2 GiB let %s finish" % args)


@pytest.fixture(scope="module")
def large_run(tmp_path_factory):
    """A run of 100 rings of 1000 bodies: a state of 38 MB, whose reading and checking need
    tens of megabytes."""
    return tembrix2.run(tmp_path_factory.mktemp("large"), {"ncirc": 100, "nbc": 1000, "maxit": 2}, check=True)


@pytest.mark.parametrize("command", [["check"], ["convert", "--to", "csv", "-o", "out.csv"],
                                     ["convert", "--to", "hdf5", "-o", "out.hdf5"]], ids=lambda c: c[-1])
def test_inspect_says_memory_ran_out(large_run, tmp_path, command):
    state = os.path.basename(large_run.state_path)
    for name in (state, "QxNcRMEr.dat"):
        os.link(os.path.join(large_run.directory, name), tmp_path / name)
    sweep([INSPECT, command[0], state] + command[1:], tmp_path, sorted([state, "QxNcRMEr.dat"]), finished=(0, 1))


def test_params_says_memory_ran_out(tmp_path):
    # The solve of 100,000 bodies needs tens of megabytes for them, after a quick matrix.
    tembrix2.write_parameters(tmp_path / "Tembrix2.dat", {"ncirc": 100, "nbc": 1000, "maxit": 2})
    sweep([PARAMS, "show", "--solve", "always", "Tembrix2.dat"], tmp_path, ["Tembrix2.dat"], finished=(0, 1))
