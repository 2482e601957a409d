"""`cmake --install` into a temporary prefix: every program, the example, the
documentation and the Python package land where the README says, and the installed
programs and package run the installed example exactly as those of the build tree do.
The prefix is the user base of the Python that runs this test (PYTHONUSERBASE, as ~/.local is), so the
package must land in its user site folder, lib/python3.X/site-packages, and import with no
PYTHONPATH; a second install into a prefix no Python searches says what PYTHONPATH to set."""

import argparse
import filecmp
import glob
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def is_executable_file(path):
    mode = os.stat(path).st_mode
    return stat.S_ISREG(mode) and bool(mode & stat.S_IXUSR) and bool(mode & stat.S_IXOTH)


class InstalledTree(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="install_test-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        os.environ["MPLCONFIGDIR"] = os.path.join(cls.tmp, "mpl")
        done = subprocess.run([ARGS.cmake, "--install", ARGS.build_dir, "--prefix", cls.prefix],
                              capture_output=True, text=True, env=cls.python_env())
        assert done.returncode == 0, done.stdout + done.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def installed(self, *parts):
        return os.path.join(self.prefix, *parts)

    @classmethod
    def python_env(cls):
        """The environment of the installed package's users: the prefix is their user base, no
        PYTHONPATH, no tembrix2 named in the environment."""
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "TEMBRIX2", "PYTHONNOUSERSITE")}
        env["PYTHONUSERBASE"] = cls.prefix
        return env

    def package_dir(self):
        return self.installed("lib", "python%d.%d" % sys.version_info[:2], "site-packages")

    def test_files_are_in_place(self):
        programs = (["tembrix2", "tembrix2-params"] + (["tembrix2-plot", "tembrix2-sweep"] if ARGS.with_python == "yes" else []) +
                    (["tembrix2-inspect"] if ARGS.with_inspect == "yes" else []))
        for name in programs:
            with self.subTest(program=name):
                self.assertTrue(is_executable_file(self.installed("bin", name)))
        self.assertEqual(sorted(os.listdir(self.installed("bin"))), sorted(programs))
        if ARGS.with_python == "yes":
            for script in ("tembrix2-plot", "tembrix2-sweep"):
                with open(self.installed("bin", script), "rb") as f:
                    # The Python CMake found, which runs this test.
                    self.assertEqual(f.readline(), b"#!%s\n" % os.fsencode(sys.executable), script)
        for installed, source in [
                (("share", "tembrix2", "examples", "Tembrix2.dat"), ("examples", "Tembrix2.dat")),
                (("share", "tembrix2", "examples", "sweep.toml"), ("examples", "sweep.toml")),
                (("share", "doc", "tembrix2", "docs", "sweep-feasibility.png"), ("docs", "sweep-feasibility.png")),
                (("share", "doc", "tembrix2", "README.md"), ("README.md",)),
                (("share", "doc", "tembrix2", "docs", "example.png"), ("docs", "example.png"))]:
            with self.subTest(file=os.path.join(*installed)):
                self.assertTrue(filecmp.cmp(self.installed(*installed),
                                            os.path.join(ARGS.source_dir, *source), shallow=False))

    def test_installed_programs_run_the_installed_example(self):
        done = subprocess.run([self.installed("bin", "tembrix2"), "--version"], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "tembrix2 %s\n" % ARGS.version, ""))

        # The installed companion shows the installed example without a warning,
        # and writes it again from its own table, byte for byte.
        example = self.installed("share", "tembrix2", "examples", "Tembrix2.dat")
        done = subprocess.run([self.installed("bin", "tembrix2-params"), "show", example],
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""), done.stdout)
        written = os.path.join(self.tmp, "written.dat")
        done = subprocess.run([self.installed("bin", "tembrix2-params"), "write", "-o", written],
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, "", ""))
        self.assertTrue(filecmp.cmp(written, example, shallow=False))

        # The README's way: copy the example into a run directory, run there.
        runs = {}
        for which, program in (("installed", self.installed("bin", "tembrix2")), ("built", ARGS.tembrix2)):
            run_dir = os.path.join(self.tmp, which)
            os.mkdir(run_dir)
            shutil.copy(self.installed("share", "tembrix2", "examples", "Tembrix2.dat"), run_dir)
            done = subprocess.run([program], cwd=run_dir, capture_output=True)
            self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
            runs[which] = run_dir
        names = sorted(os.listdir(runs["built"]))
        self.assertIn("rings.dat", names)
        self.assertEqual(sorted(os.listdir(runs["installed"])), names)
        match, mismatch, errors = filecmp.cmpfiles(runs["installed"], runs["built"], names, shallow=False)
        self.assertEqual((mismatch, errors), ([], []))

        if ARGS.with_python == "yes":
            done = subprocess.run([self.installed("bin", "tembrix2-plot"), runs["installed"]],
                                  capture_output=True, text=True, env=self.python_env())
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(os.path.join(runs["installed"], "run.png"), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

        if ARGS.with_inspect == "yes":
            done = subprocess.run([self.installed("bin", "tembrix2-inspect"), "check", "rings.dat"],
                                  cwd=runs["installed"], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_installed_package_runs_the_installed_program(self):
        if ARGS.with_python != "yes":
            self.skipTest("built without the Python package")
        package = os.path.join(self.package_dir(), "tembrix2")
        self.assertEqual(len(glob.glob(os.path.join(package, "_native.*.so"))), 1)
        for name in ("__init__.py", "_run.py", "_files.py", "_check.py", "_parameters.py", "_errors.py",
                     "_location.py", "runfiles.py", "plot.py"):
            self.assertTrue(os.path.isfile(os.path.join(package, name)), name)
        run_dir = os.path.join(self.tmp, "from-python")
        os.mkdir(run_dir)
        # A folder named tembrix2 where Python looks first: an empty one is a namespace
        # package, which the installed regular package must beat.
        os.mkdir(os.path.join(self.tmp, "tembrix2"))
        script = (
            "import tembrix2, sys\n"
            "print(tembrix2.__file__)\n"
            "print(tembrix2.find_program())\n"
            "run = tembrix2.run(sys.argv[1], {'ncirc': 4, 'nbc': 9}, check=True)\n"
            "print(len(run.state), tembrix2.check(run.state).holds)\n")
        done = subprocess.run([sys.executable, "-c", script, run_dir], capture_output=True, text=True,
                              env=self.python_env(), cwd=self.tmp)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), [os.path.join(package, "__init__.py"),
                                                    self.installed("bin", "tembrix2"), "37 True"])
        done = subprocess.run([self.installed("bin", "tembrix2-plot"), run_dir], capture_output=True, text=True,
                              env=self.python_env())
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_prefix_off_the_path_says_what_to_set(self):
        if ARGS.with_python != "yes":
            self.skipTest("built without the Python package")
        other = os.path.join(self.tmp, "other")
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONUSERBASE")}
        done = subprocess.run([ARGS.cmake, "--install", ARGS.build_dir, "--prefix", other],
                              capture_output=True, text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        folder = os.path.join(other, "lib", "python%d.%d" % sys.version_info[:2], "site-packages")
        self.assertIn("set PYTHONPATH=%s to import it" % folder, done.stdout)
        self.assertTrue(os.path.isfile(os.path.join(folder, "tembrix2", "__init__.py")))
        # Its launcher finds the package there by itself, and the package its own program.
        done = subprocess.run([os.path.join(other, "bin", "tembrix2-plot"), "--help"], capture_output=True,
                              text=True, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        code = "import tembrix2; print(tembrix2.find_program())"
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                              env=dict(env, PYTHONPATH=folder))
        self.assertEqual((done.returncode, done.stdout), (0, os.path.join(other, "bin", "tembrix2") + "\n"),
                         done.stderr)

    def test_installed_sweep_runs_the_installed_example_sweep(self):
        if ARGS.with_python != "yes":
            self.skipTest("built without the Python package")
        # As the README says: the example and its sweep copied beside each other; the
        # installed tembrix2-sweep finds the installed package with no PYTHONPATH at all.
        env = self.python_env()
        folder = os.path.join(self.tmp, "sweep")
        os.mkdir(folder)
        for name in ("Tembrix2.dat", "sweep.toml"):
            shutil.copy(self.installed("share", "tembrix2", "examples", name), folder)
        out = os.path.join(folder, "out")
        for command in (["plan", os.path.join(folder, "sweep.toml"), out], ["run", out, "--jobs", "2"],
                        ["collect", out]):
            done = subprocess.run([self.installed("bin", "tembrix2-sweep"), *command], capture_output=True,
                                  text=True, env=env, stdin=subprocess.DEVNULL)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(out, "summary.csv")) as f:
            rows = f.read().splitlines()[1:]
        self.assertEqual(len(rows), 160)
        self.assertFalse([r for r in rows if ",pending," in r or ",failed," in r])
        with open(os.path.join(out, "feasibility.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("--cmake", "--build-dir", "--source-dir", "--tembrix2", "--version", "--with-inspect"):
        parser.add_argument(option, required=True)
    parser.add_argument("--with-python", default="no", help="yes: the Python package was built")
    ARGS, rest = parser.parse_known_args()
    ARGS.build_dir, ARGS.source_dir, ARGS.tembrix2 = map(
        os.path.abspath, (ARGS.build_dir, ARGS.source_dir, ARGS.tembrix2))
    unittest.main(argv=[sys.argv[0], *rest])
