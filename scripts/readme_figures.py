#!/usr/bin/python3
"""The figures the README shows, made by the programs of a build, and compared with the
committed copies (or written over them).

    readme_figures.py check|write WORK_DIR

docs/example.png is tembrix2-plot of the bundled example run in WORK_DIR/example;
docs/sweep-feasibility.png is the feasibility.png of the bundled example sweep;
docs/face-on.png is the figure of the README's Python example (its section "From Python"),
run as printed. The programs are
found on PATH (scripts/build_docs.py puts the build's first). check compares each made figure
with the committed one by pixels (matplotlib's image comparison, which tolerates only the
rounding of anti-aliasing) and exits 1 naming each that differs; write copies the made ones over
the committed ones.
"""

import pathlib
import re
import shutil
import subprocess
import sys

from matplotlib.testing.compare import compare_images

SOURCE = pathlib.Path(__file__).resolve().parent.parent
# Root-mean-square difference of the pixels (0..255) that still counts as the same figure.
TOLERANCE = 1.0


def make(work):
    """{committed file: made file} of every figure the README shows."""
    shutil.rmtree(work, ignore_errors=True)
    run = work / "example"           # the folder name appears in the figure's title
    run.mkdir(parents=True)
    shutil.copy(SOURCE / "examples" / "Tembrix2.dat", run)
    subprocess.run(["tembrix2"], cwd=run, check=True)
    subprocess.run(["tembrix2-plot", "example", "-o", "example.png"], cwd=work, check=True, capture_output=True)
    for name in ("Tembrix2.dat", "sweep.toml"):
        shutil.copy(SOURCE / "examples" / name, work)
    sweep = work / "sweep"
    for step in (["plan", "sweep.toml", "sweep"], ["run", "sweep"], ["collect", "sweep"]):
        subprocess.run(["tembrix2-sweep", *step], cwd=work, check=True, capture_output=True)
    readme = (SOURCE / "README.md").read_text()
    code = re.search(r"```python\n(.*?)```", readme[readme.index("\n## From Python\n"):], re.S).group(1)
    subprocess.run([sys.executable, "-c", code], cwd=work, check=True, capture_output=True)
    return {SOURCE / "docs" / "example.png": work / "example.png",
            SOURCE / "docs" / "face-on.png": work / "my-run" / "face-on.png",
            SOURCE / "docs" / "sweep-feasibility.png": sweep / "feasibility.png"}


def main(argv):
    if len(argv) != 3 or argv[1] not in ("check", "write"):
        print(__doc__, file=sys.stderr)
        return 1
    figures = make(pathlib.Path(argv[2]).resolve())
    stale = []
    for committed, made in figures.items():
        if argv[1] == "write":
            shutil.copy(made, committed)
            print("wrote", committed.relative_to(SOURCE))
        elif compare_images(str(committed), str(made), TOLERANCE) is not None:
            stale.append(committed.relative_to(SOURCE))
    for name in stale:
        print("readme_figures.py: %s is not what the build draws: run scripts/readme_figures.py write" % name,
              file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
