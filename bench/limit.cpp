// The limit of an aligned run: 10^9 terms (1 - c) / (b sqrt(b)) with the
// cosines of one circle shared by every row (bench/limit_terms.h).
//   build-bench/bench/limit [ncirc]    (default 1000: 1000^3 terms)
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "limit_terms.h"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<double> cosines(static_cast<std::size_t>(n));
  // Body j + 1 at angle j 2 pi / n, body 1 at 0.
  for (int j = 0; j < n; ++j) cosines[static_cast<std::size_t>(j)] = std::cos((2.0 * std::numbers::pi / n) * j);
  tembrix::bench::run_terms("limit", n, [&](int i, int k) {
    const double rho = static_cast<double>(k) / i;
    const double* cs = cosines.data();
    const int from = k == i ? 1 : 0;  // no term at zero distance
    // The terms of 64 bodies at full vector width, then their sum one term at
    // a time in order, as a run adds them.
    double s = 0.0;
    double term[64];
    for (int j0 = from; j0 < n; j0 += 64) {
      const int m = std::min(64, n - j0);
#pragma omp simd
      for (int j = 0; j < m; ++j) {
        const double c = cs[j0 + j] * rho;
        const double b = ((rho * rho) + 1.0) - (c * 2.0);
        term[j] = (1.0 - c) / (b * std::sqrt(b));
      }
      for (int j = 0; j < m; ++j) s = term[j] + s;
    }
    return s;
  });
}
