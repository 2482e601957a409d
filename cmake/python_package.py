"""The two facts about the Python package that every build of it (CMake's build tree,
`cmake --install`, pip) needs, from one place each:

    python3 cmake/python_package.py commands PYPROJECT
        prints the package's commands, one "NAME=MODULE:FUNCTION" a line, as
        pyproject.toml's [project.scripts] lists them (the one list of them);
    python3 cmake/python_package.py location FILE PROGRAM WRITER
        writes the package's _location.py to FILE: PROGRAM is the program's path
        (absolute, or relative to the package's folder) or "" for none (an installation
        whose record lists the program), WRITER who wrote it.

setup.py imports the same two functions."""

import os
import sys
import tomllib


def commands(pyproject):
    """[(name, "module:function")] of [project.scripts] in the pyproject.toml file."""
    with open(pyproject, "rb") as f:
        return list(tomllib.load(f)["project"]["scripts"].items())


def write_location(path, program, writer):
    """Writes _location.py to path: PROGRAM is program (a path) or None when program is
    empty; written to a temporary name and renamed, so a build never sees half of it."""
    text = ("# Written by %s: the tembrix2 program of this copy of the package%s.\n"
            "PROGRAM = %r\n" % (writer, "" if program else " is the one its installation's record lists",
                                program or None))
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


if __name__ == "__main__":
    if sys.argv[1:2] == ["commands"] and len(sys.argv) == 3:
        for name, entry in commands(sys.argv[2]):
            print("%s=%s" % (name, entry))
    elif sys.argv[1:2] == ["location"] and len(sys.argv) == 5:
        write_location(*sys.argv[2:])
    else:
        sys.exit(__doc__)
