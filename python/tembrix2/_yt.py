"""A state as a yt dataset, in physical units, without a file in between."""

import os

import numpy as np

# The name of the unit system of the datasets: lengths in AU, masses in solar masses, velocities
# in km/s (the units in which a planetary or stellar ring is read).
UNIT_SYSTEM = "tembrix2"

# The particle types: the central body alone (integrators soften it and follow it apart) and
# the bodies of the rings.
CENTRAL, RINGS = "central", "rings"

# The side of the domain over the largest coordinate magnitude: the domain is a cube centred
# on the barycentre, and twice the extent each way leaves room on every side for a plot or a
# sphere at the edge.
BOX_OVER_EXTENT = 4.0

def _unit_system():
    """The unit system of the datasets, registered with unyt once."""
    from unyt.unit_systems import UnitSystem, unit_system_registry
    if UNIT_SYSTEM not in unit_system_registry:
        system = UnitSystem(UNIT_SYSTEM, "AU", "Msun", "yr")
        system["velocity"] = "km/s"
    return UNIT_SYSTEM


def domain_half_width(pos):
    """Half the side of the cube that holds every body with room to spare.

    Parameters
    ----------
    pos : numpy.ndarray
        Shape (N, 3): the positions, centred on the barycentre.

    Returns
    -------
    float
        ``BOX_OVER_EXTENT / 2`` times the largest coordinate magnitude, or 1.0 (in the unit of
        ``pos``) when every body is at the origin: never 0, even for a flat set.
    """
    extent = float(np.max(np.abs(pos))) if pos.size else 0.0
    return (BOX_OVER_EXTENT / 2) * extent if extent > 0 else 1.0


def to_yt(state):
    """A state as a yt particle dataset in physical units.

    Parameters
    ----------
    state : State or path-like
        A state read by ``read_state``, or the path of an initial-state file.

    Returns
    -------
    yt.data_objects.static_output.Dataset
        A dataset of yt's stream frontend with two particle types: ``"central"`` (the central
        body, body 1) and ``"rings"`` (every other body, in file order; none in a state of one
        body), and their union ``"all"``. Each has ``particle_position_x/y/z``,
        ``particle_velocity_x/y/z``, ``particle_mass``, ``body_radius`` and ``particle_index``
        (the body's number in the file, 1 for the central body). Positions and ``body_radius``
        are in AU (the dataset's ``code_length`` is 1 AU); masses and velocities are the file's
        doubles in its code units (``code_mass`` is ``mtot`` kg, ``code_velocity`` 1 / ``vunit``
        m/s), and the dataset's unit system reports them in solar masses and km/s
        (``.to("kg")``, ``.to("m")`` convert). The domain is a cube centred on the barycentre
        with a side 4 times the largest coordinate magnitude (2 AU when every body is at the
        origin), not periodic: it has a width on every axis even when the set is flat (tilt 0).

    Raises
    ------
    ImportError
        yt is not installed (Debian: ``python3-yt``).
    StateFileError
        A path that does not hold an initial-state file.
    """
    import yt
    from unyt import unyt_quantity

    from ._files import State, read_state
    if not isinstance(state, State):
        state = read_state(os.fspath(state))
    # The length unit is yt's own AU, so that positions read in AU; masses and velocities keep
    # the state's doubles, in units of the trailer's.
    au = float(unyt_quantity(1.0, "AU").to("m"))
    pos = (state.pos * state.lunit) / au
    radius = (state.radius * state.lunit) / au
    ids = np.arange(1, len(state) + 1, dtype=np.int64)
    data = {}
    for ptype, rows in ((CENTRAL, slice(0, 1)), (RINGS, slice(1, len(state)))):
        if rows.stop <= rows.start:
            continue  # yt takes no particle type without particles
        for c, axis in enumerate("xyz"):
            data[(ptype, "particle_position_" + axis)] = pos[rows, c]
            data[(ptype, "particle_velocity_" + axis)] = state.vel[rows, c]
        data[(ptype, "particle_mass")] = state.mass[rows]
        data[(ptype, "body_radius")] = (radius[rows], "AU")
        data[(ptype, "particle_index")] = ids[rows]
    half = domain_half_width(pos)
    speed = 1.0 / state.vunit  # m/s in one code velocity
    return yt.load_particles(
        data, length_unit=(au, "m"), mass_unit=(state.mtot, "kg"), velocity_unit=(speed, "m/s"),
        time_unit=(au / speed, "s"),  # the time one AU takes at one code velocity
        bbox=np.array([[-half, half]] * 3), periodicity=(False, False, False), unit_system=_unit_system())
