// The batch kernels four lanes at a time (this file alone is compiled with
// -mavx2 -mfma); called only on a CPU that has both.
#include "mathfn/simd_batches.h"
// simd_lanes.h first: the kernels are written in its Lanes.
#include "mathfn/simd_lanes.h"
#include "mathfn/cos_lanes.h"
#include "mathfn/pow_threehalf_lanes.h"
#include "mathfn/quotient_lanes.h"
#include "mathfn/pull_term_lanes.h"

namespace tembrix::pmath::detail::avx2 {
#include "mathfn/batches_body.inc"
}  // namespace tembrix::pmath::detail::avx2
