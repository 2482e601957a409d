#!/usr/bin/env bash
# Installs what the build, the tests, the benchmarks and the fuzzers need
# (Debian packages). Runs apt-get as root, through sudo when needed.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
# The tests run the include-graph check, the power-of-ten table's generator,
# the plot script and its round trips with the distribution's Python.
$SUDO apt-get install -y --no-install-recommends python3 python3-numpy python3-matplotlib python3-h5py python3-tqdm python3-pandas libhdf5-dev
# CLI11 parses the command lines of tembrix2-params and tembrix2-inspect.
$SUDO apt-get install -y --no-install-recommends libcli11-dev
# GNU MPFR (with GMP) decides the hard cases of the correctly rounded functions.
$SUDO apt-get install -y --no-install-recommends libmpfr-dev
# The Python package tembrix2: its native module (pybind11, the Python headers) and its tests.
$SUDO apt-get install -y --no-install-recommends pybind11-dev python3-pybind11 python3-dev python3-pytest
# pip builds and installs the package into a virtual environment (its test, and users
# without a package index: pip install --no-build-isolation).
$SUDO apt-get install -y --no-install-recommends python3-venv python3-pip python3-setuptools python3-wheel
# `python3 -m build --no-isolation --wheel` makes a wheel to install into other venvs (its test).
$SUDO apt-get install -y --no-install-recommends python3-build
# The end-to-end tests count the threads a run starts by tracing it.
$SUDO apt-get install -y --no-install-recommends strace
# tembrix2-sweep runs sweeps as Slurm job arrays; its tests start a real
# single-node Slurm (controller, node daemon, client commands, munge).
$SUDO apt-get install -y --no-install-recommends slurmctld slurmd slurm-client munge
# The documentation site: Sphinx with numpydoc, the example gallery, the copy button,
# the Read the Docs theme, and graphviz for the picture of the layers.
$SUDO apt-get install -y --no-install-recommends python3-sphinx python3-numpydoc python3-sphinx-gallery \
  python3-sphinx-copybutton python3-sphinx-rtd-theme graphviz
# The Python package's bridges and their tests: tembrix2.to_yt and the HDF5 of
# tembrix2-inspect convert --box opened with yt; to_table's astropy units.
$SUDO apt-get install -y --no-install-recommends python3-yt python3-astropy
# Notebooks: the tutorial notebook, executed when the site is built (nbsphinx, which
# needs pandoc for its text cells) and by a test through a real kernel (nbclient, ipykernel),
# with ipywidgets installed as users have it.
$SUDO apt-get install -y --no-install-recommends python3-nbsphinx python3-nbclient python3-nbformat \
  python3-ipykernel python3-ipywidgets pandoc
