// A circle's pull terms one step at a time: the straightforward path that the
// one-pass batches (pull_term_lanes.h) must equal, and the path of a build or
// CPU without them.
#pragma once

#include <algorithm>

#include "mathfn/quotients.h"

namespace tembrix::pmath {

// out[k] = (1.0 - c) / pow(b) for k = 0..n-1 (n >= 0), c = cos(a[k] - own) *
// rho and b = bias - (c * 2.0), with cosines(a, own, out, n) setting out[k] =
// cos(a[k] - own) and powers(x, out, n) setting out[k] = pow(x[k]): the
// cosines of a span of 64, then its products and sums, then its powers, then
// its quotients. a and out must not overlap.
inline void pull_terms_in_steps(const double* a, double own, double rho, double bias, double* out, int n,
                                void (*cosines)(const double*, double, double*, int),
                                void (*powers)(const double*, double*, int)) {
  constexpr int span = 64;  // the batches' span
  double base[span];
  double numerator[span];
  for (int k = 0; k < n; k += span) {
    const int m = std::min(span, n - k);
    cosines(a + k, own, out + k, m);
    for (int j = 0; j < m; ++j) {
      const double c = out[k + j] * rho;
      base[j] = bias - (c * 2.0);
      numerator[j] = 1.0 - c;
    }
    powers(base, out + k, m);
    quotients_n(numerator, out + k, out + k, m);
  }
}

}  // namespace tembrix::pmath
