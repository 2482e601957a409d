// A circle's pull terms on a register of bodies, from their angles to the
// quotients in one pass: the cosine keeps the multiply-add units busy while
// the square root of the power and the division wait on their own unit. Each
// lane performs the IEEE operations of the steps one at a time (the cosines of
// the differences, the products and sums, the power, the quotient), one for one
// and in the same order, and a lane the fast paths leave undecided takes the
// scalar function at the point where the steps would, so the bits and the
// fault flags are those of the steps. Include after simd_lanes.h, cos_lanes.h
// and pow_threehalf_lanes.h, in a file compiled for one instruction set.
#pragma once

#include "mathfn/cos_lanes.h"
#include "mathfn/pow_threehalf_lanes.h"
#include "mathfn/simd_batches.h"
#include "mathfn/simd_lanes.h"

namespace tembrix::pmath::detail {

namespace {

// Replaces the lanes of *value set in `undecided` by f of the same lane of
// arg. Rare (a few lanes in a million): through memory, one lane at a time.
inline void settle_lanes(int undecided, Lanes::V arg, Lanes::V* value, double (*f)(double)) {
  alignas(64) double a[Lanes::width];
  alignas(64) double v[Lanes::width];
  Lanes::store(a, Lanes::width, arg);
  Lanes::store(v, Lanes::width, *value);
  for (; undecided != 0; undecided &= undecided - 1) {
    const int k = __builtin_ctz(static_cast<unsigned>(undecided));
    v[k] = f(a[k]);
  }
  *value = Lanes::load(v, Lanes::width, 0.0);
}

// PullTermsOf in registers.
struct PullLanes {
  Lanes::V own;
  Lanes::V rho;
  Lanes::V bias;
  double (*cos)(double);
  double (*pow)(double);
};

// The first step of the terms of the bodies at angles a[0..lanes-1]
// (1 <= lanes <= Lanes::width): their cosines cos(a[k] - own). The lanes past
// `lanes` are not read, and raise no fault flag here or in pull_term_finish:
// their difference is replaced by 1.0 before the cosine (as the cosines' own
// batch pads), their cosine by 0.0 after it, so that c = 0, b = bias and the
// numerator 1 are exact for a finite rho, the power of any base raises
// inexact at most, and 1 / b^1.5 with b^1.5 >= 1 is finite.
inline Lanes::V pull_term_cosines(const double* a, const PullLanes& p, int lanes) {
  const bool full = lanes == Lanes::width;
  Lanes::V x = Lanes::load(a, lanes, 1.0) - p.own;
  if (!full) x = Lanes::select(Lanes::first(lanes), Lanes::splat(1.0), x);
  Lanes::V cosine;
  const int undecided = cos_register(x, static_cast<int>(low_bits(lanes)), &cosine);
  if (undecided != 0) [[unlikely]] {
    settle_lanes(undecided, x, &cosine, p.cos);
  }
  if (!full) cosine = Lanes::select(Lanes::first(lanes), Lanes::splat(0.0), cosine);
  return cosine;
}

// The rest: out[k] = (1 - c) / b^1.5 for k < lanes, c = cosine[k] * rho,
// b = bias - c * 2; the lanes past `lanes` are not written.
inline void pull_term_finish(Lanes::V cosine, const PullLanes& p, double* out, int lanes) {
  using V = Lanes::V;
  const V c = cosine * p.rho;
  const V b = p.bias - (c * Lanes::splat(2.0));
  const V numerator = Lanes::splat(1.0) - c;
  V power;
  const int hard = pow_threehalf_register<threehalf_limits::tight>(b, static_cast<int>(low_bits(lanes)), &power);
  if (hard != 0) [[unlikely]] {
    settle_lanes(hard, b, &power, p.pow);
  }
  Lanes::store(out, lanes, numerator / power);
}

}  // namespace

}  // namespace tembrix::pmath::detail
