"""The command line of the scripts that write a checked-in source file.

    script.py            writes the file's text to standard output
    script.py --check    exit 1 (and say so) when the checked-in file differs
"""

import pathlib
import sys


def write_or_check(text, relative_path, argv=None):
    """Writes text to stdout, or with --check compares it with the file at
    relative_path (from the project root); returns the exit status."""
    argv = sys.argv[1:] if argv is None else argv
    if argv == ["--check"]:
        target = pathlib.Path(__file__).resolve().parent.parent / relative_path
        if not target.exists() or target.read_text() != text:
            print(f"{relative_path} differs from what {pathlib.Path(sys.argv[0]).name} writes", file=sys.stderr)
            return 1
        return 0
    sys.stdout.write(text)
    return 0
