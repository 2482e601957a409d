// The fast power 1.5 on a register of arguments: lane by lane the IEEE
// operations of the scalar path with fused multiply-adds (pow_threehalf.cpp),
// one for one and in the same order, so a lane's value and its decision are the
// scalar path's, bit for bit. Include after simd_lanes.h, in a file compiled
// for one instruction set.
#pragma once

#include <cstdint>

#include "mathfn/pow_threehalf_limits.h"
#include "mathfn/simd_lanes.h"

namespace tembrix::pmath::detail {

namespace {

// The register v: stores the fast values in *out and returns the mask (within
// all) of the undecided lanes, whose value the caller must replace. Whatever v
// holds, the steps raise at most inexact: no step overflows or underflows in
// the range, and lanes outside it compute on 1.0, where every step is exact.
template <const threehalf_limits::Limits& l>
inline int pow_threehalf_register(Lanes::V v, int all, Lanes::V* out) {
  using V = Lanes::V;
  using M = Lanes::M;
  const Lanes::I bits = Lanes::bits(v);
  // Signed compares: a negative double has a negative pattern, below low.
  const M in = Lanes::both(Lanes::greater(bits, Lanes::splat_i(static_cast<std::int64_t>(l.low) - 1)),
                           Lanes::greater(Lanes::splat_i(static_cast<std::int64_t>(l.high)), bits));
  const V xv = Lanes::select(in, Lanes::splat(1.0), v);
  const V s = Lanes::sqrt(xv);
  const V r = Lanes::fma(-s, s, xv);
  const V p = xv * s;
  const V e = Lanes::fma(xv, s, -p);
  const V lo = e + ((r * s) * Lanes::splat(0.5));
  const V y = p + lo;
  const V t = lo - (y - p);
  V margin = Lanes::splat(l.margin);
  if constexpr (l.core_margin != l.margin) {
    const M core = Lanes::both(Lanes::greater(bits, Lanes::splat_i(static_cast<std::int64_t>(l.core_low) - 1)),
                               Lanes::greater(Lanes::splat_i(static_cast<std::int64_t>(l.core_high)), bits));
    margin = Lanes::select(core, margin, Lanes::splat(l.core_margin));
  }
  const V z = y + (t * margin);
  const V zero = Lanes::splat(0.0);
  const M exact = Lanes::both(Lanes::equal(r, zero), Lanes::equal(e, zero));
  const M ok = Lanes::first_not_second(Lanes::both(Lanes::equal(z, y), in), exact);
  *out = y;
  return ~Lanes::to_bits(ok) & all;
}

// x[0..lanes-1] (1 <= lanes <= Lanes::width): stores out[0..lanes-1] and returns
// a mask with bit k set when lane k is undecided (the caller must replace
// out[k]). The lanes past `lanes` compute on 1.0 and are neither read nor
// written.
template <const threehalf_limits::Limits& l>
inline int pow_threehalf_lanes(const double* x, double* out, int lanes) {
  Lanes::V y;
  const int undecided = pow_threehalf_register<l>(Lanes::load(x, lanes, 1.0), static_cast<int>(low_bits(lanes)), &y);
  Lanes::store(out, lanes, y);
  return undecided;
}

}  // namespace

}  // namespace tembrix::pmath::detail
