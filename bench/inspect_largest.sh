#!/usr/bin/env bash
# Times tembrix2-inspect on the largest state (1000 circles of 1000 bodies,
# 1,000,001 bodies, about 385 MB): check, and convert to HDF5 and to CSV in
# code and SI units. The state is made once by tembrix2 in a scratch folder
# (all phase offsets 0, so the run ends with a positive mass for every ring).
# Usage: bench/inspect_largest.sh [ncirc] [nbc]    (defaults 1000 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
ncirc=${1:-1000}
nbc=${2:-1000}
cmake --preset default >/dev/null
cmake --build --preset default --target tembrix2 tembrix2-inspect tembrix2-params >/dev/null
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/build/tembrix2-params" write ncirc="$ncirc" nbc="$nbc" drad=1.0 iradf=0 fradii=radii.dat omtot=1.989D30 \
  fcen=0.95 iphase=1 iphf=0 period=1.0 eps=1.0D-13 maxit=30 tilt=0.1 dens=2000.0 hval=0.01 fstate=rings.dat \
  itag=1 -o "$work/Tembrix2.dat"
cd "$work"
"$root/build/tembrix2"
inspect="$root/build/tembrix2-inspect"
echo "cores: $(nproc); state: $(stat -c %s rings.dat) bytes"
/usr/bin/time -f "check:        %e s wall, %U s user, %M KB peak" "$inspect" check rings.dat | tail -n 3
/usr/bin/time -f "convert hdf5: %e s wall, %M KB peak" "$inspect" convert rings.dat --to hdf5 -o rings.hdf5
/usr/bin/time -f "convert csv:  %e s wall, %M KB peak" "$inspect" convert rings.dat --to csv -o rings.csv
/usr/bin/time -f "csv, SI:      %e s wall, %M KB peak" "$inspect" convert rings.dat --to csv --units si -o rings-si.csv
