#!/usr/bin/python3
"""Stored expected bytes of whole runs: the cases, their SHA-256 sets, and the
check of a program against a set.

Every byte test elsewhere compares the program with code that shares parts of
it (the sine, cosine, power and real text); these sets were written once by a
program and compare the next one with them, so a change in a shared part that
moves a byte fails here. Each case runs the program in a fresh temporary
directory; a set holds, per case, the exit status, the SHA-256 of standard
output and of standard error, and the SHA-256 of every file the directory holds
afterwards (the inputs included, which must come out untouched).

Two sets:
  portable          the portable build (TEMBRIX_PORTABLE_MATH): the same bytes
                    on every 64-bit machine and C library;
  default-glibc236  the default build on glibc 2.36's code path without FMA
                    (GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4): valid for
                    that C library only; checked elsewhere it is skipped
                    (exit status 77) with the reason.

    stored_bytes.py check SET PROGRAM [--runner CMD]    exit 0, 1 (a byte moved), 77 (skipped)
    stored_bytes.py report SET PROGRAM [--runner CMD]   the differences, always exit 0
    stored_bytes.py write SET PROGRAM                    regenerate the set's file
    stored_bytes.py list                                 the cases and what each reaches

--runner prefixes the program (for example "qemu-aarch64 -L /usr/aarch64-linux-gnu").
"""

import argparse
import hashlib
import json
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parent.parent
SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests
NO_FMA = "glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4"

SETS = {
    "portable": {"file": "portable.json", "glibc": None, "tunables": None},
    "default-glibc236": {"file": "default-glibc236.json", "glibc": "2.36", "tunables": NO_FMA},
}

# The parameter files, written out as a user would (label in columns 1-59, the
# value from column 60). A header value of -1.0D23 (tilted) and a total mass of
# 1.0E23 (read_error) are written by the exact real text: the double nearest
# 10^23 lies just below it, so the fast path's decade guess is one too high.

TILTED = """\
Number of circles (1..1000)                                5
Bodies on each circle (1..1000)                            7
Radius step factor drad: circle k at k*drad*rad(1)         0.8
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      3.5E29
Share of the central body fcen                             0.75
Phase pattern: 1 all zero, 0 alternate half steps          1
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           2.5
Tolerance of the refinement eps                            1.0D-14
Iteration limit maxit                                      60
Tilt of the ring plane about x [rad]                       -2.5
Material density of the bodies [kg/m^3]                    5500.0
Value for the state header (hval)                          -1.0D23
Initial-state file name
Tag for the state trailer (itag)                           -17
"""

RADII_FROM_FILE = """\
Number of circles (1..1000)                                3
Bodies on each circle (1..1000)                            6
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              1
Radii file name                                            my radii.txt
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0
Tolerance of the refinement eps                            1.0D-13
Iteration limit maxit                                      100
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    2000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           2
"""

# Blanks, a comma and CR LF line ends between the numbers.
RADII_FILE = "1 1.5D11\r\n2,   1.9e11\r\n  3   2.3E+11\r\n"

PHASES_FROM_FILE = """\
Number of circles (1..1000)                                3
Bodies on each circle (1..1000)                            11
Radius step factor drad: circle k at k*drad*rad(1)         1.25
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             1
Rotation period [sidereal years]                           0.5
Tolerance of the refinement eps                            1.0D-12
Iteration limit maxit                                      50
Tilt of the ring plane about x [rad]                       0.3
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    phased.dat
Tag for the state trailer (itag)                           3
"""

PHASES_FILE = "1 0.0\n2 0.123456789\n3 -1.0D0\n"

# A tolerance below zero never ends the refinement early: 6001 iterations fill
# two history files of 3000 and start a third.
THREE_HISTORY_FILES = """\
Number of circles (1..1000)                                2
Bodies on each circle (1..1000)                            3
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.99
Phase pattern: 1 all zero, 0 alternate half steps          1
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0
Tolerance of the refinement eps                            -1.0
Iteration limit maxit                                      6001
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           4
"""

# Three circles of four bodies around a central body of 90 %: the body mass of
# circle 3 comes out negative (body 10 is named).
NEGATIVE_MASS = """\
Number of circles (1..1000)                                3
Bodies on each circle (1..1000)                            4
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0
Tolerance of the refinement eps                            1.0D-12
Iteration limit maxit                                      10
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           7
"""

# Line 10 holds two points: the error record shows the values read before it
# and the initial values after it.
READ_ERROR = """\
Number of circles (1..1000)                                6
Bodies on each circle (1..1000)                            8
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      1.0E23
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0.5
Tolerance of the refinement eps                            1.0D-12
Iteration limit maxit                                      10
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           7
"""

REFUSED_COUNT = """\
Number of circles (1..1000)                                1001
Bodies on each circle (1..1000)                            8
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0
Tolerance of the refinement eps                            1.0D-12
Iteration limit maxit                                      10
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           7
"""

# 41 circles of 123 bodies: 5044 bodies, above one block of 4096 bodies, and
# 1.87 MB of state file, above the 1 MiB write block.
MULTI_BLOCK = """\
Number of circles (1..1000)                                41
Bodies on each circle (1..1000)                            123
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      1.989D30
Share of the central body fcen                             0.99
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           1.0
Tolerance of the refinement eps                            1.0D-13
Iteration limit maxit                                      200
Tilt of the ring plane about x [rad]                       0.1
Material density of the bodies [kg/m^3]                    2000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    big.dat
Tag for the state trailer (itag)                           41
"""

# A zero period divides by zero.
ZERO_PERIOD = """\
Number of circles (1..1000)                                3
Bodies on each circle (1..1000)                            5
Radius step factor drad: circle k at k*drad*rad(1)         1.0
Radii from the radii file (1) or computed (0)              0
Radii file name                                            radii.dat
Total mass omtot [kg]                                      2.0D30
Share of the central body fcen                             0.9
Phase pattern: 1 all zero, 0 alternate half steps          0
Phase offsets from QxStrfi0.dat (1) or not (0)             0
Rotation period [sidereal years]                           0.0
Tolerance of the refinement eps                            1.0D-12
Iteration limit maxit                                      10
Tilt of the ring plane about x [rad]                       0.0
Material density of the bodies [kg/m^3]                    1000.0
Value for the state header (hval)                          0.01
Initial-state file name                                    state.dat
Tag for the state trailer (itag)                           7
"""

# The radii file's second line holds no number.
BAD_RADII_LINE = RADII_FROM_FILE.replace("my radii.txt", "radii.dat   ")
BAD_RADII_FILE = "1 1.5D11\n2 far\n3 2.6D11\n"

def example():
    return (REPO / "examples" / "Tembrix2.dat").read_text()


# name: (what it reaches, files before the run, command-line arguments).
# A value that is a function is read when the case runs.
CASES = {
    "example": ("the example as shipped: report, phase file, one history file, ring table, state file",
                {"Tembrix2.dat": example}, []),
    "tilted": ("a steep negative tilt, no offsets, a header value by the exact real text, a negative tag; "
               "the state file named by the argument",
               {"Tembrix2.dat": TILTED}, ["tilted.dat"]),
    "radii_from_file": ("radii read from a file whose name holds a blank (blanks, a comma, CR LF); no tilt",
                        {"Tembrix2.dat": RADII_FROM_FILE, "my radii.txt": RADII_FILE}, []),
    "phases_from_file": ("phase offsets read from QxStrfi0.dat, so no QxStrfi1.dat",
                         {"Tembrix2.dat": PHASES_FROM_FILE, "QxStrfi0.dat": PHASES_FILE}, []),
    "three_history_files": ("6001 refinement iterations: history files 1i and 2i full (3000 each), 3i one",
                            {"Tembrix2.dat": THREE_HISTORY_FILES}, []),
    "negative_mass": ("a negative body mass: the report on the console and in ErTembri.dat, no state file",
                      {"Tembrix2.dat": NEGATIVE_MASS}, []),
    "read_error": ("a parameter line that does not read: the error record on the console and in ErTembri.dat",
                   {"Tembrix2.dat": READ_ERROR}, []),
    "refused_count": ("ncirc 1001: one line on standard error, no file touched",
                      {"Tembrix2.dat": REFUSED_COUNT}, []),
    "multi_block": ("5044 bodies: more than one block of 4096 bodies, a state file above the 1 MiB write block",
                    {"Tembrix2.dat": MULTI_BLOCK}, []),
    "zero_period": ("an arithmetic fault (division by zero): the diagnostic, nothing written after it",
                    {"Tembrix2.dat": ZERO_PERIOD}, []),
    "bad_radii_line": ("a radii line that does not read: the run-time diagnostic on standard error",
                       {"Tembrix2.dat": BAD_RADII_LINE, "radii.dat": BAD_RADII_FILE}, []),
    "name_asked": ("a blank state-file name and no argument: the prompt on the console, input ends",
                   {"Tembrix2.dat": TILTED}, []),
}


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def glibc_version():
    """The C library this machine's programs run with ("2.36"), or None."""
    found = os.confstr("CS_GNU_LIBC_VERSION") if "CS_GNU_LIBC_VERSION" in os.confstr_names else None
    return found.split()[-1] if found else None


def run_case(name, program, runner, tunables):
    """Runs one case in a fresh directory; returns its outcome in the stored form."""
    _, before, args = CASES[name]
    with tempfile.TemporaryDirectory(prefix=f"stored-{name}-") as work:
        root = pathlib.Path(work)
        for file, text in before.items():
            (root / file).write_bytes((text() if callable(text) else text).encode("latin-1"))
        env = dict(os.environ)
        env.pop("GLIBC_TUNABLES", None)
        if tunables:
            env["GLIBC_TUNABLES"] = tunables
        done = subprocess.run(runner + [program] + args, cwd=root, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=600)
        files = {p.name: sha256(p.read_bytes()) for p in sorted(root.iterdir()) if p.is_file()}
        return {"status": done.returncode, "stdout": sha256(done.stdout), "stderr": sha256(done.stderr),
                "files": files}


def differences(name, expected, got):
    """Lines naming what moved in one case; empty when nothing did."""
    lines = []
    if expected["status"] != got["status"]:
        lines.append(f"{name}: exit status {got['status']}, stored {expected['status']}")
    for stream in ("stdout", "stderr"):
        if expected[stream] != got[stream]:
            lines.append(f"{name}: {stream} differs")
    for file in sorted(set(expected["files"]) | set(got["files"])):
        if file not in got["files"]:
            lines.append(f"{name}: file {file} missing")
        elif file not in expected["files"]:
            lines.append(f"{name}: file {file} not expected")
        elif expected["files"][file] != got["files"][file]:
            lines.append(f"{name}: file {file} differs")
    return lines


def set_path(set_name):
    return HERE / SETS[set_name]["file"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["check", "report", "write", "list"])
    parser.add_argument("set", nargs="?", choices=sorted(SETS))
    parser.add_argument("program", nargs="?")
    parser.add_argument("--runner", default="", help="command that runs the program (qemu-aarch64 ...)")
    a = parser.parse_args()
    if a.mode == "list":
        for name, (reaches, _, _) in CASES.items():
            print(f"{name:20} {reaches}")
        return 0
    if not a.set or not a.program:
        parser.error("SET and PROGRAM are needed")
    program = os.path.abspath(a.program)
    runner = shlex.split(a.runner)
    set_info = SETS[a.set]
    libc = glibc_version()
    if set_info["glibc"] and libc != set_info["glibc"] and not runner:
        why = f"the {a.set} set holds glibc {set_info['glibc']}'s bytes and this machine has glibc {libc}"
        if a.mode == "write":
            print(f"refused: {why}", file=sys.stderr)
            return 2
        print(f"SKIPPED: {why}; only the portable set applies here")
        return SKIP

    outcomes = {name: run_case(name, program, runner, set_info["tunables"]) for name in CASES}
    if a.mode == "write":
        stored = {"set": a.set, "glibc": set_info["glibc"], "glibc_tunables": set_info["tunables"],
                  "regenerate": f"/usr/bin/python3 tests/stored/stored_bytes.py write {a.set} PROGRAM",
                  "cases": outcomes}
        set_path(a.set).write_text(json.dumps(stored, indent=1, sort_keys=True) + "\n")
        print(f"wrote {set_path(a.set).relative_to(REPO)}: {len(outcomes)} cases")
        return 0

    stored = json.loads(set_path(a.set).read_text())["cases"]
    if sorted(stored) != sorted(CASES):
        print(f"the cases of {SETS[a.set]['file']} are not the script's: regenerate the set")
        return 1
    moved = []
    for name in CASES:
        lines = differences(name, stored[name], outcomes[name])
        print(f"{name}: {'same bytes' if not lines else 'DIFFERS'}")
        moved += lines
    for line in moved:
        print(line)
    print(f"{len(CASES) - len({l.split(':')[0] for l in moved})} passed, "
          f"{len({l.split(':')[0] for l in moved})} differ against the {a.set} set")
    return 1 if moved and a.mode == "check" else 0


if __name__ == "__main__":
    sys.exit(main())
