// The refinement with a full re-solve of the restored system in every
// iteration: the reference that the replayed refinement is checked against.
#pragma once

#include <functional>

#include "model/run_state.h"

namespace tembrix {

// Takes hist(1..count) of the history file numbered state.system.ifile, as
// flush_history does; ifile and ihist are the caller's.
using HistoryFlush = std::function<void(const RunState& state, int count)>;

// Same contract as refine_solution; leaves amat as the last solve or
// residual step left it.
void refine_solution_reference(RunState& state);

// The same, handing every full or last chunk of the history to flush instead
// of writing the history files.
void refine_solution_reference_to(RunState& state, const HistoryFlush& flush);

}  // namespace tembrix
