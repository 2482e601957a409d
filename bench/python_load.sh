#!/usr/bin/env bash
# Times loading the largest state (1000 circles of 1000 bodies, 1,000,001 bodies,
# about 385 MB) through the Python package (tembrix2.read_state, in the running
# interpreter) against the C++ reader alone (bench/state_read_bench), each three
# times from the page cache. The state is made once by tembrix2 in a scratch folder,
# as bench/inspect_largest.sh makes it.
# Usage: bench/python_load.sh [ncirc] [nbc]    (defaults 1000 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
ncirc=${1:-1000}
nbc=${2:-1000}
cmake --preset default >/dev/null
cmake --build --preset default --target tembrix2 tembrix_python >/dev/null
cmake --preset bench >/dev/null
cmake --build build-bench --target state_read_bench -j2 >/dev/null
root=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PYTHONPATH="$root/build/python" /usr/bin/python3 -c "
import sys, tembrix2
tembrix2.write_parameters(sys.argv[1] + '/Tembrix2.dat', {'ncirc': $ncirc, 'nbc': $nbc, 'iphase': 1, 'maxit': 30})
tembrix2.run(sys.argv[1], check=True)" "$work"
state="$work/rings.dat"
echo "cores: $(nproc); state: $(stat -c %s "$state") bytes"
cat "$state" >/dev/null  # into the page cache
TEMBRIX2_STATE="$state" "$root/build-bench/bench/state_read_bench" --benchmark_filter='^BM_ReadInitialState/' \
  --benchmark_report_aggregates_only=false \
  | grep -E "^BM_ReadInitialState/" | grep -v -E "_(mean|median|stddev|cv)" \
  | awk '{print "C++ reader:            " $2 " ms"}'
PYTHONPATH="$root/build/python" /usr/bin/python3 -c "
import sys, time, resource, tembrix2
for _ in range(3):
    start = time.perf_counter()
    state = tembrix2.read_state(sys.argv[1])
    took = time.perf_counter() - start
    print('tembrix2.read_state:   %.0f ms (%d bodies)' % (took * 1e3, len(state)))
    del state
print('Python peak memory:    %d MB' % (resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))" "$state"
