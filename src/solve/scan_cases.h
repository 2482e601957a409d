// Many solves at once: every set-up of a list on a pool of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "solve/solve.h"

namespace tembrix::solve {

// Solves inputs[i] into the returned [i] on `threads` threads (at least one),
// each solve on one thread of its own; done counts the cases finished, for a
// progress display that reads it from another thread. The results are those
// of each solve alone.
std::vector<Solution> solve_cases(const std::vector<SolveInput>& inputs, int threads,
                                  std::atomic<std::size_t>* done = nullptr);

}  // namespace tembrix::solve
