"""Shared fixtures of the package's tests: real runs of tembrix2 made once per session.

The tests import tembrix2 from the build tree (PYTHONPATH, set by ctest) and find the
build tree's tembrix2-inspect and example parameter file through the environment."""

import os
import shutil
import subprocess

import numpy as np
import pytest

import tembrix2

INSPECT = os.environ.get("TEMBRIX2_INSPECT")
EXAMPLE = os.environ.get("TEMBRIX2_EXAMPLE")

# The small negative-mass case: body 10, the second body of ring 3, comes out negative.
NEGATIVE = {"ncirc": 3, "nbc": 4, "drad": 1.0, "omtot": 2.0e30, "fcen": 0.9, "period": 1.0, "eps": 1.0e-12,
            "maxit": 10, "tilt": 0.0, "dens": 1000.0, "fstate": "state.dat"}


def parameter_text(changes=None):
    """The example parameter file with the values (columns 60 on) of some lines replaced by
    any text: for files that write_parameters rightly refuses to write."""
    with open(EXAMPLE, "rb") as f:
        lines = f.read().split(b"\n")
    for line, value in (changes or {}).items():
        lines[line - 1] = lines[line - 1][:59] + value.encode()
    return b"\n".join(lines)


# The runs of the session: (name, parameters changed from the example).
RUNS = [
    ("example", {}),                                           # 20 rings of 60, tilted by 0.1
    ("one_ring", {"ncirc": 1, "nbc": 100, "tilt": 0.0}),       # flat, one ring
    ("no_central_mass", {"ncirc": 3, "nbc": 7, "fcen": 0.0, "tilt": -0.7}),
    ("half_steps", {"ncirc": 7, "nbc": 13, "iphase": 1, "drad": 0.75, "tilt": 1.2, "fstate": "other.dat",
                    "itag": -42}),
]


@pytest.fixture(scope="session")
def runs(tmp_path_factory):
    """name -> Run of every run of RUNS, each in a directory of its own."""
    made = {}
    for name, values in RUNS:
        directory = tmp_path_factory.mktemp(name)
        made[name] = tembrix2.run(directory, values, check=True)
    return made


def numbers_of(path):
    """Every number of a text file, each read by Python's correctly rounded float()."""
    with open(path) as f:
        return np.array([float(t.replace("D", "E")) for t in f.read().split()])


def same_bits(a, b):
    """True when two float64 arrays hold the same values bit for bit (shapes too)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and bool(np.all(a.view(np.uint64) == b.view(np.uint64)))


def inspect(*args, cwd=None):
    """Runs tembrix2-inspect; its completed process."""
    return subprocess.run([INSPECT, *args], cwd=cwd, capture_output=True, text=True)


def copy_run(run, tmp_path):
    """A copy of a run's directory that a test may spoil."""
    target = tmp_path / "copy"
    shutil.copytree(run.directory, target)
    return target
