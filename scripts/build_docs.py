#!/usr/bin/python3
"""Builds the documentation site from docs/ into BUILD/docs/html, offline.

    build_docs.py SOURCE_DIR BUILD_DIR

Sphinx runs on a copy of docs/ in BUILD/docs/source (the gallery writes its pages and
figures beside its examples, and the source tree is never written), with warnings as errors,
--keep-going and nitpicky references; then the doctest builder runs the code of the pages;
then scripts/check_site.py checks the built HTML (internal links, nothing fetched from the
network, every field, program and Python name in the reference), and
scripts/readme_figures.py checks that the README's figures are what the build draws. The programs of the build
tree come first on PATH (BUILD/docs/bin) and its Python package on PYTHONPATH, so every text
and figure the site shows is made by the code being documented. Prints the time taken.

Exit status 0 when the site was built and checked, 1 otherwise.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time
import tomllib

PYTHON = "/usr/bin/python3"  # the distribution's Python, which has Sphinx and the package's modules

# The compiled programs, by their file in the build tree.
BUILT_PROGRAMS = ["tembrix2", "tembrix2-params", "tembrix2-inspect"]


def python_commands(source):
    """name -> "module:function" of each Python command, the entry points that
    [project.scripts] of pyproject.toml installs."""
    with open(source / "pyproject.toml", "rb") as f:
        scripts = tomllib.load(f)["project"]["scripts"]
    if not scripts:
        raise SystemExit("build_docs.py: pyproject.toml names no [project.scripts]")
    return dict(scripts)


def make_bin(source, build, bin_dir):
    """BUILD/docs/bin: every program a user calls, as the build tree has it."""
    shutil.rmtree(bin_dir, ignore_errors=True)
    bin_dir.mkdir(parents=True)
    for name in BUILT_PROGRAMS:
        program = build / name
        if not program.exists():
            raise SystemExit("build_docs.py: %s is not built" % program)
        (bin_dir / name).symlink_to(program)
    for name, target in python_commands(source).items():
        module, function = target.split(":")
        text = ("#!%s\nimport sys\nfrom %s import %s\nsys.exit(%s())\n" % (PYTHON, module, function, function))
        path = bin_dir / name
        path.write_text(text)
        path.chmod(0o755)


def sphinx(builder, staged, out, doctrees, env):
    """One run of Sphinx; its exit status."""
    command = [PYTHON, "-m", "sphinx", "-W", "--keep-going", "-n", "-q", "-j", "1", "-b", builder,
               "-d", str(doctrees), str(staged), str(out)]
    return subprocess.run(command, env=env).returncode


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 1
    started = time.monotonic()
    source, build = pathlib.Path(argv[1]).resolve(), pathlib.Path(argv[2]).resolve()
    root = build / "docs"
    staged, html, doctrees, bin_dir = root / "source", root / "html", root / "doctrees", root / "bin"
    work = root / "work"
    for folder in (staged, html, doctrees, work):
        shutil.rmtree(folder, ignore_errors=True)
    work.mkdir(parents=True)
    shutil.copytree(source / "docs", staged, ignore=shutil.ignore_patterns("__pycache__"))
    # The pages include the bundled examples by their place beside docs/ (../examples).
    shutil.rmtree(root / "examples", ignore_errors=True)
    shutil.copytree(source / "examples", root / "examples")
    make_bin(source, build, bin_dir)

    env = dict(os.environ)
    env["PATH"] = "%s:%s" % (bin_dir, env.get("PATH", "/usr/bin:/bin"))
    env["PYTHONPATH"] = str(build / "python")
    env["TEMBRIX2_SOURCE_DIR"] = str(source)
    env["TEMBRIX2_DOCS_BIN"] = str(bin_dir)  # the programs the reference documents
    env["TEMBRIX2_DOCS_WORK"] = str(work)   # the pages' shell sessions run in folders here
    env["MPLBACKEND"] = "Agg"
    env["MPLCONFIGDIR"] = str(root / "mpl")
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env["TMPDIR"] = str(work)  # the examples' scratch folders stay in the build tree
    # The figures of the gallery hold values of whole runs; one code path of the C library's
    # sin, cos and pow makes them the same on every x86-64 machine.
    env["GLIBC_TUNABLES"] = "glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4"

    status = sphinx("html", staged, html, doctrees, env)
    if status == 0:
        status = sphinx("doctest", staged, root / "doctest", doctrees, env)
    if status == 0:
        status = subprocess.run([PYTHON, str(source / "scripts" / "check_site.py"), str(html), str(source)],
                                env=env).returncode
    if status == 0:
        status = subprocess.run([PYTHON, str(source / "scripts" / "readme_figures.py"), "check",
                                 str(root / "readme-figures")], env=env).returncode
    seconds = time.monotonic() - started
    if status != 0:
        print("build_docs.py: the site failed to build or check (%.0f s)" % seconds, file=sys.stderr)
        return 1
    print("build_docs.py: the site is in %s (%.0f s)" % (html, seconds))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
