"""The initial-state file and the ring table, read by the project's C++ readers."""

import os

import numpy as np

from . import _native
from ._display import state_html, shows_as
from ._errors import MissingFileError, RingTableError, StateFileError
from ._units import with_state_units


def _read(reader, path, error, what):
    """Calls a native reader; its ReadError becomes `error` with the file and the line, a
    missing file MissingFileError naming it as `what`."""
    path = os.fspath(path)
    if not os.path.lexists(path):
        raise MissingFileError(path, what)
    try:
        return reader(path)
    except _native.ReadError as e:
        # The C++ reader names the file and the line apart from its message.
        raise error(str(e), path, e.line) from None


@with_state_units
@shows_as(state_html)
class State:
    """An initial-state file in code units (G = 1), every value bit for bit the file's.

    The arrays are numpy float64 sharing the reader's storage (writing to one changes no
    other); the bodies are in file order, the central body first. Made by :func:`read_state`.

    Attributes
    ----------
    mass, radius : numpy.ndarray
        Shape (N,): the mass and the radius of every body.
    pos, vel : numpy.ndarray
        Shape (N, 3): position and velocity; x of every body, then y, then z (Fortran order).
    omax : float
        The header's largest body mass, code mass units (also ``largest_body_mass``).
    momentum, angular_momentum : numpy.ndarray
        Shape (3,): the header's total momentum and angular momentum.
    hval : float
        The header's copy of the parameter hval, as the parameter file gives it (the program
        only copies it).
    nbtot, ncube : int
        The number of bodies and the integer nearest to (nbtot + 1)^(1/3), from the header.
    header_reals, header_integers
        The header's 20 reals and 4 integers in file order.
    itag : int
        The trailer's copy of the parameter itag.
    mtot, lunit, vunit : float
        The code mass unit (kg), the code length unit (m), and the factor from m/s to code
        velocity, from the trailer.
    trailer_integers : tuple of int
        The trailer's last 10 integers.
    """

    def __init__(self, path, data):
        self.path = path
        self._native = data["native"]
        self.mass = data["mass"]
        self.pos = data["pos"]
        self.vel = data["vel"]
        self.radius = data["radius"]
        reals = np.array(data["header_reals"], dtype=np.float64)
        self.header_reals = reals
        self.header_integers = tuple(data["header_integers"])
        self.omax = float(reals[1])
        self.momentum = reals[4:7]
        self.angular_momentum = reals[7:10]
        self.hval = float(reals[16])
        self.nbtot = self.header_integers[2]
        self.ncube = self.header_integers[3]
        self.itag = data["itag"]
        self.mtot = data["mtot"]
        self.lunit = data["lunit"]
        self.vunit = data["vunit"]
        self.trailer_integers = tuple(data["trailer_integers"])

    def __len__(self):
        return self.mass.shape[0]

    def __repr__(self):
        return "<tembrix2.State %s: %d bodies>" % (self.path, len(self))

    def to_si(self):
        """The bodies in SI units, as ``tembrix2-inspect convert --units si`` writes them.

        Returns
        -------
        SIState
            New arrays mass (kg), pos (m), vel (m/s) and radius (m), each value the code value
            times mtot or lunit, or divided by vunit, in one rounding.
        """
        return SIState(self.mass * self.mtot, self.pos * self.lunit, self.vel / self.vunit,
                       self.radius * self.lunit)


class SIState:
    """Bodies in SI units: mass (kg), pos (m), vel (m/s), radius (m).

    Made by :meth:`State.to_si`; the attributes are the parameters.

    Parameters
    ----------
    mass, radius : numpy.ndarray
        Shape (N,): every body's mass (kg) and radius (m).
    pos, vel : numpy.ndarray
        Shape (N, 3): every body's position (m) and velocity (m/s).
    """

    def __init__(self, mass, pos, vel, radius):
        self.mass, self.pos, self.vel, self.radius = mass, pos, vel, radius


class Rings:
    """A ring table: ring k at index k - 1. Made by :func:`read_rings`.

    Attributes
    ----------
    radius : numpy.ndarray
        The radius of every ring, m.
    body_mass : numpy.ndarray
        The mass of one of its bodies, kg.
    correction : numpy.ndarray
        The last correction of the refinement.
    numbers : numpy.ndarray
        1, 2, ...: the circle numbers of the file (the reader accepts no other).
    """

    def __init__(self, path, data):
        self.path = path
        self._native = data["native"]
        self.radius = data["radius"]
        self.body_mass = data["body_mass"]
        self.correction = data["correction"]
        self.numbers = np.arange(1, self.radius.shape[0] + 1)

    def __len__(self):
        return self.radius.shape[0]

    def __repr__(self):
        return "<tembrix2.Rings %s: %d rings>" % (self.path, len(self))


def read_state(path):
    """Reads an initial-state file.

    Parameters
    ----------
    path : path-like
        The state file.

    Returns
    -------
    State

    Raises
    ------
    StateFileError
        A ValueError naming the file, the line and what was found when it cannot be read.
    MissingFileError
        When there is no file at `path`.
    MemoryError
        When the state does not fit in memory.
    KeyboardInterrupt
        On Ctrl-C, within a second.
    """
    path = os.fspath(path)
    return State(path, _read(_native.read_state, path, StateFileError, "state file"))


def read_rings(path):
    """Reads a ring table (QxNcRMEr.dat of a run).

    Parameters
    ----------
    path : path-like
        The ring table.

    Returns
    -------
    Rings

    Raises
    ------
    RingTableError
        A ValueError naming the file, the line and what was found when it cannot be read.
    MissingFileError
        When there is no file at `path`.
    """
    path = os.fspath(path)
    return Rings(path, _read(_native.read_rings, path, RingTableError, "ring table"))
