#!/usr/bin/env bash
# The largest set-up, 1000 circles of 1000 bodies over the bundled example (all
# circles at phase 0, iphase 1, which that size needs for a normal end): a run
# of the program (every file written) against the solve of the same file with
# nothing written, in C++ (tembrix2-params show, whose notes come from the solve)
# and from Python (tembrix2.solve; the interpreter and numpy count in its memory).
# Each line gives the wall time and the peak resident memory of /usr/bin/time -v.
# Usage: bash bench/largest_solve.sh [BUILD_DIR]   (default build; needs its python/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/solve"
/usr/bin/python3 - "$PWD/examples/Tembrix2.dat" "$work" <<'PY'
import sys, tembrix2
for folder in ("run", "solve"):
    tembrix2.write_parameters("%s/%s/Tembrix2.dat" % (sys.argv[2], folder), {"ncirc": 1000, "nbc": 1000, "iphase": 1},
                              template=sys.argv[1])
PY

measure() {  # label, folder, command...
  local label=$1 folder=$2
  shift 2
  (cd "$folder" && /usr/bin/time -v "$@" > /dev/null 2> "$work/time.txt") || true
  /usr/bin/python3 - "$label" "$work/time.txt" <<'PY'
import re, sys
text = open(sys.argv[2]).read()
wall = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", text)
seconds = (int(wall.group(1) or 0) * 60 + int(wall.group(2))) * 60 + float(wall.group(3)) if wall.group(1) else \
    int(wall.group(2)) * 60 + float(wall.group(3))
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
print("%-34s %7.2f s  %7.1f MiB" % (sys.argv[1], seconds, rss / 1024))
PY
}

measure "run (tembrix2, files written)" "$work/run" "$build/tembrix2"
echo "  wrote $(du -sh "$work/run" | cut -f1)"
measure "solve in C++ (tembrix2-params show)" "$work/solve" "$build/tembrix2-params" show --solve always Tembrix2.dat
measure "solve from Python (tembrix2.solve)" "$work/solve" /usr/bin/python3 -c \
  "import tembrix2; s = tembrix2.solve('Tembrix2.dat'); print(s.outcome, s.total_mass)"
echo "  the solve's folder holds: $(ls "$work/solve")"
