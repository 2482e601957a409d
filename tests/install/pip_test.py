"""`pip install --no-build-isolation --no-index` of a copy of the source tree into a virtual
environment made from /usr/bin/python3: the package's own tests pass against the installed
copy, run from a folder that holds a folder named tembrix2; the environment's tembrix2-sweep
runs the example sweep; and `pip uninstall` leaves the environment as it was.

    pip_test.py --source-dir DIR

The build compiles the whole project once (minutes); everything else reuses it."""

import argparse
import os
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


class PipInstall(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="pip_test-")
        # The project's files without its build trees: the state of a fresh clone.
        cls.source = os.path.join(cls.tmp, "source")
        shutil.copytree(ARGS.source_dir, cls.source, symlinks=True,
                        ignore=lambda folder, names: [n for n in names if folder == ARGS.source_dir and
                                                      (n.startswith("build") or n == ".git")])
        cls.venv = os.path.join(cls.tmp, "venv")
        subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", cls.venv], check=True)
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


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.source_dir = os.path.abspath(ARGS.source_dir)
    unittest.main(argv=[sys.argv[0], *rest])
