#!/usr/bin/env bash
# Byte identity of two builds: runs both binaries on the example and on a few
# generated configurations (up to the largest, 1000 x 1000) and compares every
# file they write. Used to show that a faster build writes the same bytes.
# Usage: bench/same_bytes.sh OLD_BINARY NEW_BINARY [largest: yes|no]   (default yes)
#   LANES=4 (or 1) runs the new side with TEMBRIX_VECTOR_LANES=4 (or 1): with one
#   binary on both sides, its four-lane (or scalar) paths against its widest.
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
new=$(realpath "$2")
largest=${3:-yes}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The parameter files are written by tembrix2-params from its table of the fields.
cmake --preset default >/dev/null
cmake --build --preset default --target tembrix2-params >/dev/null
params=$PWD/build/tembrix2-params
# config NAME NCIRC NBC DRAD PATTERN FROMFILE FCEN
config() {
  mkdir -p "$work/$1"
  "$params" write ncirc="$2" nbc="$3" drad="$4" iradf=0 fradii=radii.dat omtot=2.0D30 fcen="$7" \
    iphase="$5" iphf="$6" period=1.0 eps=1.0D-12 maxit=100 tilt=0.1 dens=2000.0 hval=0.01 \
    fstate=state.dat itag=1 -o "$work/$1/Tembrix2.dat"
  python3 -c "
with open('$work/$1/QxStrfi0.dat', 'w') as f:
    for k in range(1, $2 + 1): f.write(f'{k} {1e-4 * k!r}\\n')"
}
mkdir -p "$work/example" && cp examples/Tembrix2.dat "$work/example/"
config alternating-60x200 60 200 1.0 0 0 0.99
config offsets-200x200 200 200 1.0 1 1 0.99
config aligned-300x7 300 7 3.0 1 0 0.5
[ "$largest" = yes ] && config largest-1000x1000 1000 1000 1.0 1 0 0.99

status=0
for dir in "$work"/*/; do
  name=$(basename "$dir")
  cp -r "$dir" "$work/$name.old" && cp -r "$dir" "$work/$name.new"
  (cd "$work/$name.old" && "$old" >/dev/null 2>&1) || true
  (cd "$work/$name.new" && env ${LANES:+TEMBRIX_VECTOR_LANES=$LANES} "$new" >/dev/null 2>&1) || true
  files=$(cd "$work/$name.old" && ls | wc -l)
  if diff -r -q "$work/$name.old" "$work/$name.new" >/dev/null; then
    echo "$name: $files files, identical ($(cat "$work/$name.new"/* | wc -c) bytes)"
  else
    echo "$name: DIFFERENT"; diff -r -q "$work/$name.old" "$work/$name.new" || true; status=1
  fi
  rm -rf "$work/$name.old" "$work/$name.new"
done
exit $status
