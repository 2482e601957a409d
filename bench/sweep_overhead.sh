#!/usr/bin/env bash
# The cost of tembrix2-sweep per case against a bare loop of the program in the
# shell: 1000 cases of 3 circles of 4 bodies (each run a few milliseconds), run by
# `tembrix2-sweep run --jobs 1` and by a shell loop over the same case folders one
# after the other, then by `--jobs J` and by `xargs -P J` (J = the CPUs this shell may
# use). The sweep flushes each case's files and outcome to disk; the loop does not. The
# loop and xargs start each program as leanly as a shell can (its subshell exec'ing it).
# All circles start at angle 0 (iphase 1), which 3 x 4 needs for a normal end.
# Usage: bash bench/sweep_overhead.sh [BUILD_DIR]   (default build; needs its python/)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
program="$build/tembrix2"
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"
sweep=(/usr/bin/python3 -m tembrix2.sweep)
jobs=$(nproc)  # nproc counts the affinity mask, as the sweep does
cases=1000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$PWD/examples/Tembrix2.dat" "$work/Tembrix2.dat" <<'PY'
import sys, tembrix2
tembrix2.write_parameters(sys.argv[2], {"ncirc": 3, "nbc": 4, "iphase": 1}, template=sys.argv[1])
PY
printf '[axes]\nitag = { from = 1, to = %d, steps = %d }\n' "$cases" "$cases" > "$work/sweep.toml"

seconds() { /usr/bin/python3 -c 'import time; print("%.6f" % time.monotonic())'; }
per_case() { /usr/bin/python3 -c "import sys; a, b = map(float, sys.argv[1:]); print('%7.2f ms' % ((b - a) / $cases * 1e3))" "$@"; }
ratio() { /usr/bin/python3 -c "import sys; a, b = (float(x.split()[0]) for x in sys.argv[1:]); print('%.2fx' % (a / b))" "$@"; }

t0=$(seconds); "${sweep[@]}" plan "$work/sweep.toml" "$work/s1" > /dev/null; t1=$(seconds)
echo "plan:                         $(per_case "$t0" "$t1") per case"
"${sweep[@]}" plan "$work/sweep.toml" "$work/s2" > /dev/null
cp -r "$work/s1" "$work/loop1"; cp -r "$work/s1" "$work/loop2"

t0=$(seconds); "${sweep[@]}" run "$work/s1" --jobs 1 > /dev/null; t1=$(seconds)
sweep1=$(per_case "$t0" "$t1")
t0=$(seconds)
# exec: the subshell becomes the program, one fork and one exec a case as the sweep's spawn.
for d in "$work"/loop1/case-*; do (cd "$d" && exec "$program" < /dev/null > /dev/null) || true; done
t1=$(seconds)
loop1=$(per_case "$t0" "$t1")
echo "one at a time:  sweep $sweep1   shell loop $loop1   per case: $(ratio "$sweep1" "$loop1")"

t0=$(seconds); "${sweep[@]}" run "$work/s2" --jobs "$jobs" > /dev/null; t1=$(seconds)
sweepj=$(per_case "$t0" "$t1")
t0=$(seconds)
# (xargs ends with status 123 when a program did not end with status 0.)
printf '%s\0' "$work"/loop2/case-* |
  xargs -0 -P "$jobs" -I{} sh -c 'cd "$1" && exec "$2" < /dev/null > /dev/null' _ {} "$program" || true
t1=$(seconds)
loopj=$(per_case "$t0" "$t1")
echo "$jobs at a time:  sweep $sweepj   xargs -P $loopj   per case: $(ratio "$sweepj" "$loopj")"

t0=$(seconds); "${sweep[@]}" collect "$work/s1" > /dev/null; t1=$(seconds)
echo "collect:                      $(per_case "$t0" "$t1") per case"
