#!/usr/bin/env bash
# Whole-run benchmark of the largest case (1000 circles of 1000 bodies):
# wall time, CPU time and peak memory of tembrix2, measured in the same run as
# the references it is judged by, each for 10^9 terms divided by the core count
# plus the time dd needs to write as many bytes as the run wrote:
# - the bare loop of the C library's pow(b, 1.5) alone (the floor of an aligned
#   run, whose rows share their cosines): goal tembrix2 <= 0.4 x that;
# - the bare term loop of the program's own cos and pow (pmath::).
# Usage: bench/whole_run.sh [ncirc] [nbc] [phases]    (defaults 1000 1000 aligned)
#   TEMBRIX2=PATH times that binary instead of the bench build's (the portable
#   build's build-portable/tembrix2, say); the references stay the same.
#   phases "aligned": every circle at offset 0, so circles share their cosines;
#   phases "distinct": offsets 1e-4*k read from QxStrfi0.dat, every cosine evaluated.
set -euo pipefail
bin=${TEMBRIX2:+$(realpath "$TEMBRIX2")}
cd "$(dirname "$0")/.."
bin=${bin:-$PWD/build-bench/tembrix2}
ncirc=${1:-1000}
nbc=${2:-1000}
phases=${3:-aligned}
iphf=0
[ "$phases" = distinct ] && iphf=1
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A run where eps ends nothing early would spend its time in the refinement:
# keep the usual tolerance so the matrix and the output dominate.
"$PWD/build-bench/tembrix2-params" write ncirc="$ncirc" nbc="$nbc" drad=1.0 iradf=0 fradii=radii.dat \
  omtot=2.0D30 fcen=0.99 iphase=1 iphf="$iphf" period=1.0 eps=1.0D-12 maxit=100 tilt=0.1 dens=2000.0 \
  hval=0.01 fstate=state.dat itag=1 -o "$work/Tembrix2.dat"

python3 -c "
with open('$work/QxStrfi0.dat', 'w') as f:
    for k in range(1, $ncirc + 1): f.write(f'{k} {1e-4 * k!r}\\n')"

cores=$(nproc)
echo "cores: $cores, case: $ncirc x $nbc, $phases phase offsets"
# The bare loops of the equilibrium benchmark, on one core, in seconds per term.
per_term() {
  build-bench/bench/equilibrium_bench --benchmark_filter="$1" --benchmark_format=json 2>/dev/null |
    python3 -c "import json,sys; print(json.load(sys.stdin)['benchmarks'][0]['per_term'])"
}
terms=$((ncirc * ncirc * nbc))
pow_term=$(per_term '^BM_BarePowLoop')
pow_bare=$(python3 -c "print($pow_term * $terms / $cores)")
echo "bare std::pow loop: $pow_term s/term -> $pow_bare s for $terms terms on $cores cores"
term=$(per_term '^BM_BareTermLoop')
bare=$(python3 -c "print($term * $terms / $cores)")
echo "bare pmath cos+pow loop: $term s/term -> $bare s for $terms terms on $cores cores"

start=$(date +%s.%N)
( cd "$work" && /usr/bin/time -f "%M %U %S" -o "$work/rss" "$bin" )
end=$(date +%s.%N)
wall=$(python3 -c "print($end - $start)")
read -r peak_kb user sys < <(tail -n 1 "$work/rss")
state_bytes=$(wc -c < "$work/state.dat")
echo "$bin: wall $wall s, CPU $user s user + $sys s system, peak memory $((peak_kb / 1024)) MB," \
  "initial-state file $state_bytes bytes"

ddstart=$(date +%s.%N)
dd if=/dev/zero of="$work/dd.out" bs=4M count=$(( (state_bytes + 4194303) / 4194304 )) status=none
ddend=$(date +%s.%N)
ddtime=$(python3 -c "print($ddend - $ddstart)")
echo "dd of the same bytes: $ddtime s"
python3 -c "
floor = $pow_bare + $ddtime
print(f'std::pow floor (bare/cores + dd): {floor:.2f} s; tembrix2 / floor = {$wall / floor:.3f} (goal <= 0.4)')
target = $bare + $ddtime
print(f'pmath loop (bare/cores + dd): {target:.2f} s; tembrix2 / that = {$wall / target:.3f}')"
