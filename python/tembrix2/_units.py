"""Units on the values of a state and of a solution: astropy tables, and names that say what the
terse names of the files are.

The classes take these members by a decorator (``@with_state_units`` on ``State``,
``@with_solution_units`` on ``Solution``), which reads only their public attributes. astropy is
imported when a table or a unit is asked for, never at the import of the package.
"""

import numpy as np

# The columns of a state's table, in the order of tembrix2-inspect convert --to csv.
STATE_COLUMNS = ("id", "mass", "x", "y", "z", "vx", "vy", "vz", "radius")

# The columns of a solution's table.
SOLUTION_COLUMNS = ("ring", "radius", "body_mass", "correction", "mass_share")


def _counting(n):
    """1..n as a dimensionless integer Quantity: a numbering column that still has a unit."""
    import astropy.units as u
    return u.Quantity(np.arange(1, n + 1, dtype=np.int64), u.one, dtype=np.int64)


def code_units(state):
    """The code units of a state as astropy units.

    Parameters
    ----------
    state : State
        The state whose trailer gives the units.

    Returns
    -------
    dict
        ``"mass"``: ``code_mass`` = ``mtot`` kg; ``"length"``: ``code_length`` = ``lunit`` m;
        ``"velocity"``: ``code_velocity`` = 1 / ``vunit`` m/s; ``"time"``: ``code_time`` =
        ``lunit * vunit`` s. A value in code units times its unit converts with ``.to()``.
    """
    import astropy.units as u
    return {
        "mass": u.def_unit("code_mass", state.mtot * u.kg),
        "length": u.def_unit("code_length", state.lunit * u.m),
        "velocity": u.def_unit("code_velocity", (1.0 / state.vunit) * (u.m / u.s)),
        "time": u.def_unit("code_time", (state.lunit * state.vunit) * u.s),
    }


def state_table(self, units="si"):
    """The bodies as an astropy QTable, one row per body in file order (the central body first),
    with a unit on every column.

    Parameters
    ----------
    units : {"si", "code"}
        ``"si"``: mass in kg, positions and radius in m, velocities in m/s, each value the code
        value times ``mtot`` or ``lunit`` or divided by ``vunit`` in one rounding (as
        ``to_si``); ``"code"``: every value bit for bit the file's, in the units of
        ``code_units()`` (``code_mass``, ``code_length``, ``code_velocity``), which convert with
        ``.to()``.

    Returns
    -------
    astropy.table.QTable
        Columns ``id`` (1..N, dimensionless), ``mass``, ``x``, ``y``, ``z``, ``vx``, ``vy``,
        ``vz``, ``radius``: the names of ``tembrix2-inspect convert --to csv``.

    Raises
    ------
    ValueError
        ``units`` neither "si" nor "code".
    """
    import astropy.units as u
    from astropy.table import QTable
    if units == "si":
        si = self.to_si()
        mass, pos, vel, radius = si.mass, si.pos, si.vel, si.radius
        m, length, speed = u.kg, u.m, u.m / u.s
    elif units == "code":
        mass, pos, vel, radius = self.mass, self.pos, self.vel, self.radius
        code = self.code_units()
        m, length, speed = code["mass"], code["length"], code["velocity"]
    else:
        raise ValueError("units must be 'si' or 'code', not %r" % (units,))
    columns = [_counting(len(self)), mass * m]
    columns += [pos[:, c] * length for c in range(3)]
    columns += [vel[:, c] * speed for c in range(3)]
    columns.append(radius * length)
    return QTable(columns, names=STATE_COLUMNS)


def _largest_body_mass(self):
    """The largest body mass, in code mass units (the header's ``omax``)."""
    return self.omax


def with_state_units(cls):
    """Gives the class of a state ``to_table``, ``code_units`` and ``largest_body_mass``."""
    cls.to_table = state_table
    cls.code_units = code_units
    cls.largest_body_mass = property(_largest_body_mass)
    return cls


def solution_table(self):
    """The circles as an astropy QTable, one row per circle, with a unit on every column.

    Returns
    -------
    astropy.table.QTable
        Columns ``ring`` (1, 2, ..., dimensionless), ``radius`` (m), ``body_mass`` (kg),
        ``correction`` (the last correction of the refinement, a share of the parameter
        ``omtot``, dimensionless) and ``mass_share`` (the body mass over ``omtot``, the
        solution ``xm``, dimensionless): the values of the ring table, bit for bit. No rows when
        the solve ended before the ring masses.
    """
    import astropy.units as u
    from astropy.table import QTable
    # A solve that ended before the ring masses may still have its radii: no row then.
    rows = len(self.body_mass) if self.equilibrium_done else 0
    radius = np.asarray(self.radius, dtype=np.float64)[:rows]
    columns = [_counting(rows), radius * u.m,
               np.asarray(self.body_mass, dtype=np.float64)[:rows] * u.kg,
               np.asarray(self.correction, dtype=np.float64)[:rows] * u.one,
               np.asarray(self.xm, dtype=np.float64)[:rows] * u.one]
    return QTable(columns, names=SOLUTION_COLUMNS)


def _alias(name, doc):
    """A read-only property that returns the attribute ``name``, documented by ``doc``."""
    return property(lambda self: getattr(self, name), doc=doc)


# name -> (the attribute it reads, its docstring with the unit).
SOLUTION_ALIASES = {
    "mass_share": ("xm", "Per circle: the body mass over the parameter ``omtot`` (``xm``), dimensionless."),
    "central_mass": ("m0", "The mass of the central body (``m0``), kg."),
    "length_unit": ("lunit", "The code length unit (``lunit``), m: the length that makes G = 1."),
    "velocity_factor": ("vunit", "The factor from m/s to code velocity (``vunit``), s/m."),
    "time_factor": ("tunit", "The factor from seconds to code time (``tunit``), 1/s: one code time "
                             "unit lasts 100 rotation periods."),
    "reference_radius": ("runit", "The reference length (``runit``), m: the radius of the first circle."),
    "rotation_factor": ("gfac", "Centrifugal over gravitational acceleration of the total mass at the "
                                "reference radius (``gfac``), dimensionless."),
    "code_density": ("densu", "The body density in code units (``densu``): code mass per code "
                              "length cubed."),
}


def with_solution_units(cls):
    """Gives the class of a solution ``to_table`` and the aliases of ``SOLUTION_ALIASES``."""
    cls.to_table = solution_table
    for name, (source, doc) in SOLUTION_ALIASES.items():
        setattr(cls, name, _alias(source, doc))
    return cls
