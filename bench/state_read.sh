#!/usr/bin/env bash
# Times reading the largest state (1000 circles of 1000 bodies: 1,000,001
# bodies, about 385 MB) with the C++ reader against one pass of std::from_chars
# over the same bytes on one core, measured in the same run of
# bench/state_read_bench (interleaved repetitions, from the page cache), and
# prints the ratio of each run and their median and range, with the ratio of
# CPU times (the reader's over all its threads: on a busy machine the wall
# ratio says more of the other work than of the reader), and the reader held
# to one thread and the token scanner alone on one core, each against the pass. The state is made by tembrix2 in a
# scratch folder, as bench/whole_run.sh makes its run.
# Usage: bench/state_read.sh [runs] [ncirc] [nbc]    (defaults 7 1000 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
ncirc=${2:-1000}
nbc=${3:-1000}
cmake --preset bench >/dev/null
cmake --build build-bench --target tembrix2 tembrix2-params state_read_bench -j2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/tembrix2-params write ncirc="$ncirc" nbc="$nbc" drad=1.0 iradf=0 fradii=radii.dat \
  omtot=2.0D30 fcen=0.99 iphase=1 iphf=0 period=1.0 eps=1.0D-12 maxit=100 tilt=0.1 dens=2000.0 \
  hval=0.01 fstate=state.dat itag=1 -o "$work/Tembrix2.dat"
( cd "$work" && "$OLDPWD/build-bench/tembrix2" >/dev/null )
state="$work/state.dat"
echo "cores: $(nproc); state: $(stat -c %s "$state") bytes"
cat "$state" >/dev/null  # into the page cache
for run in $(seq "$runs"); do
  TEMBRIX2_STATE="$state" build-bench/bench/state_read_bench --benchmark_enable_random_interleaving=true \
    --benchmark_format=json 2>/dev/null >"$work/run$run.json"
done
python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
ratios, cpu_ratios, one_thread_ratios, scanner_ratios = [], [], [], []
for run in range(1, runs + 1):
    wall, cpu = {}, {}
    for b in json.load(open(f"{work}/run{run}.json"))["benchmarks"]:
        if b.get("run_type") == "iteration":
            name = b["run_name"].split("/")[0]
            wall.setdefault(name, []).append(b["real_time"] / 1e3)
            cpu.setdefault(name, []).append(b["cpu_time"] / 1e3)
    reader, scanner, from_chars = (statistics.median(wall[k]) for k in
                                   ("BM_ReadInitialState", "BM_ReadWithScanner", "BM_FromCharsPass"))
    one_thread = statistics.median(wall["BM_ReadOnOneThread"])
    reader_cpu = statistics.median(cpu["BM_ReadInitialState"])
    from_chars_cpu = statistics.median(cpu["BM_FromCharsPass"])
    ratios.append(reader / from_chars)
    cpu_ratios.append(reader_cpu / from_chars_cpu)
    one_thread_ratios.append(one_thread / from_chars)
    scanner_ratios.append(scanner / from_chars)
    print(f"run {run}: reader {reader:.3f} s (CPU of all its threads {reader_cpu:.3f} s), on one thread {one_thread:.3f} s, scanner alone {scanner:.3f} s,"
          f" from_chars pass {from_chars:.3f} s (CPU {from_chars_cpu:.3f} s); reader / from_chars = {ratios[-1]:.3f}")
def summary(what, values, goal=""):
    print(f"{what}: median {statistics.median(values):.3f} (range {min(values):.3f}-{max(values):.3f}, {runs} runs{goal})")
summary("reader / one-core from_chars pass, wall", ratios, "; goal <= 0.6")
summary("reader's CPU time (all threads) / the pass's", cpu_ratios)
summary("reader on one thread / one-core from_chars pass, wall", one_thread_ratios)
summary("scanner alone / one-core from_chars pass, wall", scanner_ratios)
PY
