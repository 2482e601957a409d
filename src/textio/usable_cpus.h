// The CPUs this process may run on.
#pragma once

namespace tembrix {

// How many CPUs the process's affinity mask allows (what taskset, a cpuset
// or a batch system's CPU binding leaves it), at least 1; the machine's
// count of CPUs when the mask cannot be read. Read anew on every call.
unsigned usable_cpu_count();

}  // namespace tembrix
