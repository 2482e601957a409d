// Quotients on a register: one IEEE division a lane, so each lane's value and
// flags are those of the scalar division. Include after simd_lanes.h, in a file
// compiled for one instruction set.
#pragma once

#include "mathfn/simd_lanes.h"

namespace tembrix::pmath::detail {

namespace {

// out[k] = num[k] / den[k] for k < lanes (1 <= lanes <= Lanes::width). The
// lanes past `lanes` divide 1.0 by 1.0, exactly and without a flag, and are
// neither read nor written. Returns 0: nothing is left undecided.
inline int quotient_lanes(const double* num, const double* den, double* out, int lanes) {
  Lanes::store(out, lanes, Lanes::load(num, lanes, 1.0) / Lanes::load(den, lanes, 1.0));
  return 0;
}

}  // namespace

}  // namespace tembrix::pmath::detail
