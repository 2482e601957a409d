"""States in yt, through Debian's real yt: tembrix2.to_yt and the HDF5 file of
tembrix2-inspect convert --box opened by yt.load alone. Both hold every body inside their domain
(flat sets too), give the trailer's total mass in kg, plot, and select spheres."""

import h5py
import matplotlib.image
import numpy as np
import pytest
import yt
from unyt import unyt_quantity

import tembrix2
from conftest import RUNS, inspect, same_bits

yt.set_log_level(40)  # the tests read yt's results, not its log

RUN_NAMES = [name for name, _ in RUNS]
AU = float(unyt_quantity(1.0, "AU").to("m"))

# Relative difference allowed between a sum of N masses in kg and the trailer's mtot: the file's
# masses add to 1 up to N roundings, and yt's conversion adds one or two more.
MASS_TOLERANCE = 1e-12


def shows_all_mass(plot, ds, png):
    """True when a saved particle plot of the mass deposits every body's mass in its pixels
    (no body outside the picture: a zero-width axis or a domain that misses a body loses
    some) and its PNG is an image."""
    pixels = np.asarray(plot.frb[("all", "particle_mass")].to("Msun"))
    total = float(ds.all_data()["all", "particle_mass"].sum().to("Msun"))
    return (abs(np.nansum(pixels) / total - 1) < 1e-12 and np.count_nonzero(pixels > 0) > 1
            and matplotlib.image.imread(png).shape[2] in (3, 4))


def between_rings(state):
    """A sphere radius (m) about the barycentre halfway across a gap between rings (far from
    every body), the middle one of the gaps wider than 1/1000 of the set, and the number of
    bodies within it."""
    distance = np.sort(np.sqrt(np.sum((state.pos * state.lunit) ** 2, axis=1)))
    gaps = np.flatnonzero(np.diff(distance) > 1e-3 * distance[-1])
    j = gaps[len(gaps) // 2]
    return 0.5 * (distance[j] + distance[j + 1]), j + 1


@pytest.mark.parametrize("name", RUN_NAMES)
def test_to_yt_holds_every_body_in_physical_units(runs, name):
    run = runs[name]
    state = run.state
    ds = tembrix2.to_yt(run.state_path if name == "example" else state)  # a path, or a State
    ad = ds.all_data()
    assert {"central", "rings"} <= set(ds.particle_types)
    assert list(ad["central", "particle_index"]) == [1]
    assert np.array_equal(ad["rings", "particle_index"], np.arange(2, len(state) + 1))
    # Every axis has a width, even the z of a flat set, and every body is inside.
    width = ds.domain_width.to("AU").value
    assert np.all(width > 0)
    position = ad["all", "particle_position"].to("AU").value
    assert np.all(position > ds.domain_left_edge.to("AU").value)
    assert np.all(position < ds.domain_right_edge.to("AU").value)
    # Positions in AU, velocities in km/s and masses in solar masses as yt reports them; the
    # values are the state's, converted.
    assert str(ad["rings", "particle_velocity_x"].units) == "km/s"
    assert str(ad["rings", "particle_mass"].units) == "Msun"
    order = np.argsort(ad["all", "particle_index"].value)
    np.testing.assert_allclose(position[order], state.pos * state.lunit / AU, rtol=1e-15, atol=0)
    velocity = ad["all", "particle_velocity"].to("m/s").value[order]
    np.testing.assert_allclose(velocity, state.vel / state.vunit, rtol=1e-14, atol=1e-300)
    kg = ad["all", "particle_mass"].to("kg").value[order]
    np.testing.assert_allclose(kg, state.mass * state.mtot, rtol=1e-15, atol=0)
    total = float(ad["all", "particle_mass"].sum().to("kg"))
    assert abs(total / state.mtot - 1.0) < MASS_TOLERANCE
    np.testing.assert_allclose(ad["all", "body_radius"].to("m").value[order], state.radius * state.lunit,
                               rtol=1e-15, atol=0)
    # A sphere about the barycentre selects the bodies within its radius.
    radius, count = between_rings(state)
    sphere = ds.sphere(ds.domain_center, (radius, "m"))
    assert sphere["all", "particle_mass"].size == count


@pytest.mark.parametrize("name", ["one_ring", "example"])  # flat (tilt 0) and tilted (0.1)
def test_to_yt_plots(runs, name, tmp_path):
    ds = tembrix2.to_yt(runs[name].state)
    for x, y in (("x", "y"), ("y", "z")):
        plot = yt.ParticlePlot(ds, ("all", "particle_position_" + x), ("all", "particle_position_" + y),
                               ("all", "particle_mass"))
        png = plot.save(str(tmp_path / ("%s-%s%s.png" % (name, x, y))))[0]
        assert shows_all_mass(plot, ds, png)
    projected = yt.ParticleProjectionPlot(ds, "z", ("all", "particle_mass"))
    assert shows_all_mass(projected, ds, projected.save(str(tmp_path / ("%s-projection.png" % name)))[0])


@pytest.mark.parametrize("name", RUN_NAMES)
def test_box_hdf5_is_the_state_moved_into_its_box(runs, name, tmp_path):
    run = runs[name]
    state = run.state
    out = tmp_path / "box.hdf5"
    done = inspect("convert", run.state_path, "--to", "hdf5", "--box", "-o", str(out))
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")
    n = len(state)
    with h5py.File(out, "r") as f:
        header = f["Header"].attrs
        box = header["BoxSize"]
        assert box.shape == (3,) and box[0] == box[1] == box[2] == 4.0 * np.abs(state.pos).max()
        assert list(header["NumPart_ThisFile"]) == [0, n - 1, 0, 0, 0, 1]
        assert list(header["NumPart_Total"]) == [0, n - 1, 0, 0, 0, 1]
        assert header["Code"] == b"SWIFT"
        for ptype, rows in (("PartType5", slice(0, 1)), ("PartType1", slice(1, n))):
            group = f[ptype]
            coordinates = group["Coordinates"][...]
            assert np.all(coordinates >= 0) and np.all(coordinates < box[0])
            assert same_bits(coordinates, state.pos[rows] + box[0] * 0.5)
            assert same_bits(group["Velocities"][...], state.vel[rows])
            assert same_bits(group["Masses"][...], state.mass[rows])
            assert same_bits(group["Radii"][...], state.radius[rows])
            assert np.array_equal(group["ParticleIDs"][...], np.arange(1, n + 1)[rows])
        units = f["Units"].attrs
        assert units["Unit length in cgs (U_L)"] == state.lunit * 100.0
        assert units["Unit mass in cgs (U_M)"] == state.mtot * 1000.0


@pytest.mark.parametrize("name", ["one_ring", "example"])
def test_box_hdf5_opens_with_yt_load_alone(runs, name, tmp_path):
    run = runs[name]
    state = run.state
    out = tmp_path / "box.hdf5"
    assert inspect("convert", run.state_path, "--to", "hdf5", "--box", "-o", str(out)).returncode == 0
    ds = yt.load(str(out))  # no unit_base, no bounding box: the file says it all
    assert abs(float(ds.length_unit.to("m")) / state.lunit - 1) < 1e-15
    assert abs(float(ds.mass_unit.to("kg")) / state.mtot - 1) < 1e-15
    ad = ds.all_data()
    assert ad["PartType5", "particle_mass"].size == 1
    assert ad["PartType1", "particle_mass"].size == len(state) - 1
    total = float(ad["all", "particle_mass"].sum().to("kg"))
    assert abs(total / state.mtot - 1.0) < MASS_TOLERANCE
    # Lengths and speeds come out in physical units: the first ring body's distance from the
    # box centre and its speed.
    offset = (ad["PartType1", "particle_position"] - ds.domain_center).to("m").value
    np.testing.assert_allclose(offset, state.pos[1:] * state.lunit, rtol=1e-9, atol=1e-9 * AU)
    speed = ad["PartType1", "particle_velocity"].to("m/s").value
    np.testing.assert_allclose(speed, state.vel[1:] / state.vunit, rtol=1e-13, atol=1e-9)
    radius, count = between_rings(state)
    assert ds.sphere(ds.domain_center, (radius, "m"))["all", "particle_mass"].size == count
    plot = yt.ParticlePlot(ds, ("all", "particle_position_x"), ("all", "particle_position_y"),
                           ("all", "particle_mass"))
    assert shows_all_mass(plot, ds, plot.save(str(tmp_path / "box.png"))[0])


def test_plain_hdf5_keeps_its_layout(runs, tmp_path):
    # Without --box: one particle type, the state's own coordinates, one BoxSize, no SWIFT marks.
    run = runs["example"]
    out = tmp_path / "plain.hdf5"
    assert inspect("convert", run.state_path, "--to", "hdf5", "-o", str(out)).returncode == 0
    with h5py.File(out, "r") as f:
        assert sorted(f.keys()) == ["Header", "PartType1", "Units"]
        assert "Code" not in f["Header"].attrs and f["Header"].attrs["BoxSize"].shape == ()
        assert same_bits(f["PartType1"]["Coordinates"][...], run.state.pos)


def state_at_the_origin(path, bodies):
    """Writes a state file of `bodies` bodies of mass 1/bodies, every one at the origin at rest
    (the layout of the program's files; how the numbers wrap into lines is free)."""
    header = ["0.0", repr(1.0 / bodies)] + ["0.0"] * 15 + ["1", "1", str(bodies), "1.0", "0.5", "0.25", "1"]
    body = [repr(1.0 / bodies)] + ["0.0"] * 14
    trailer = ["0", str(bodies), "2.0E+30", "1.5E+11", "1.0E-04"] + ["0"] * 10
    path.write_text("\n".join([" ".join(header)] + [" ".join(body)] * bodies + [" ".join(trailer)]) + "\n")


@pytest.mark.parametrize("bodies", [1, 2, 5])  # the central body alone; with one and with four others
def test_a_state_at_the_origin_still_has_a_box(tmp_path, bodies):
    path = tmp_path / "origin.dat"
    state_at_the_origin(path, bodies)
    out = tmp_path / "origin.hdf5"
    assert inspect("convert", str(path), "--to", "hdf5", "--box", "-o", str(out)).returncode == 0
    with h5py.File(out, "r") as f:
        assert list(f["Header"].attrs["BoxSize"]) == [1.0, 1.0, 1.0]  # one code length, not 0
        assert f["PartType1"]["Coordinates"].shape == (bodies - 1, 3)
        coordinates = np.concatenate([f["PartType5"]["Coordinates"][...], f["PartType1"]["Coordinates"][...]])
        assert np.all(coordinates == 0.5)
    ds = tembrix2.to_yt(path)
    assert list(ds.domain_width.to("AU").value) == [2.0, 2.0, 2.0]
    total = float(ds.all_data()["all", "particle_mass"].sum().to("kg"))
    assert abs(total / 2.0e30 - 1) < 1e-15
