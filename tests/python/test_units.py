"""Units on the values: State.to_table and Solution.to_table as astropy QTables, and the names
that say what the file's terse names are."""

import os

import astropy.units as u
import numpy as np
import pytest
from astropy.table import QTable

import tembrix2
from conftest import RUNS, same_bits

RUN_NAMES = [name for name, _ in RUNS]


@pytest.mark.parametrize("name", RUN_NAMES)
def test_state_table_si_has_units_and_the_to_si_values(runs, name):
    state = runs[name].state
    table = state.to_table()  # si by default
    assert isinstance(table, QTable) and len(table) == len(state)
    assert table.colnames == ["id", "mass", "x", "y", "z", "vx", "vy", "vz", "radius"]
    units = {n: table[n].unit for n in table.colnames}
    speed = u.m / u.s
    assert units == {"id": u.one, "mass": u.kg, "x": u.m, "y": u.m, "z": u.m, "vx": speed, "vy": speed,
                     "vz": speed, "radius": u.m}
    assert np.array_equal(table["id"].value, np.arange(1, len(state) + 1))
    si = state.to_si()
    assert same_bits(table["mass"].value, si.mass)
    assert same_bits(np.column_stack([table[c].value for c in ("x", "y", "z")]), si.pos)
    assert same_bits(np.column_stack([table[c].value for c in ("vx", "vy", "vz")]), si.vel)
    assert same_bits(table["radius"].value, si.radius)
    # The mass column adds up to the trailer's total mass, the code mass unit.
    total = table["mass"].sum()
    assert total.unit == u.kg and abs(total.value / state.mtot - 1) < 1e-12


@pytest.mark.parametrize("name", RUN_NAMES)
def test_state_table_code_keeps_the_files_bits_and_converts(runs, name):
    state = runs[name].state
    table = state.to_table(units="code")
    assert same_bits(table["mass"].value, state.mass)
    assert same_bits(np.column_stack([table[c].value for c in ("x", "y", "z")]), state.pos)
    assert same_bits(np.column_stack([table[c].value for c in ("vx", "vy", "vz")]), state.vel)
    assert same_bits(table["radius"].value, state.radius)
    assert [str(table[n].unit) for n in ("mass", "x", "vx", "radius")] == [
        "code_mass", "code_length", "code_velocity", "code_length"]
    # Code units convert to SI by the trailer: the same numbers as the SI table, to rounding.
    si = state.to_table(units="si")
    for column, unit in (("mass", u.kg), ("y", u.m), ("vx", u.m / u.s), ("radius", u.m)):
        np.testing.assert_allclose(table[column].to_value(unit), si[column].value, rtol=1e-15, atol=0)
    assert abs(table["mass"].sum().to_value(u.kg) / state.mtot - 1) < 1e-12
    code = state.code_units()
    assert abs((1 * code["time"]).to_value(u.s) / (state.lunit * state.vunit) - 1) < 1e-15
    # G = 1 in code units: the length, mass and time units make the gravitational constant one.
    g = (1 * code["length"] ** 3 / (code["mass"] * code["time"] ** 2)).to_value(u.m ** 3 / (u.kg * u.s ** 2))
    assert abs(g / 6.674e-11 - 1) < 1e-3
    assert state.largest_body_mass == state.omax == state.mass.max()


def test_state_table_refuses_other_units(runs):
    with pytest.raises(ValueError, match="units must be 'si' or 'code', not 'cgs'"):
        runs["example"].state.to_table(units="cgs")


def test_solution_table_and_names(runs):
    run = runs["half_steps"]
    solution = tembrix2.solve(os.path.join(run.directory, "Tembrix2.dat"))
    rings = tembrix2.read_rings(run.rings_path)
    table = solution.to_table()
    assert table.colnames == ["ring", "radius", "body_mass", "correction", "mass_share"]
    assert [table[n].unit for n in table.colnames] == [u.one, u.m, u.kg, u.one, u.one]
    assert np.array_equal(table["ring"].value, rings.numbers)
    # The solution's numbers bit for bit; the ring table's to the 16 digits it prints.
    for column, name in (("radius", "radius"), ("body_mass", "body_mass"), ("correction", "correction"),
                         ("mass_share", "xm")):
        assert same_bits(table[column].value, getattr(solution, name)), column
    np.testing.assert_allclose(table["radius"].value, rings.radius, rtol=1e-15, atol=0)
    np.testing.assert_allclose(table["body_mass"].value, rings.body_mass, rtol=1e-15, atol=0)
    for alias, name in (("mass_share", "xm"), ("central_mass", "m0"), ("length_unit", "lunit"),
                        ("velocity_factor", "vunit"), ("time_factor", "tunit"), ("reference_radius", "runit"),
                        ("rotation_factor", "gfac"), ("code_density", "densu")):
        assert same_bits(np.asarray(getattr(solution, alias)), np.asarray(getattr(solution, name))), alias
    # The names hold what they say: the length unit and the velocity factor of the state.
    assert solution.length_unit == run.state.lunit and solution.velocity_factor == run.state.vunit
    assert solution.reference_radius == solution.radius[0]


@pytest.mark.parametrize("values", [{"ncirc": 1001}, {"omtot": 0.0}])  # refused; a fault in the scales
def test_solution_table_of_a_solve_that_ended_early_is_empty(values):
    solution = tembrix2.solve(values)
    assert solution.outcome in ("refused", "fault")
    table = solution.to_table()
    assert len(table) == 0 and table["body_mass"].unit == u.kg
