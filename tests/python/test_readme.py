"""The README's example "From Python" runs as printed, in a scratch directory."""

import os
import re
import subprocess
import sys

README = os.path.join(os.path.dirname(__file__), os.pardir, os.pardir, "README.md")


def test_the_readme_example_runs(tmp_path):
    with open(README) as f:
        text = f.read()
    section = text[text.index("\n## From Python\n"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    assert len(code.strip().splitlines()) <= 10
    done = subprocess.run([sys.executable, "-c", code], cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0].startswith("total mass: ") and lines[0].endswith(" kg")
    assert lines[1].startswith("angular momentum: [")
    assert sorted(os.listdir(tmp_path / "my-run")) == ["1i", "ErTembri.dat", "QxNcRMEr.dat", "QxStrfi1.dat",
                                                      "Tembrix2.dat", "face-on.png", "rings.dat"]
    with open(tmp_path / "my-run" / "face-on.png", "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
