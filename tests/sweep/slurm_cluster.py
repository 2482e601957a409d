"""A real single-node Slurm cluster in a temporary folder, for the sweep tests:
scripts/slurm-local.sh starts it (munged, slurmctld and slurmd as root, every file in
the folder, bound to free ports on 127.0.0.1) and stops it, also when a test fails.
Client commands (sbatch, squeue, scancel, sinfo) find it through SLURM_CONF, which
`environment()` sets."""

import os
import shutil
import subprocess
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                      "scripts", "slurm-local.sh")


class SlurmStartError(RuntimeError):
    """The cluster did not come up; the message holds the tails of the daemons' logs."""


class SlurmCluster:
    """One controller and one compute node on this machine. Use as a context manager."""

    def __init__(self, root=None):
        self.root = root or tempfile.mkdtemp(prefix="tembrix2-slurm-")
        self.conf = os.path.join(self.root, "slurm.conf")

    def environment(self, base=None):
        """The environment for client commands: SLURM_CONF names this cluster."""
        env = dict(os.environ if base is None else base)
        env["SLURM_CONF"] = self.conf
        return env

    def start(self):
        """Starts the daemons and waits until the node is idle; SlurmStartError if not."""
        r = subprocess.run(["bash", SCRIPT, "start", self.root], capture_output=True, text=True,
                           stdin=subprocess.DEVNULL)
        if r.returncode != 0:
            shutil.rmtree(self.root, ignore_errors=True)
            raise SlurmStartError("slurm-local.sh start: status %d\n%s%s"
                                  % (r.returncode, r.stdout, r.stderr))
        return self

    def stop(self, remove=True):
        """Stops every daemon (TERM, then KILL); removes the folder."""
        subprocess.run(["bash", SCRIPT, "stop", self.root], check=True, stdin=subprocess.DEVNULL)
        if remove:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False
