#include "solve/scan_cases.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace tembrix::solve {

std::vector<Solution> solve_cases(const std::vector<SolveInput>& inputs, int threads,
                                  std::atomic<std::size_t>* done) {
  std::vector<Solution> out(inputs.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < inputs.size(); i = next.fetch_add(1)) {
      // One thread a case: the cases, not the rows of one matrix, share the cores.
      out[i] = solve(inputs[i], 1);
      if (done != nullptr) done->fetch_add(1);
    }
  };
  const int helpers = std::max(1, threads) - 1;
  std::vector<std::thread> pool;
  pool.reserve(static_cast<std::size_t>(helpers));
  for (int t = 0; t < helpers; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running take every case
    }
  }
  work();
  for (std::thread& t : pool) t.join();
  return out;
}

}  // namespace tembrix::solve
