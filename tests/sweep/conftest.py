"""Fixtures of the sweep tests: the programs under test, a real Slurm cluster, and
helpers that run the sweep tool and compare folders.

ctest passes the paths: TEMBRIX2_BINARY (the program) and TEMBRIX2_EXAMPLE
(examples/Tembrix2.dat); the tembrix2 package, with its sweep, is on PYTHONPATH."""

import filecmp
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from slurm_cluster import SlurmCluster  # noqa: E402


def setting(name):
    value = os.environ.get(name)
    if not value:
        raise RuntimeError("%s is not set: run these tests through ctest" % name)
    return value


@pytest.fixture(scope="session")
def tembrix2_binary():
    return setting("TEMBRIX2_BINARY")


@pytest.fixture(scope="session")
def example():
    with open(setting("TEMBRIX2_EXAMPLE")) as f:
        return f.read()


# The command tembrix2-sweep, run from the package on PYTHONPATH by the Python CMake found.
SWEEP = [sys.executable, "-m", "tembrix2.sweep"]


@pytest.fixture(scope="session")
def slurm():
    """A single-node Slurm for the whole session. A cluster that does not start is
    an error of every test that needs it, never a skip."""
    with SlurmCluster() as cluster:
        yield cluster


def sweep(*args, env=None, check=True):
    """Runs tembrix2-sweep with args; returns the CompletedProcess (text)."""
    r = subprocess.run([*SWEEP, *map(str, args)],
                       capture_output=True, text=True, env=env, stdin=subprocess.DEVNULL)
    if check and r.returncode != 0:
        raise AssertionError("tembrix2-sweep %s: status %d\nstdout:\n%s\nstderr:\n%s"
                             % (" ".join(map(str, args)), r.returncode, r.stdout, r.stderr))
    return r


def with_values(text, changes):
    """A parameter file's text with some lines' value columns (60 on) replaced;
    changes maps the 1-based line to the new text."""
    lines = text.splitlines()
    for line, value in changes.items():
        lines[line - 1] = lines[line - 1][:59].ljust(59) + value
    return "\n".join(lines) + "\n"


def tree(folder):
    """Every file under folder by relative path, with its bytes."""
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, folder)] = f.read()
    return out


def assert_same_tree(a, b):
    ta, tb = tree(a), tree(b)
    assert sorted(ta) == sorted(tb), "%s and %s hold other files" % (a, b)
    for name in ta:
        assert ta[name] == tb[name], "%s differs between %s and %s" % (name, a, b)


def direct_run(binary, case_folder, inputs, where):
    """Copies a case's inputs to the fresh folder `where`, runs the program there as
    a user would from a shell (no arguments, nothing on standard input), and returns
    the CompletedProcess."""
    os.makedirs(where)
    for name in inputs:
        with open(os.path.join(case_folder, name), "rb") as f, \
                open(os.path.join(where, name), "wb") as g:
            g.write(f.read())
    return subprocess.run([binary], cwd=where, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL)


__all__ = ["SWEEP", "sweep", "with_values", "tree", "assert_same_tree", "direct_run", "filecmp"]
