// Many solves at once: every set-up of a list on the pool of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "solve/solve.h"
#include "textio/work_pool.h"

namespace tembrix::solve {

// Solves inputs[i] into the returned [i] on `threads` threads (0 or 1 and
// above; the pool clamps the number to the usable CPUs), each solve on one
// thread of its own; done counts the cases finished, for a progress display
// that reads it from another thread. The results are those of each solve
// alone. The first exception of a solve (std::bad_alloc) stops the handing
// out of cases and is thrown here once every thread has ended; a stop
// requested through `stop` (may be null) ends the cases being solved and
// throws WorkStopped. Either way no result is returned.
std::vector<Solution> solve_cases(const std::vector<SolveInput>& inputs, int threads,
                                  std::atomic<std::size_t>* done = nullptr, const StopToken* stop = nullptr);

}  // namespace tembrix::solve
