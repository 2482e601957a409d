#!/usr/bin/env bash
# Whole-run benchmark of the largest case (1000 circles of 1000 bodies) against
# the machine's arithmetic limit, measured in the same rounds:
# - limit: bench/limit (10^9 terms (1 - c) / (b sqrt(b)) at full vector width on
#   all cores) plus the time dd takes to write as many bytes as the state file;
#   the yardstick of the aligned runs (every circle at offset 0, cosines shared);
# - limit_cos: bench/limit_cos (the same terms with one vector-library cosine
#   each) plus dd; the yardstick of the distinct runs (iphf = 1, offsets 1e-4 k
#   read from QxStrfi0.dat, every cosine evaluated).
# Each round runs the yardsticks and then the default and the portable build on
# both cases, so that each ratio pairs figures taken together; the machine may
# be shared, so the rounds are repeated and the medians printed with the range.
# Usage: bench/whole_run.sh [rounds]    (default 5)
#   DEFAULT=PATH and PORTABLE=PATH time other binaries than the bench build's
#   and the portable build's tembrix2 (built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
cmake --preset bench >/dev/null
cmake --build --preset bench --target tembrix2 tembrix2-params limit >/dev/null
if ! cmake --build --preset bench --target limit_cos >/dev/null 2>&1; then
  echo "whole_run.sh: bench/limit_cos is not built: it needs a CPU with AVX-512 (glibc's eight-lane cosine)" >&2
  exit 2
fi
default_bin=${DEFAULT:-$PWD/build-bench/tembrix2}
portable_bin=${PORTABLE:-}
if [ -z "$portable_bin" ]; then
  cmake --preset portable >/dev/null
  cmake --build --preset portable --target tembrix2 >/dev/null
  portable_bin=$PWD/build-portable/tembrix2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A run where eps ends nothing early would spend its time in the refinement:
# keep the usual tolerance so the matrix and the output dominate.
for phases in aligned distinct; do
  iphf=0
  [ "$phases" = distinct ] && iphf=1
  mkdir -p "$work/$phases"
  build-bench/tembrix2-params write ncirc=1000 nbc=1000 drad=1.0 iradf=0 fradii=radii.dat omtot=2.0D30 fcen=0.99 \
    iphase=1 iphf="$iphf" period=1.0 eps=1.0D-12 maxit=100 tilt=0.1 dens=2000.0 hval=0.01 fstate=state.dat itag=1 \
    -o "$work/$phases/Tembrix2.dat"
  python3 -c "
with open('$work/$phases/QxStrfi0.dat', 'w') as f:
    for k in range(1, 1001): f.write(f'{k} {1e-4 * k!r}\\n')"
done

# seconds COMMAND...: the wall time of one run, to the millisecond.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}
loop_time() { "$1" | sed -n 's/^[a-z_]*: \([0-9.]*\) s.*/\1/p'; }

# The CPU and the vector width its kernels run at (cpu_features.h: eight lanes
# with AVX-512 F and DQ, four with AVX2 and FMA, one otherwise): the ratios are
# figures of this CPU only.
cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
flags=$(sed -n 's/^flags[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
has_flag() { [[ " $flags " == *" $1 "* ]]; }
if has_flag avx512f && has_flag avx512dq && has_flag avx2 && has_flag fma; then
  lanes="8 lanes (AVX-512)"
elif has_flag avx2 && has_flag fma; then
  lanes="4 lanes (AVX2)"
else
  lanes="1 lane (scalar)"
fi
echo "CPU: ${cpu_model:-unknown}, vector width: $lanes"
echo "cores: $(nproc), case: 1000 x 1000, rounds: $rounds, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
log=$work/rounds.txt
for round in $(seq "$rounds"); do
  limit=$(loop_time build-bench/bench/limit)
  limit_cos=$(loop_time build-bench/bench/limit_cos)
  row="$limit $limit_cos"
  for phases in aligned distinct; do
    for bin in "$default_bin" "$portable_bin"; do
      row="$row $(cd "$work/$phases" && seconds "$bin")"
    done
  done
  bytes=$(wc -c <"$work/aligned/state.dat")
  dd_time=$(seconds dd if=/dev/zero of="$work/dd.out" bs=4M count=$(((bytes + 4194303) / 4194304)) status=none)
  rm -f "$work/dd.out"
  echo "$row $dd_time $bytes" | tee -a "$log" | sed "s/^/round $round: limit limit_cos aligned(default portable) distinct(default portable) dd bytes = /"
done

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$log" "$cpu_model" "$lanes" <<'EOF'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
def show(name, values, unit=""):
    print(f"{name:<44} median {statistics.median(values):7.3f}{unit}   range {min(values):.3f}-{max(values):.3f}{unit}")
cols = list(zip(*rows))
limit = [r[0] + r[6] for r in rows]
limit_cos = [r[1] + r[6] for r in rows]
show("limit loop", cols[0], " s")
show("limit_cos loop", cols[1], " s")
show(f"dd of {int(rows[0][7])} bytes", cols[6], " s")
show("limit (loop + dd)", limit, " s")
show("limit_cos (loop + dd)", limit_cos, " s")
names = ["aligned, default build", "aligned, portable build", "distinct, default build", "distinct, portable build"]
for c, name in enumerate(names):
    show(name, cols[2 + c], " s")
# Each ratio with the machine it was taken on: the dd time is the share of
# the limit that the disk, not the arithmetic, sets.
dd = statistics.median(cols[6])
print(f"ratios, round by round (goal), on {sys.argv[2]}, {sys.argv[3]}, dd {dd:.3f} s:")
show("aligned, default / limit (<= 1.5)", [r[2] / l for r, l in zip(rows, limit)])
show("aligned, portable / limit (<= 1.3)", [r[3] / l for r, l in zip(rows, limit)])
show("distinct, portable / limit_cos (<= 1.5)", [r[5] / l for r, l in zip(rows, limit_cos)])
show("distinct, default / limit_cos", [r[4] / l for r, l in zip(rows, limit_cos)])
EOF
