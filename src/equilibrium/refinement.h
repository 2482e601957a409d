// First solution, damped refinement and the convergence-history files.
#pragma once

#include <cstdint>
#include <functional>

#include "equilibrium/convergence_history.h"
#include "model/run_state.h"

namespace tembrix {

// Takes hist(1..count) of the history chunk numbered state.system.ifile, as
// soon as the chunk is full or the refinement ends; ifile and ihist are the
// refinement's. The run writes each chunk to its file (flush_history), so its
// memory stays at one chunk however many iterations run; a solve keeps none
// and only notes the run's fault check at the file's opening. Empty: nowhere.
using HistoryChunks = std::function<void(const RunState& state, int count)>;

// How the refinement ended: the number of residuals it formed (its
// iterations), the last change measure it formed (0.0 when none was), and
// the last record of its history as the history files hold it: its number
// (0 when there is none) and its measure.
struct RefinementEnd {
  std::int64_t iterations = 0;
  double last_change = 0.0;
  std::int64_t last_record = 0;
  double last_record_change = 0.0;
};

// Solves the system into xm, then refines it (damped by 0.1) until a measure
// drops below eps or maxit iterations ran, handing the history to chunks in
// pieces of at most nhist measures (none when chunks is null). Throws
// WorkStopped at the start of an iteration once state.stop asks it to.
// threads: the threads of the elimination, as solve_system takes them.
RefinementEnd refine_solution(RunState& state, HistoryChunks chunks = flush_history, unsigned threads = 1);

}  // namespace tembrix
