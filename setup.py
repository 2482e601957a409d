"""The pip build of the package tembrix2 (the metadata is in pyproject.toml).

    pip install --no-build-isolation .     # the build tools from the distribution, no network

The project's own CMake builds the native module _native and the programs tembrix2,
tembrix2-params and tembrix2-inspect, for the Python that runs pip; the module goes into
the package, the programs into the wheel's scripts, which pip installs into the
environment's bin/ beside the commands tembrix2-plot and tembrix2-sweep. The installed
package finds its program through the installation's record (see tembrix2._run).

Without build isolation pip builds with the environment's own setuptools and wheel, and
installs the package's numpy from it: a plain venv has neither wheel nor numpy, so the
build stops at once with one message that names the fix (see missing_tools).
"""

import glob
import importlib.util
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.abspath(__file__))


def missing_tools():
    """The modules the build (wheel: the bdist_wheel command) and the package (numpy) need
    that this Python cannot import."""
    return [name for name in ("wheel", "numpy") if importlib.util.find_spec(name) is None]


if missing_tools():
    sys.exit("tembrix2 cannot be built for %s: it lacks %s. Make the venv with the "
             "distribution's packages (python3 -m venv --system-site-packages DIR, with Debian's "
             "python3-wheel and python3-numpy), or install setuptools, wheel and numpy into it "
             "first (pip install setuptools wheel numpy, from a package index or a folder of "
             "wheels given with --find-links)." % (sys.executable, " and ".join(missing_tools())))

from setuptools import Command, Extension, setup  # noqa: E402 (after the check above)
from setuptools.command.build_ext import build_ext  # noqa: E402
from setuptools.command.build_py import build_py  # noqa: E402
from wheel.bdist_wheel import bdist_wheel  # noqa: E402

sys.path.insert(0, os.path.join(ROOT, "cmake"))
from python_package import write_location  # noqa: E402 (the one writer of _location.py)

PROGRAMS = ("tembrix2", "tembrix2-params", "tembrix2-inspect")
# Everything setuptools writes (its build folders, the package's metadata) stays in one
# folder of its own, apart from the CMake presets' build trees, removed once the wheel
# is made (see Wheel).
BUILD_BASE = os.path.join(ROOT, "build-pip")


def project_version():
    """The version of the project() call of CMakeLists.txt: the one place it is set."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"^project\(tembrix2 VERSION ([0-9.]+)", f.read(), re.M)
    if found is None:
        raise RuntimeError("CMakeLists.txt: no project(tembrix2 VERSION ...)")
    return found.group(1)


def parallel_jobs():
    """Compile jobs: CMAKE_BUILD_PARALLEL_LEVEL when set, else the CPUs this process may use."""
    return os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))


class CMakeBuild(build_ext):
    """Configures and builds the project in build_temp/cmake (Release, no tests), then copies
    the native module into the package."""

    def cmake_dir(self):
        return os.path.join(os.path.abspath(self.build_temp), "cmake")

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("building tembrix2 needs cmake (3.25 or later) on PATH")
        options = ["-DCMAKE_BUILD_TYPE=Release", "-DTEMBRIX_TESTS=OFF", "-DTEMBRIX_BENCH=OFF",
                   "-DTEMBRIX_FUZZ=OFF", "-DTEMBRIX_INSPECT=ON", "-DTEMBRIX_PYTHON=ON",
                   "-DPython_EXECUTABLE=%s" % sys.executable]
        try:  # pybind11 of the build environment: the distribution's, or the one pip installed
            import pybind11
            options.append("-Dpybind11_DIR=%s" % pybind11.get_cmake_dir())
        except ImportError:
            pass
        work = self.cmake_dir()
        subprocess.run([cmake, "-S", ROOT, "-B", work, *options], check=True)
        subprocess.run([cmake, "--build", work, "--parallel", parallel_jobs(), "--target",
                        "tembrix_python", *PROGRAMS], check=True)
        built = glob.glob(os.path.join(work, "python", "tembrix2", "_native*.so"))
        if len(built) != 1:
            raise RuntimeError("%s: expected one native module _native*.so, found %r" % (work, built))
        target = self.get_ext_fullpath(ext.name)
        self.mkpath(os.path.dirname(target))
        self.copy_file(built[0], target)


class ProgramScripts(Command):
    """The programs CMake built, copied as they are into the build's scripts folder, which
    install_scripts puts into the wheel's scripts (they are no Python scripts to adjust)."""

    description = "copy the programs CMake built into the build's scripts folder"
    user_options = []

    def initialize_options(self):
        self.build_dir = None

    def finalize_options(self):
        self.set_undefined_options("build", ("build_scripts", "build_dir"))

    def run(self):
        self.run_command("build_ext")
        work = self.get_finalized_command("build_ext").cmake_dir()
        self.mkpath(self.build_dir)
        for name in PROGRAMS:
            self.copy_file(os.path.join(work, name), os.path.join(self.build_dir, name))

    def get_outputs(self):
        return [os.path.join(self.build_dir, name) for name in PROGRAMS]

    def get_source_files(self):
        return []  # built, not sources


class PackageFiles(build_py):
    """The package's Python files, and a _location.py that sends the package to its
    installation's record for the program."""

    def run(self):
        super().run()
        write_location(os.path.join(self.build_lib, "tembrix2", "_location.py"), "", "the pip build")


class Wheel(bdist_wheel):
    """bdist_wheel, then the build folder removed: nothing of the build stays in the
    source tree."""

    def run(self):
        super().run()
        shutil.rmtree(BUILD_BASE, ignore_errors=True)


os.makedirs(BUILD_BASE, exist_ok=True)  # egg_info writes the metadata there, and wants it to exist
setup(
    version=project_version(),
    ext_modules=[Extension("tembrix2._native", sources=[])],
    # Names only, so that setuptools installs the scripts ProgramScripts puts in place.
    scripts=list(PROGRAMS),
    cmdclass={"build_ext": CMakeBuild, "build_scripts": ProgramScripts, "build_py": PackageFiles,
              "bdist_wheel": Wheel},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
