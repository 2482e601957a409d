"""Where `cmake --install` puts the Python package under a prefix: a folder that the Python
running this script imports packages from by itself, when the prefix has one.

    python3 cmake/python_site.py PREFIX

Prints two lines: the folder, then "searched" when that Python (or the virtual environment
that PREFIX is) finds packages there without PYTHONPATH, else "not-searched". In order:
  - PREFIX is a virtual environment (it holds pyvenv.cfg): its site-packages, which its own
    python searches;
  - PREFIX is this Python's user base (~/.local, or PYTHONUSERBASE): the user site folder,
    lib/pythonX.Y/site-packages;
  - one of this Python's own site folders lies under PREFIX/lib (Debian's /usr/local:
    lib/pythonX.Y/dist-packages): the first of them;
  - else the prefix scheme's lib/pythonX.Y/site-packages, which PYTHONPATH must name.
"""

import os
import site
import sys
import sysconfig


def same_folder(a, b):
    return os.path.realpath(a) == os.path.realpath(b)


def site_folder(prefix):
    """(folder, searched) for the package under `prefix`."""
    paths = {"base": prefix, "platbase": prefix, "userbase": prefix}
    if os.path.isfile(os.path.join(prefix, "pyvenv.cfg")):
        return sysconfig.get_path("platlib", "posix_prefix", vars=paths), True
    if site.ENABLE_USER_SITE is not False and same_folder(prefix, site.getuserbase()):
        return sysconfig.get_path("platlib", "posix_user", vars=paths), True
    lib = os.path.join(os.path.realpath(prefix), "lib") + os.sep
    for folder in site.getsitepackages():
        if os.path.realpath(folder).startswith(lib):
            return folder, True
    return sysconfig.get_path("platlib", "posix_prefix", vars=paths), False


def main():
    if len(sys.argv) != 2 or not os.path.isabs(sys.argv[1]):
        sys.exit("usage: python_site.py PREFIX (an absolute path)")
    folder, searched = site_folder(sys.argv[1])
    print(folder)
    print("searched" if searched else "not-searched")


if __name__ == "__main__":
    main()
