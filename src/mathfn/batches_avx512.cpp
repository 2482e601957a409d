// The batch kernels eight lanes at a time (this file alone is compiled with
// -mavx512f -mavx512dq); called only on a CPU that has both.
#include "mathfn/simd_batches.h"
// simd_lanes.h first: the kernels are written in its Lanes.
#include "mathfn/simd_lanes.h"
#include "mathfn/cos_lanes.h"
#include "mathfn/pow_threehalf_lanes.h"
#include "mathfn/quotient_lanes.h"

namespace tembrix::pmath::detail::avx512 {

std::uint64_t pow_threehalf_batch(const double* x, double* out, int n) {
  return over_batch(x, out, n, pow_threehalf_lanes<threehalf_limits::library>);
}

std::uint64_t pow_threehalf_tight_batch(const double* x, double* out, int n) {
  return over_batch(x, out, n, pow_threehalf_lanes<threehalf_limits::tight>);
}

std::uint64_t cos_batch(const double* x, double* out, int n) { return over_batch(x, out, n, cos_lanes); }

void quotients(const double* num, const double* den, double* out, int n) {
  for (int g = 0; g < n; g += Lanes::width) {
    quotient_lanes(num + g, den + g, out + g, n - g < Lanes::width ? n - g : Lanes::width);
  }
}

}  // namespace tembrix::pmath::detail::avx512
