#!/usr/bin/env bash
# One description, two ways: the 5,040 set-ups of ncirc 5..40, nbc 10..200 (step
# 10) and drad 0.5..2.0 (step 0.25) over the bundled example, solved in process by
# tembrix2.scan on every CPU the process may use, and run case by case by the
# local sweep (plan, then run with a job per CPU), which writes every case's files.
# Both times come from this one run of the script, on the same machine load; then the
# outcomes of the two are compared case by case.
# Usage: bash bench/scan_vs_sweep.sh [BUILD_DIR]   (default build; needs its python/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"
export TEMBRIX2="$build/tembrix2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/Tembrix2.dat "$work/Tembrix2.dat"
cat > "$work/sweep.toml" <<'TOML'
base = "Tembrix2.dat"
combine = "grid"
[axes]
ncirc = { from = 5, to = 40, steps = 36 }
nbc   = { from = 10, to = 200, steps = 20 }
drad  = { from = 0.5, to = 2.0, steps = 7 }
TOML
# The sweep as the package has it, or as the script it was before.
if /usr/bin/python3 -c 'import tembrix2.sweep' 2> /dev/null; then
  sweep=(/usr/bin/python3 -m tembrix2.sweep)
else
  sweep=(/usr/bin/python3 "$PWD/tools/tembrix2_sweep.py")
fi

/usr/bin/python3 - "$work" <<'PY'
import os, sys, time
import tembrix2
work = sys.argv[1]
axes = {"ncirc": list(range(5, 41)), "nbc": list(range(10, 201, 10)), "drad": [0.5 + 0.25 * i for i in range(7)]}
start = time.monotonic()
table = tembrix2.scan(os.path.join(work, "Tembrix2.dat"), axes, progress=False)
seconds = time.monotonic() - start
counts = {}
for s in table["status"]:
    counts[s] = counts.get(s, 0) + 1
print("scan:  %d cases in %6.2f s on %d CPUs  (%s)" % (len(table), seconds, len(os.sched_getaffinity(0)),
      ", ".join("%s %d" % c for c in sorted(counts.items()))))
table.to_csv(os.path.join(work, "scan.csv"))
PY

start=$(date +%s.%N)
"${sweep[@]}" plan "$work/sweep.toml" "$work/sweep" > /dev/null
"${sweep[@]}" run "$work/sweep" > /dev/null
end=$(date +%s.%N)
disk=$(du -sh "$work/sweep" | cut -f1)
/usr/bin/python3 -c "import sys; print('sweep: %d cases in %6.2f s (plan and run), %s on disk' % (5040, float(sys.argv[2]) - float(sys.argv[1]), sys.argv[3]))" "$start" "$end" "$disk"

# The two agree case by case: the sweep's outcomes, from real runs, against the scan's.
"${sweep[@]}" collect "$work/sweep" > /dev/null
/usr/bin/python3 - "$work" <<'PY'
import csv, os, sys
work = sys.argv[1]
with open(os.path.join(work, "sweep", "summary.csv"), newline="") as f:
    ran = list(csv.DictReader(f))
with open(os.path.join(work, "scan.csv"), newline="") as f:
    scanned = list(csv.DictReader(f))
same = sum(1 for a, b in zip(ran, scanned) if a["status"] == b["status"])
print("outcomes: the same on %d of %d cases" % (same, len(ran)))
sys.exit(0 if same == len(ran) == len(scanned) else 1)
PY
