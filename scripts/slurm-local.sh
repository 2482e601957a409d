#!/usr/bin/env bash
# A private single-node Slurm on this machine, to try `tembrix2-sweep run --slurm`
# without a cluster (the sweep's tests use it too).
#
#   scripts/slurm-local.sh start DIR    start munged, slurmctld and slurmd, every file in DIR
#   scripts/slurm-local.sh stop DIR     stop them (TERM, then KILL after 15 s); DIR stays
#
# Run as root (the daemons run as root, SlurmUser=root). `start` waits until the node is
# idle (at most 60 s), then prints the line that points the client commands (sbatch,
# squeue, scancel, sinfo) at it:
#   export SLURM_CONF=DIR/slurm.conf
# A start that fails prints the tails of the daemons' logs, stops what it started and
# exits 1. The cluster binds only to free TCP ports on 127.0.0.1.
#
# Settings chosen for a container without systemd: process tracking by the process list
# (proctrack/linuxproc; proctrack/cgroup needs a cgroup tree a container may not give),
# no task plugin, no accounting, no job completion log, no MPI, and ReturnToService=2 so
# a node that was down comes back by itself. The node's CPUs and memory are those
# `slurmd -C` reports.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command=$1
mkdir -p "$2"
dir=$(realpath "$2")
daemons=(munged slurmctld slurmd)
start_timeout=60  # seconds for the node to come up idle; slurmd registers within a few
stop_timeout=15   # seconds a daemon gets after SIGTERM before SIGKILL

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The daemons lead sessions of their own (setsid): a job's step daemons are their
# children, and a stop signals the whole group.
stop() {
  local name pid waited
  for name in slurmd slurmctld munged; do
    [ -f "$dir/run/$name.pid" ] || continue
    pid=$(cat "$dir/run/$name.pid")
    if kill -0 "$pid" 2> /dev/null; then
      kill -TERM -- "-$pid" 2> /dev/null || true
      waited=0
      while kill -0 "$pid" 2> /dev/null && [ $waited -lt $((stop_timeout * 10)) ]; do
        sleep 0.1; waited=$((waited + 1))
      done
      kill -KILL -- "-$pid" 2> /dev/null || true
    fi
    rm -f "$dir/run/$name.pid"
  done
}

logs() {
  local f
  for f in "$dir"/run/*.out "$dir"/munge/munged.log "$dir"/log/slurmctld.log "$dir"/log/slurmd.log; do
    [ -f "$f" ] && { echo "== $f"; tail -n 30 "$f"; }
  done
  return 0
}

fail() { echo "slurm-local: $*" >&2; logs >&2; stop; exit 1; }

daemon() {  # NAME ARGV...: starts a daemon in the foreground mode, in the background
  local name=$1; shift
  setsid "$@" > "$dir/run/$name.out" 2>&1 < /dev/null &
  echo $! > "$dir/run/$name.pid"
}

alive() {
  local name
  for name in "${daemons[@]}"; do
    if [ -f "$dir/run/$name.pid" ] && ! kill -0 "$(cat "$dir/run/$name.pid")" 2> /dev/null; then
      fail "$name ended"
    fi
  done
}

start() {
  [ "$(id -u)" -eq 0 ] || { echo "slurm-local: run as root (the daemons run as root)" >&2; exit 1; }
  for name in "${daemons[@]}"; do
    if [ -f "$dir/run/$name.pid" ] && kill -0 "$(cat "$dir/run/$name.pid")" 2> /dev/null; then
      echo "slurm-local: $dir already runs $name; stop it first" >&2; exit 1
    fi
  done
  mkdir -p "$dir/run" "$dir/state" "$dir/spool" "$dir/log"
  mkdir -p -m 700 "$dir/munge"
  local socket="$dir/munge/munge.socket" host ctld_port slurmd_port node deadline
  mungekey --create --keyfile "$dir/munge/munge.key" --force > /dev/null
  chmod 600 "$dir/munge/munge.key"
  daemon munged munged --foreground --force --key-file "$dir/munge/munge.key" --socket "$socket" \
    --pid-file "$dir/munge/munged.pid" --seed-file "$dir/munge/munged.seed" \
    --log-file "$dir/munge/munged.log"
  deadline=$((SECONDS + start_timeout))
  until [ -S "$socket" ]; do
    alive
    [ $SECONDS -lt $deadline ] || fail "munged made no socket"
    sleep 0.05
  done

  host=$(hostname -s)
  ctld_port=$(free_port)
  slurmd_port=$(free_port)
  while [ "$slurmd_port" = "$ctld_port" ]; do slurmd_port=$(free_port); done
  # The hardware part of `slurmd -C`'s node line (CPUs, boards, sockets, cores,
  # threads, memory), without the name and the uptime.
  node=$(slurmd -C | head -n 1 | tr ' ' '\n' | grep -v '^NodeName=' | grep -v '^$' | tr '\n' ' ')
  : > "$dir/plugstack.conf"  # empty: no SPANK plugins of the machine
  cat > "$dir/slurm.conf" <<CONF
ClusterName=tembrix2local
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd.log
PlugStackConfig=$dir/plugstack.conf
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
NodeName=$host NodeAddr=127.0.0.1 NodeHostname=$host $node State=UNKNOWN
PartitionName=local Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$dir/slurm.conf"
  # -D: in the foreground, so the process is the one recorded; -i: ignore saved state;
  # -c: clear the jobs of an earlier controller (there is none).
  daemon slurmctld slurmctld -D -i -c -f "$SLURM_CONF"
  daemon slurmd slurmd -D -f "$SLURM_CONF" -N "$host"
  deadline=$((SECONDS + start_timeout))
  until [ "$(sinfo --noheader --Node --format=%T 2> /dev/null || true)" = idle ]; do
    alive
    [ $SECONDS -lt $deadline ] || fail "the node is not idle after $start_timeout s"
    sleep 0.2
  done
  echo "export SLURM_CONF=$(printf '%q' "$dir/slurm.conf")"
}

case $command in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
