"""tembrix2 from Python: runs of the program, its initial states and ring tables as numpy
arrays, the checks of tembrix2-inspect, and its parameter files, all through the project's own
C++ readers and functions.

    read_state(path) -> State         the initial-state file (mass, pos, vel, radius, header, trailer)
    read_rings(path) -> Rings         the ring table (radius, body_mass, correction)
    run(directory, parameters=None, args=(), stdin=None, check=False, ...) -> Run
    check(state, rings=None, tolerance=1e-9) -> CheckResult
    balance(state, rings=None, tolerance=1e-9) -> BalanceResult   every body's balance, the virial ratio
    read_parameters(path) -> Parameters
    write_parameters(path, values, template=None, round=False) -> messages of values rounded
    solve(parameters, radii=None, phases=None) -> Solution   one set-up in process, nothing written
    scan(base, axes, combine="grid", threads=None, progress=True) -> ScanTable   many set-ups
    to_yt(state_or_path) -> yt dataset      a state in AU, solar masses and km/s (needs yt)
    State.to_table(units="si"|"code"), Solution.to_table() -> astropy QTable with units

Modules: tembrix2.runfiles (the run folder's file names, the history files, the state file's
name), tembrix2.plot (the figure of a run: tembrix2-plot, python3 -m tembrix2.plot).

Every error the package raises on purpose is a tembrix2.Error; a missing file is a
tembrix2.MissingFileError, also a FileNotFoundError. tembrix2.__version__ is the version
`tembrix2 --version` prints.
"""

from ._native import version as __version__
from ._errors import (Error, MissingFileError, NegativeMassError, NotAFolderError, ParameterError,
                      ParameterFileError, ParameterReadError, ReadError, RingTableError, RunError, SequenceError,
                      StateFileError, TotalRequestError)
from ._files import Rings, SIState, State, read_rings, read_state
from ._check import Check, CheckResult, check
from ._balance import BalanceResult, WorstBody, balance
from ._parameters import Field, Finding, ParameterWriteError, Parameters, read_parameters, write_parameters
from ._run import OUTCOMES, Run, find_program, run
from ._solve import SOLVE_OUTCOMES, Solution, solve
from ._scan import SCAN_COLUMNS, ScanTable, scan
from ._yt import to_yt

__all__ = [
    "BalanceResult", "Check", "CheckResult", "Error", "Field", "Finding", "MissingFileError", "NegativeMassError",
    "NotAFolderError", "OUTCOMES", "ParameterError", "ParameterFileError", "ParameterReadError",
    "ParameterWriteError", "Parameters", "ReadError", "RingTableError", "Rings", "Run", "RunError", "SCAN_COLUMNS",
    "SIState", "SOLVE_OUTCOMES", "ScanTable", "SequenceError", "Solution", "State", "StateFileError", "TotalRequestError",
    "WorstBody", "balance", "check", "find_program", "read_parameters", "read_rings", "read_state", "run", "scan",
    "solve", "to_yt", "write_parameters",
]
