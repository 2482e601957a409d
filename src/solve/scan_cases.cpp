#include "solve/scan_cases.h"

#include <algorithm>

namespace tembrix::solve {

std::vector<Solution> solve_cases(const std::vector<SolveInput>& inputs, int threads,
                                  std::atomic<std::size_t>* done, const StopToken* stop) {
  std::vector<Solution> out(inputs.size());
  const auto requested = static_cast<unsigned>(std::max(0, threads));
  run_indexed(inputs.size(), {requested, stop}, [&](std::size_t i, unsigned) {
    // One thread a case: the cases, not the rows of one matrix, share the cores.
    out[i] = solve(inputs[i], 1, stop);
    if (done != nullptr) done->fetch_add(1);
  });
  return out;
}

}  // namespace tembrix::solve
