"""The exceptions of the package: file errors of the readers, and the failures of a run."""


class ReadError(ValueError):
    """A file that cannot be read as what it should be.

    `file` is the path, `line` the line (1-based; None when the file could not be opened or
    read at all) and the message is the C++ reader's: the file, the line, what was expected and
    what was found."""

    def __init__(self, message, file, line=None):
        super().__init__(message)
        self.file = file
        self.line = line


class StateFileError(ReadError):
    """An initial-state file that cannot be read."""


class RingTableError(ReadError):
    """A ring table that cannot be read."""


class ParameterFileError(ReadError):
    """A parameter file that cannot be read at all (missing, not a file)."""


class RunError(Exception):
    """A run of tembrix2 that did not end with every file written.

    `run` is the Run (exit status, console and error text, files written), `outcome` its
    outcome and `diagnostic` the program's own message."""

    def __init__(self, run):
        self.run = run
        self.outcome = run.outcome
        self.diagnostic = run.diagnostic
        super().__init__("tembrix2 in %s: %s (exit status %d): %s"
                         % (run.directory, run.outcome, run.status, run.diagnostic))


class NegativeMassError(RunError):
    """A body mass came out negative: `body` is its number in the state's order (1 is the
    central body), `ring` its ring (None when the parameter file no longer says how many
    bodies a ring has) and `mass` its mass in code units (a share of the total mass)."""

    def __init__(self, run, body, ring, mass):
        self.body = body
        self.ring = ring
        self.mass = mass
        super().__init__(run)


class ParameterReadError(RunError):
    """The program could not read its parameter file: `record` is the error record it wrote,
    with every value read up to the failing line."""

    def __init__(self, run, record):
        self.record = record
        super().__init__(run)
