/*
 * Divides arrays elementwise, passing spans of at most 64 to the widest vector kernel this CPU
 * runs, or dividing one element at a time when there is none.
 */
#include "mathfn/quotients.h"

#include <algorithm>

#include "mathfn/cpu_features.h"
#include "mathfn/simd_batches.h"

namespace tembrix::pmath {

void quotients_n(const double* num, const double* den, double* out, int n) {
  using Batch = void (*)(const double*, const double*, double*, int);
  // Chosen once, on the first call, then reused.
  static const Batch batch =
#if TEMBRIX_X86_PATHS
      detail::widest<Batch>(detail::avx512::quotients, detail::avx2::quotients);
#else
      nullptr;
#endif
  if (batch == nullptr) {
    for (int k = 0; k < n; ++k) out[k] = num[k] / den[k];
    return;
  }
  // The kernels take at most 64 elements, so longer arrays go in spans: n = 100 gives 64, then 36.
  for (int k = 0; k < n; k += 64) batch(num + k, den + k, out + k, std::min(64, n - k));
}

}  // namespace tembrix::pmath
