"""`pip install --no-build-isolation --no-index` of a copy of the source tree into a virtual
environment made from the Python that runs this test (CMake's): the package's own tests pass against the installed
copy, run from a folder that holds a folder named tembrix2; the environment's tembrix2-sweep
runs the example sweep; and `pip uninstall` leaves the environment as it was.

    pip_test.py --source-dir DIR

The build compiles the whole project once (minutes); everything else reuses it."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def file_list(root):
    """Every file and folder under root, relative to it, without Python's byte-code caches
    (written whenever a module of the distribution's is first imported)."""
    found = set()
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d != "__pycache__"]
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def fresh_clone(tmp):
    """tmp/source: the project's files without its build trees, the state of a fresh clone."""
    source = os.path.join(tmp, "source")
    shutil.copytree(ARGS.source_dir, source, symlinks=True,
                    ignore=lambda folder, names: [n for n in names if folder == ARGS.source_dir and
                                                  (n.startswith("build") or n == ".git")])
    return source


class PipInstall(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pip_test-")
        cls.source = fresh_clone(cls.tmp)
        cls.venv = os.path.join(cls.tmp, "venv")
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", cls.venv], check=True)
        cls.bin = os.path.join(cls.venv, "bin")
        cls.before = file_list(cls.venv)
        # pip builds in TMPDIR: the test's own folder, where the space is known to be.
        env = cls.environment()
        env["TMPDIR"] = os.path.join(cls.tmp, "pip-tmp")
        os.mkdir(env["TMPDIR"])
        cls.installed = subprocess.run([os.path.join(cls.bin, "pip"), "install", "--no-build-isolation",
                                        "--no-index", cls.source], capture_output=True, text=True, env=env)
        # A folder of the user's named tembrix2 beside where the commands run: an empty one
        # is a namespace package to Python, which an installed regular package must beat.
        cls.work = os.path.join(cls.tmp, "work")
        os.makedirs(os.path.join(cls.work, "tembrix2"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    @classmethod
    def environment(cls):
        """The environment of a user of the venv: nothing of the build tree's."""
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "TEMBRIX2", "PYTHONUSERBASE")}
        env["PATH"] = cls.bin + os.pathsep + env.get("PATH", "")
        env["MPLCONFIGDIR"] = os.path.join(cls.tmp, "mpl")
        env["PYTHONNOUSERSITE"] = "1"  # the venv's packages and the distribution's, no user's
        return env

    def run_in_work(self, *command, **extra):
        return subprocess.run(list(command), cwd=self.work, capture_output=True, text=True,
                              env=self.environment(), stdin=subprocess.DEVNULL, **extra)

    def test_1_install(self):
        self.assertEqual(self.installed.returncode, 0, self.installed.stdout + self.installed.stderr)
        for name in ("tembrix2", "tembrix2-params", "tembrix2-inspect", "tembrix2-plot", "tembrix2-sweep"):
            with self.subTest(command=name):
                self.assertTrue(os.access(os.path.join(self.bin, name), os.X_OK))
        # The package finds its program through its installation, not on PATH.
        code = "import tembrix2; print(tembrix2.__file__); print(tembrix2.find_program())"
        env = self.environment()
        env["PATH"] = os.environ.get("PATH", "")
        done = subprocess.run([os.path.join(self.bin, "python"), "-c", code], cwd=self.work, capture_output=True,
                              text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        site = os.path.join(self.venv, "lib", "python%d.%d" % sys.version_info[:2], "site-packages")
        self.assertEqual(done.stdout.splitlines(), [os.path.join(site, "tembrix2", "__init__.py"),
                                                    os.path.join(self.bin, "tembrix2")])

    def test_1_the_build_leaves_nothing_in_the_source_tree(self):
        self.assertEqual(sorted(n for n in os.listdir(self.source) if n.startswith("build")), [])

    def test_2_package_tests_pass_on_the_installed_copy(self):
        env = self.environment()
        env.update(TEMBRIX2_INSPECT=os.path.join(self.bin, "tembrix2-inspect"),
                   TEMBRIX2_PARAMS=os.path.join(self.bin, "tembrix2-params"),
                   TEMBRIX2_EXAMPLE=os.path.join(self.source, "examples", "Tembrix2.dat"))
        done = subprocess.run([os.path.join(self.bin, "python"), "-m", "pytest", "-p", "no:cacheprovider", "-q",
                               os.path.join(self.source, "tests", "python")],
                              cwd=self.work, capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout[-5000:] + done.stderr[-2000:])

    def test_3_the_example_sweep_runs(self):
        sweep = os.path.join(self.bin, "tembrix2-sweep")
        folder = os.path.join(self.work, "sweep")
        os.mkdir(folder)
        for name in ("Tembrix2.dat", "sweep.toml"):
            shutil.copy(os.path.join(self.source, "examples", name), folder)
        out = os.path.join(folder, "out")
        for command in (["plan", os.path.join(folder, "sweep.toml"), out], ["run", out, "--jobs", "2"],
                        ["collect", out]):
            done = self.run_in_work(sweep, *command)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(out, "summary.csv")) as f:
            rows = f.read().splitlines()[1:]
        self.assertEqual(len(rows), 160)
        self.assertFalse([r for r in rows if ",pending," in r or ",failed," in r])

    def test_4_uninstall_leaves_nothing(self):
        done = self.run_in_work(os.path.join(self.bin, "pip"), "uninstall", "-y", "tembrix2")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        after = file_list(self.venv)
        self.assertEqual((sorted(after - self.before), sorted(self.before - after)), ([], []))


COMMANDS = ("tembrix2", "tembrix2-params", "tembrix2-inspect", "tembrix2-plot", "tembrix2-sweep")


class OtherEnvironments(unittest.TestCase):
    """A plain venv (no packages of the distribution): the one message that names the fix,
    before anything is built. A wheel of `python -m build --no-isolation --wheel` installs
    into another venv of the same Python, and every command of it runs."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pip_test-other-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def environment(self, venv):
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "TEMBRIX2", "PYTHONUSERBASE")}
        env.update(PATH=os.path.join(venv, "bin") + os.pathsep + env.get("PATH", ""), PYTHONNOUSERSITE="1",
                   MPLCONFIGDIR=os.path.join(self.tmp, "mpl"), TMPDIR=self.tmp)
        return env

    def test_a_plain_venv_gets_one_message_naming_the_fix(self):
        source = fresh_clone(os.path.join(self.tmp, "plain-venv"))
        venv = os.path.join(self.tmp, "plain")
        subprocess.run([sys.executable, "-m", "venv", venv], check=True)
        done = subprocess.run([os.path.join(venv, "bin", "pip"), "install", "--no-build-isolation", "--no-index",
                               source], capture_output=True, text=True, env=self.environment(venv))
        said = done.stdout + done.stderr
        self.assertNotEqual(done.returncode, 0, said)
        self.assertEqual(len(re.findall(r"tembrix2 cannot be built for %s/bin/python[0-9.]*: it lacks wheel "
                                        r"and numpy" % re.escape(venv), said)), 1, said)
        self.assertIn("--system-site-packages", said)
        self.assertIn("install setuptools, wheel and numpy", said)
        self.assertNotIn("invalid command", said)
        # Stopped before building: no build folder, nothing installed.
        self.assertFalse(os.path.exists(os.path.join(source, "build-pip")))
        self.assertFalse(os.path.exists(os.path.join(venv, "bin", "tembrix2")))

    def test_a_built_wheel_installs_into_another_venv_and_runs_every_command(self):
        source = fresh_clone(os.path.join(self.tmp, "wheel"))
        dist = os.path.join(self.tmp, "dist")
        done = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", dist,
                               source], capture_output=True, text=True, env=dict(os.environ, TMPDIR=self.tmp))
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        wheels = os.listdir(dist)
        self.assertEqual(len(wheels), 1, wheels)
        self.assertEqual(sorted(n for n in os.listdir(source) if n.startswith("build")), [])
        venv = os.path.join(self.tmp, "other")
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], check=True)
        env = self.environment(venv)
        done = subprocess.run([os.path.join(venv, "bin", "pip"), "install", "--no-index",
                               os.path.join(dist, wheels[0])], capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        for name in COMMANDS:
            with self.subTest(command=name):
                done = subprocess.run([os.path.join(venv, "bin", name), "--help" if name != "tembrix2" else "--version"],
                                      capture_output=True, text=True, env=env, cwd=self.tmp)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertTrue(done.stdout.strip())
        run_dir = os.path.join(self.tmp, "run")
        os.mkdir(run_dir)
        code = ("import sys, tembrix2; run = tembrix2.run(sys.argv[1], {'ncirc': 4, 'nbc': 9}, check=True); "
                "print(tembrix2.find_program(), len(run.state))")
        done = subprocess.run([os.path.join(venv, "bin", "python"), "-c", code, run_dir], capture_output=True,
                              text=True, env=env, cwd=self.tmp)
        self.assertEqual((done.returncode, done.stdout), (0, "%s 37\n" % os.path.join(venv, "bin", "tembrix2")),
                         done.stderr)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.source_dir = os.path.abspath(ARGS.source_dir)
    unittest.main(argv=[sys.argv[0], *rest])
