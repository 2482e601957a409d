#include "mathfn/cr_pull_terms.h"

#include <cmath>

#include "mathfn/cpu_features.h"
#include "mathfn/cr_pow.h"
#include "mathfn/cr_sincos.h"
#include "mathfn/pull_terms_steps.h"
#include "mathfn/simd_batches.h"

namespace tembrix::pmath {

void cr_pull_terms_n(const double* a, double own, double rho, double bias, double* out, int n) {
  using Batch = void (*)(const double*, const detail::PullTermsOf&, double*, int);
  static const Batch batch =
#if TEMBRIX_X86_PATHS
      detail::widest<Batch>(detail::avx512::pull_terms, detail::avx2::pull_terms);
#else
      nullptr;
#endif
  // The batch's padding lanes multiply a cosine of 0.0 by rho: exact and
  // without a flag only for a finite rho (0 * inf is invalid).
  if (batch != nullptr && std::isfinite(rho)) {
    batch(a, {own, rho, bias, cr_cos, cr_pow_threehalf}, out, n);
    return;
  }
  pull_terms_in_steps(a, own, rho, bias, out, n, cr_cos_of_differences_n, cr_pow_threehalf_n);
}

}  // namespace tembrix::pmath
