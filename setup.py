"""The pip build of the package tembrix2 (the metadata is in pyproject.toml).

    pip install --no-build-isolation .     # the build tools from the distribution, no network

The project's own CMake builds the native module _native and the programs tembrix2,
tembrix2-params and tembrix2-inspect, for the Python that runs pip; the module goes into
the package, the programs into the wheel's scripts, which pip installs into the
environment's bin/ beside the commands tembrix2-plot and tembrix2-sweep. The installed
package finds its program through the installation's record (see tembrix2._run).
"""

import glob
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py
from distutils.command.build_scripts import build_scripts  # setuptools has no command of its own for it

ROOT = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ("tembrix2", "tembrix2-params", "tembrix2-inspect")
# Everything setuptools writes (its build folders, the package's metadata) stays in one
# folder of its own, apart from the CMake presets' build trees.
BUILD_BASE = "build-pip"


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


class ProgramScripts(build_scripts):
    """The programs CMake built, copied as they are into the scripts of the wheel (they are
    no Python scripts to adjust)."""

    def run(self):
        self.run_command("build_ext")
        work = self.get_finalized_command("build_ext").cmake_dir()
        self.mkpath(self.build_dir)
        for name in PROGRAMS:
            self.copy_file(os.path.join(work, name), os.path.join(self.build_dir, name))

    def get_source_files(self):
        return []  # built, not sources


class PackageFiles(build_py):
    """The package's Python files, and a _location.py that sends the package to its
    installation's record for the program."""

    def run(self):
        super().run()
        with open(os.path.join(self.build_lib, "tembrix2", "_location.py"), "w") as f:
            f.write("# Written by the pip build: the program is the one the installation's record lists.\n"
                    "PROGRAM = None\n")


setup(
    version=project_version(),
    ext_modules=[Extension("tembrix2._native", sources=[])],
    # Names only, so that setuptools installs the scripts ProgramScripts puts in place.
    scripts=list(PROGRAMS),
    cmdclass={"build_ext": CMakeBuild, "build_scripts": ProgramScripts, "build_py": PackageFiles},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
