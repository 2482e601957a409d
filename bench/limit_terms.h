// The arithmetic yardsticks of a whole run of the largest case: the matrix's
// 10^9 terms (1 - c) / (b sqrt(b)) with nothing else around them, rows split
// over the cores, compiled for the machine's full vector width (-O3
// -march=native -fno-math-errno: without the last, the square root keeps its
// errno branch and the loop stays scalar). One square root and one division a
// term are what no exact x^1.5 avoids; the sum of a row adds one term at a
// time in order, as a run must (its latency, not the arithmetic, bounds an
// aligned run's terms). Prints the wall time of the loops.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace tembrix::bench {

// Circles of nbc bodies at radii 1..ncirc: row i, column k sums over the
// bodies j of circle k, rho = k / i, c = cos_j rho, b = rho^2 + 1 - 2c, as the
// matrix does. row_sum(i, k) returns that sum; the rows 1..ncirc are split
// evenly over the hardware threads. Returns the total of every sum, printed so
// that nothing is optimised away.
template <class RowSum>
double run_terms(const char* name, int ncirc, RowSum row_sum) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<double> totals(threads, 0.0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      double total = 0.0;
      for (int i = 1 + static_cast<int>(t); i <= ncirc; i += static_cast<int>(threads)) {
        for (int k = 1; k <= ncirc; ++k) total += row_sum(i, k);
      }
      totals[t] = total;
    });
  }
  for (std::thread& th : pool) th.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double total = 0.0;
  for (double v : totals) total += v;
  std::printf("%s: %.4f s for %d x %d x %d terms on %u threads (checksum %.17g)\n", name, seconds, ncirc, ncirc, ncirc,
              threads, total);
  return seconds;
}

}  // namespace tembrix::bench
