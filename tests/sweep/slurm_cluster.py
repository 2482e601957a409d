"""A real single-node Slurm cluster in a temporary folder, for the sweep tests.

It starts munged with its own key, socket, pid and seed files, then slurmctld and
slurmd as root with every state, spool, pid and log file inside the folder, waits
until the node is idle, and stops all three (also when a test fails). Client
commands (sbatch, squeue, scancel, sinfo) find the cluster through SLURM_CONF,
which `environment()` sets. It binds only to free TCP ports on 127.0.0.1.

Settings chosen for a container without systemd, run as root: process tracking
by the process list (proctrack/linuxproc; proctrack/cgroup needs a cgroup tree
the container does not give), no task plugin, no accounting, no job completion
log, no MPI, and ReturnToService=2 so a node that was down comes back by itself.
"""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

START_TIMEOUT = 60.0  # seconds for the node to come up idle; slurmd registers within a few
STOP_TIMEOUT = 15.0   # seconds a daemon gets after SIGTERM before SIGKILL


class SlurmStartError(RuntimeError):
    """The cluster did not come up; the message holds the tails of the daemons' logs."""


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def node_line():
    """The hardware part of the node line as `slurmd -C` reports it (CPUs, boards,
    sockets, cores, threads, memory), without the name and the uptime."""
    out = subprocess.run(["slurmd", "-C"], check=True, capture_output=True, text=True).stdout
    first = out.splitlines()[0].split()
    return " ".join(w for w in first if not w.startswith("NodeName="))


def tail(path, lines=30):
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:])
    except OSError as e:
        return "(%s)" % e


class SlurmCluster:
    """One controller and one compute node on this machine. Use as a context manager."""

    def __init__(self, root=None):
        self.root = root or tempfile.mkdtemp(prefix="tembrix2-slurm-")
        self.host = socket.gethostname().split(".")[0]
        self.conf = os.path.join(self.root, "slurm.conf")
        self.munge_socket = os.path.join(self.root, "munge", "munge.socket")
        self.processes = {}  # name -> Popen of a daemon kept in the foreground

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def environment(self, base=None):
        """The environment for client commands: SLURM_CONF names this cluster."""
        env = dict(os.environ if base is None else base)
        env["SLURM_CONF"] = self.conf
        return env

    # ---- munge
    def _start_munge(self):
        d = self.path("munge")
        os.makedirs(d, mode=0o700, exist_ok=True)
        key = os.path.join(d, "munge.key")
        subprocess.run(["mungekey", "--create", "--keyfile", key, "--force"],
                       check=True, capture_output=True)
        os.chmod(key, 0o600)
        self._daemon("munged", ["munged", "--foreground", "--force",
                                "--key-file", key, "--socket", self.munge_socket,
                                "--pid-file", os.path.join(d, "munged.pid"),
                                "--seed-file", os.path.join(d, "munged.seed"),
                                "--log-file", os.path.join(d, "munged.log")],
                     os.path.join(d, "munged.log"))
        deadline = time.monotonic() + START_TIMEOUT
        while not os.path.exists(self.munge_socket):
            self._check_alive()
            if time.monotonic() > deadline:
                raise SlurmStartError("munged made no socket:\n" + tail(os.path.join(d, "munged.log")))
            time.sleep(0.05)

    # ---- slurm
    def _write_conf(self):
        for sub in ("state", "spool", "log"):
            os.makedirs(self.path(sub), exist_ok=True)
        plugstack = self.path("plugstack.conf")  # empty: no SPANK plugins of the machine
        open(plugstack, "w").close()
        ctld_port, slurmd_port = free_port(), free_port()
        while slurmd_port == ctld_port:
            slurmd_port = free_port()
        conf = f"""\
ClusterName=tembrix2test
SlurmctldHost={self.host}(127.0.0.1)
SlurmctldPort={ctld_port}
SlurmdPort={slurmd_port}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={self.munge_socket}
StateSaveLocation={self.path("state")}
SlurmdSpoolDir={self.path("spool")}
SlurmctldPidFile={self.path("slurmctld.pid")}
SlurmdPidFile={self.path("slurmd.pid")}
SlurmctldLogFile={self.path("log", "slurmctld.log")}
SlurmdLogFile={self.path("log", "slurmd.log")}
PlugStackConfig={plugstack}
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
InactiveLimit=0
KillWait=2
MinJobAge=600
MaxArraySize=10001
SlurmctldDebug=info
SlurmdDebug=info
NodeName={self.host} NodeAddr=127.0.0.1 NodeHostname={self.host} {node_line()} State=UNKNOWN
PartitionName=test Nodes={self.host} Default=YES MaxTime=INFINITE State=UP
"""
        with open(self.conf, "w") as f:
            f.write(conf)

    def _daemon(self, name, argv, log):
        out = open(self.path(name + ".out"), "wb")
        self.processes[name] = (subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT,
                                                 env=self.environment(),
                                                 start_new_session=True), log)

    def _check_alive(self):
        for name, (p, log) in self.processes.items():
            if p.poll() is not None:
                raise SlurmStartError("%s ended with status %s:\n%s\n%s" % (
                    name, p.returncode, tail(self.path(name + ".out")), tail(log)))

    def sinfo_state(self):
        r = subprocess.run(["sinfo", "--noheader", "--Node", "--format=%T"],
                           capture_output=True, text=True, env=self.environment())
        return r.stdout.strip() if r.returncode == 0 else None

    def start(self):
        try:
            if os.geteuid() != 0:
                raise SlurmStartError("the test cluster runs its daemons as root "
                                      "(SlurmUser=root); run the tests as root")
            self._start_munge()
            self._write_conf()
            # -D: in the foreground, so the process is ours to stop; -i: ignore saved
            # state; -c: clear jobs of an earlier controller (there is none).
            self._daemon("slurmctld", ["slurmctld", "-D", "-i", "-c", "-f", self.conf],
                         self.path("log", "slurmctld.log"))
            self._daemon("slurmd", ["slurmd", "-D", "-f", self.conf, "-N", self.host],
                         self.path("log", "slurmd.log"))
            deadline = time.monotonic() + START_TIMEOUT
            state = None
            while True:
                self._check_alive()
                state = self.sinfo_state()
                if state == "idle":
                    return self
                if time.monotonic() > deadline:
                    raise SlurmStartError("the node is not idle after %.0f s (state %r):\n"
                                          "slurmctld:\n%s\nslurmd:\n%s" % (
                                              START_TIMEOUT, state,
                                              tail(self.path("log", "slurmctld.log")),
                                              tail(self.path("log", "slurmd.log"))))
                time.sleep(0.2)
        except BaseException:
            self.stop()
            raise

    def stop(self, remove=True):
        """Stops every daemon (TERM, then KILL) in reverse order; removes the folder."""
        for name in ("slurmd", "slurmctld", "munged"):
            entry = self.processes.pop(name, None)
            if entry is None:
                continue
            p = entry[0]
            if p.poll() is None:
                # The daemon leads its own session; jobs' step daemons are its children.
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    p.wait(STOP_TIMEOUT)
                except subprocess.TimeoutExpired:
                    try:
                        os.killpg(p.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    p.wait()
        if remove:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False
