"""tembrix2.plot: figures of real tembrix2 runs, its reading of the run files, the ring table
of a run that ended in a negative body mass, and a clear message with status 2 on every kind
of bad input."""

import contextlib
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import numpy as np

import tembrix2
from tembrix2 import plot
from conftest import EXAMPLE, NEGATIVE

PARAMS = os.environ.get("TEMBRIX2_PARAMS")
FIGURE_PIXELS = (1200, 1000)  # 12 x 10 inches at 100 dots per inch


def png_size(path):
    """Width and height from a PNG file's signature and IHDR chunk."""
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError("%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


def parameter_file(changes):
    """The example parameter file with some fields set (name: value text), written by tembrix2-params."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "Tembrix2.dat")
        settings = ["%s=%s" % item for item in changes.items()]
        subprocess.run([PARAMS, "write", "--from", EXAMPLE, *settings, "-o", out], check=True)
        with open(out) as f:
            return f.read()


def plain_numbers(path):
    """Every number of a file, read in the plainest way."""
    with open(path) as f:
        return np.array([float(t.replace("D", "E")) for t in f.read().split()])


class Runs(unittest.TestCase):
    """Three real runs made once: the bundled example, one ring of 100 bodies, and one that
    ends in a negative body mass."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="plot_test-")
        cls.example = cls.make_run("example", parameter_file({}))
        cls.one_ring = cls.make_run("one_ring", parameter_file({"ncirc": "1", "nbc": "100"}))
        cls.negative = os.path.join(cls.tmp, "negative")
        os.mkdir(cls.negative)
        assert tembrix2.run(cls.negative, NEGATIVE).outcome == "negative-mass"

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    @classmethod
    def make_run(cls, name, parameters):
        run_dir = os.path.join(cls.tmp, name)
        os.mkdir(run_dir)
        with open(os.path.join(run_dir, "Tembrix2.dat"), "w") as f:
            f.write(parameters)
        done = subprocess.run([tembrix2.find_program()], cwd=run_dir, capture_output=True)
        assert done.returncode == 0, done.stderr
        return run_dir

    def copy_run(self, run_dir):
        """A copy of a run directory that a test may spoil."""
        copy = tempfile.mkdtemp(dir=self.tmp)
        shutil.rmtree(copy)
        shutil.copytree(run_dir, copy)
        return copy

    def run_script(self, *args):
        return subprocess.run([sys.executable, "-m", "tembrix2.plot", *args], capture_output=True, text=True)

    def test_figures_of_real_runs_have_the_fixed_size(self):
        # The example with its state file named on the command line, to the figure given by -o;
        # the one-ring run by its parameter file, to the default figure in its directory.
        example = self.copy_run(self.example)
        with open(os.path.join(example, "Tembrix2.dat"), "w") as f:
            f.write(parameter_file({"fstate": ""}))
        out = os.path.join(self.tmp, "example.png")
        rows = [([example, "--state", "rings.dat", "-o", out], out),
                ([self.one_ring], os.path.join(self.one_ring, "run.png"))]
        for args, figure in rows:
            with self.subTest(args=args):
                done = self.run_script(*args)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, "")
                self.assertEqual(done.stdout, "wrote %s\n" % figure)
                self.assertEqual(png_size(figure), FIGURE_PIXELS)

    def test_a_run_that_ended_in_a_negative_mass_draws_its_ring_table(self):
        out = os.path.join(self.tmp, "negative.png")
        done = self.run_script(self.negative, "-o", out)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(png_size(out), FIGURE_PIXELS)
        run = plot.Run(self.negative)
        self.assertIsNone(run.state)
        self.assertEqual(run.negative, [3])
        table = plain_numbers(os.path.join(self.negative, "QxNcRMEr.dat")).reshape(-1, 4)
        fig = plot.make_figure(run)
        masses = next(ax for ax in fig.subfigs[1].axes if ax.get_title().startswith("body mass"))
        np.testing.assert_array_equal(masses.collections[0].get_offsets(), table[:, 1:3])
        self.assertIn("ring 3 is negative", fig.subfigs[0].axes[0].texts[0].get_text())

    def test_matplotlib_is_imported_only_to_draw(self):
        code = "import sys, tembrix2.plot; print('matplotlib' in sys.modules)"
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, "False\n"), done.stderr)

    def test_run_files_are_read_number_for_number(self):
        state_path = os.path.join(self.example, "rings.dat")
        numbers = plain_numbers(state_path)
        nbtot = int(numbers[19])
        run = plot.Run(self.example)
        bodies = numbers[24:24 + 15 * nbtot].reshape(nbtot, 15)
        self.assertEqual(run.state.nbtot, 1201)
        np.testing.assert_array_equal(run.state.pos, bodies[:, 1:4])
        np.testing.assert_array_equal(run.state.mass, bodies[:, 0])
        np.testing.assert_array_equal(run.state.angular_momentum, numbers[7:10])
        self.assertEqual((run.state.mtot, run.state.lunit), tuple(numbers[24 + 15 * nbtot + 2:][:2]))

        table = plain_numbers(os.path.join(self.example, "QxNcRMEr.dat")).reshape(-1, 4)
        np.testing.assert_array_equal(run.ring_radius, table[:, 1])
        np.testing.assert_array_equal(run.ring_mass, table[:, 2])

        self.assertEqual((run.ncirc, run.nbc), (20, 60))
        self.assertEqual(list(run.ring_of_body()[[0, 1, 60, 61, 1200]]), [0, 1, 1, 2, 20])
        self.assertAlmostEqual(run.tilt(), 0.1, places=12)

    def test_the_edge_on_panel_shows_the_ring_plane_edge_on(self):
        # The ring plane is tilted about x: viewed along x it is a line, whatever the tilt.
        for run_dir in (self.example, self.one_ring):  # both tilted by the example's 0.1 rad
            with self.subTest(run=run_dir):
                run = plot.Run(run_dir)
                fig = plot.make_figure(run)
                panels = {ax.get_title().split("\n")[0]: ax for ax in fig.subfigs[0].axes if ax.get_title()}
                self.assertEqual(sorted(panels), ["edge-on: y-z, viewed along x (the tilt axis)",
                                                  "face-on: x-y, viewed along z"])
                edge = panels["edge-on: y-z, viewed along x (the tilt axis)"]
                self.assertEqual((edge.get_xlabel(), edge.get_ylabel()), ("y [AU]", "z [AU]"))
                points = np.asarray(edge.collections[0].get_offsets())
                self.assertEqual(len(points), run.state.nbtot - 1)
                centred = points - points.mean(axis=0)
                spread = np.linalg.svd(centred, compute_uv=False)
                self.assertLess(spread[1], 1e-9 * spread[0])  # all on one line
                # and that line is the tilted plane: slope tan(0.1)
                slope = np.polyfit(points[:, 0], points[:, 1], 1)[0]
                self.assertAlmostEqual(np.arctan(slope), 0.1, places=9)
                face = panels["face-on: x-y, viewed along z"]
                self.assertEqual((face.get_xlabel(), face.get_ylabel()), ("x [AU]", "y [AU]"))
                points = np.asarray(face.collections[0].get_offsets())
                self.assertGreater(np.linalg.svd(points - points.mean(axis=0), compute_uv=False)[1], 0.5)

    def test_bad_input_gives_one_message_and_status_2(self):
        def edit(name, change):
            def spoil(run_dir):
                path = os.path.join(run_dir, name)
                with open(path, "rb") as f:
                    data = f.read()
                with open(path, "wb") as f:
                    f.write(change(data))
            return spoil

        def remove(name):
            return lambda run_dir: os.remove(os.path.join(run_dir, name))

        def number(k, text):
            """Replaces the k-th number of a file (from 1) by text."""
            def change(data):
                span = list(re.finditer(rb"\S+", data))[k - 1].span()
                return data[:span[0]] + text + data[span[1]:]
            return change

        blank_name = parameter_file({"fstate": ""}).encode()
        rows = [  # (what, how to spoil the example's run directory, extra arguments, text of the message)
            ("no parameter file", remove("Tembrix2.dat"), [], "Tembrix2.dat"),
            ("short parameter file", edit("Tembrix2.dat", lambda d: b"\n".join(d.split(b"\n")[:10])), [],
             "line 16: tembrix2 does not read the initial-state file name"),
            ("blank state name", edit("Tembrix2.dat", lambda d: blank_name), [], "--state NAME"),
            ("no state file", remove("rings.dat"), [], "rings.dat: cannot open"),
            ("state named on the command line is missing", lambda d: None, ["--state", "other.dat"],
             "other.dat: cannot open"),
            ("truncated state", edit("rings.dat", lambda d: d[:d.rindex(b"\r\n", 0, len(d) - 2) + 2]), [],
             "trailer item 10, found the end of the file"),
            ("one number more", edit("rings.dat", lambda d: d + b" 0\r\n"), [], "after the trailer"),
            ("a bad number", edit("rings.dat", number(2, b"1.2.3")), [], "rings.dat:1: "),
            ("numbers run together", edit("rings.dat", number(30, b"1.0E+000-2.0")), [], "1.0E+000-2.0"),
            ("not a number", edit("rings.dat", number(30, b"nan")), [], "nan"),
            ("overflow", edit("rings.dat", number(30, b"1.0E+999")), [], "1.0E+999"),
            ("fractional body count", edit("rings.dat", number(20, b"1201.5")), [], "(nbtot)"),
            ("zero body count", edit("rings.dat", number(20, b"0")), [], "(nbtot) is 0"),
            ("huge body count", edit("rings.dat", number(20, b"99999999999")), [], "(nbtot)"),
            ("trailer count differs", edit("rings.dat", number(24 + 15 * 1201 + 2, b"1200")),
             [], "trailer item 2 (nbtot) is 1200"),
            ("not text", edit("rings.dat", lambda d: d[:100] + b"\xff" + d[100:]), [], "rings.dat:2: "),
            ("empty state", edit("rings.dat", lambda d: b""), [], "empty file"),
            ("no ring table", remove("QxNcRMEr.dat"), [], "QxNcRMEr.dat: cannot open"),
            ("ring table of 7 rings", edit("QxNcRMEr.dat", lambda d: b"\n".join(d.split(b"\n")[:14]) + b"\n"),
             [], "different runs"),
            ("ring table cut in a record", edit("QxNcRMEr.dat", lambda d: d[:d.index(b"\r\n") + 2]), [],
             "found the end of the file"),
            ("ring table misnumbered", edit("QxNcRMEr.dat", lambda d: d.replace(b"  2   2.9", b"  3   2.9", 1)),
             [], "expected ring number 2, found 3"),
            ("history misnumbered", edit("1i", lambda d: d.replace(b"  1   ", b"  2   ", 1)), [],
             "expected the iteration number 1"),
        ]
        for what, spoil, extra, message in rows:
            with self.subTest(what=what):
                run_dir = self.copy_run(self.example)
                spoil(run_dir)
                out = os.path.join(run_dir, "figure.png")
                status, err = self.main_status(run_dir, "-o", out, *extra)
                self.assertEqual(status, 2)
                self.assertIn(message, err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertFalse(os.path.exists(out))

        # As a program: the message alone, no traceback.
        run_dir = self.copy_run(self.example)
        with open(os.path.join(run_dir, "Tembrix2.dat"), "wb") as f:
            f.write(blank_name)
        done = self.run_script(run_dir)
        self.assertEqual((done.returncode, done.stdout), (2, ""))
        self.assertRegex(done.stderr, r"^tembrix2-plot: .*Tembrix2.dat, line 16: .* is blank.*--state NAME\n$")

    def main_status(self, *args):
        """Status and standard error of the script's main, run in this process."""
        err = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
            status = plot.main(list(args))
        return status, err.getvalue()

    def test_a_missing_run_directory_is_bad_input(self):
        status, err = self.main_status(os.path.join(self.tmp, "no such directory"))
        self.assertEqual(status, 2)
        self.assertIn("is not a directory", err)

    def test_a_figure_that_cannot_be_written_leaves_nothing(self):
        target_dir = tempfile.mkdtemp(dir=self.tmp)
        status, err = self.main_status(self.example, "-o", os.path.join(target_dir, "missing", "f.png"))
        self.assertEqual(status, 1)
        self.assertIn("cannot write", err)
        self.assertEqual(os.listdir(target_dir), [])
