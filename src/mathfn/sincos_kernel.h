// The fast path of the correctly rounded sine and cosine, compiled twice: once
// for CPUs with fused multiply-add instructions (-mfma) and once without (the C
// library's fma, exact but slower). Everything here has internal linkage and
// uses compiler builtins only, so that no instruction of the -mfma copy can
// reach code that runs on a CPU without it. Both copies perform the same IEEE
// operations in the same order (the program compiles without contraction, and
// every fused multiply-add is written out), so they give the same bits.
#pragma once

#include <cstdint>

#include "mathfn/cr_sincos_constants.h"
#include "mathfn/sincos_fast.h"

namespace {

namespace sck = tembrix::pmath::sincos_constants;

// An unevaluated sum hi + lo.
struct Dd {
  double hi;
  double lo;
};

// a + b exactly when |a| >= |b| or a == 0.
inline Dd sc_fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly, any finite a and b.
inline Dd sc_two_sum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly when the product's error is a multiple of 2^-1074, as for
// every product here unless |r| < 2^-200 (they stay above 2^-900 or are 0).
// For a smaller r, next to a zero of the function (table entry A = 0) the
// value is below 2^-199 and err_abs alone makes the rounding test decline;
// next to the other table points (|value| > 0.024) each product loses at
// most 2^-1074, nothing against err_rel |value|.
inline Dd sc_two_prod(double a, double b) {
  const double p = a * b;
  return {p, __builtin_fma(a, b, -p)};
}

// x = k pi/64 + rh + rl for 2^-27 <= |x| < fast_max, with rh + rl within
// err_abs/4 + 2^-104 |r| of x - k pi/64 and |rl| <= ulp(rh)/2; returns k mod
// 2^51 as an unsigned number (only its low bits are used).
inline std::uint64_t sc_reduce(double x, Dd* r) {
  // Adding 1.5 * 2^52 rounds fl(x * 64/pi) to the nearest integer (|x * 64/pi|
  // < 2^25 here) and leaves 2^51 + k in the low 52 bits of the sum, so the bits
  // give k mod 128 without a conversion.
  const double shifted = x * sck::sixty_four_over_pi + 0x1.8p52;
  const double k = shifted - 0x1.8p52;
  // Exact: x and k * pi_over_64_a are multiples of 2^-58 and the difference is
  // below 2^-5 (the header's derivation); for k = 0 it is x itself.
  const double w = __builtin_fma(-k, sck::pi_over_64_a, x);
  // k has at most 25 bits, so k * pi_over_64_b is exactly p2, and w - p2.hi is
  // exactly s; only the low parts round (s.lo is below u |s.hi|, the others
  // below 2^-86), hence the bound in absolute and relative parts.
  const Dd p2 = sc_two_prod(k, sck::pi_over_64_b);
  const Dd s = sc_two_sum(w, -p2.hi);
  const double low = (s.lo - p2.lo) - k * sck::pi_over_64_c;
  *r = sc_two_sum(s.hi, low);
  return __builtin_bit_cast(std::uint64_t, shifted);
}

// The error argument (figures from scripts/derive_sincos.py, which follows
// these steps one by one): x = k pi/64 + r with |r| <= 0.02455 (sc_reduce),
// and with n = k mod 128 (one more quarter turn, 32 steps, for the cosine),
// quadrant n / 32 and i = n mod 32,
//   sin(x) = +-(A cos r + B sin r),  (A, B) = (sin, cos)(i pi/64) in even
// quadrants, and (cos, sin)(i pi/64) with r negated in odd ones: both from the
// one table of sin(j pi/64), j = 0..32, since cos(j pi/64) = sin((32 - j) pi/64).
// Then
//   A cos r + B sin r = A + B r - A r^2/2 - B r^3/6 + A r^4 C(r^2) + B r^5 S(r^2).
// The terms down to r^3 are formed as exact products and summed exactly into
// hi; the rest (the tail below 2^-26 of the value, and the products' and the
// sums' low parts, about 2^-53 of it) is summed in double into lo. The result is
// within err_rel/4 |y| of A cos r + B sin r for the computed r, and sin and
// cos have slope at most 1, so the reduction's absolute error passes
// unchanged: the exact value lies within e = err_rel |y| + err_abs of
// hi + lo, and when hi + (lo + e) and hi + (lo - e) round to the same double
// (rounding is monotone), so does the exact value. The test fails for about
// 3 values in 10^6 (2^-18.4; cr_sincos_verify counts them).
inline bool sc_kernel(double x, bool cosine, double* out) {
  Dd r;
  const std::uint64_t n = (sc_reduce(x, &r) + (cosine ? 32u : 0u)) & 127u;
  const std::uint64_t quadrant = n >> 5;
  const std::uint64_t i = n & 31u;
  const bool odd = (quadrant & 1u) != 0;
  // sin(q pi/2 + a + r) for odd q is +-cos(a + r) = +-(cos a cos(-r) + sin a sin(-r)),
  // the sign (as for even q) being that of quadrant bit 2.
  const std::uint64_t ia = odd ? 32u - i : i;
  const double flip = odd ? -1.0 : 1.0;
  const double rh = r.hi * flip;
  const double rl = r.lo * flip;
  const double ah = sck::sin_table[ia][0];
  const double al = sck::sin_table[ia][1];
  const double bh = sck::sin_table[32u - ia][0];
  const double bl = sck::sin_table[32u - ia][1];

  // z = r^2 = zh + zl + 2 rh rl + rl^2.
  const Dd z = sc_two_prod(rh, rh);
  // B r = p + pe + (bh rl + bl rh) + bl rl; the last is below 2^-110.
  const Dd p = sc_two_prod(bh, rh);
  // A r^2 = q + qe + (ah d + al zh) + ..., d = zl + 2 rh rl.
  const Dd q = sc_two_prod(ah, z.hi);
  // B r^3 = v + ve + p d + (B r - p) zh + ...; a1 B r^3 = g + ge + ...
  const Dd v = sc_two_prod(p.hi, z.hi);
  const Dd g = sc_two_prod(v.hi, sck::sin_a1_hi);

  // hi, by fast two-sums whose first operand is never the smaller (the
  // derivation asserts each): A + p (|A| >= sin(pi/64) > |p| unless A = 0),
  // -q/2 + g (|A r^2/2| > |B r^3/6| unless A = 0, and then q = 0), and their
  // sum (|A + p| > |A|/2 is far above |q/2 + g| unless A = 0, and then
  // |p| > |g|).
  const Dd h1 = sc_fast_two_sum(ah, p.hi);
  const Dd m = sc_fast_two_sum(-0.5 * q.hi, g.hi);
  const Dd h = sc_fast_two_sum(h1.hi, m.hi);

  // The tail A r^4 C(z) + B r^5 S(z), below 2^-26 of the value: double suffices.
  const double zz = z.hi * z.hi;
  double pc = sck::cos_b5;
  pc = pc * z.hi + sck::cos_b4;
  pc = pc * z.hi + sck::cos_b3;
  pc = pc * z.hi + sck::cos_b2;
  double ps = sck::sin_a5;
  ps = ps * z.hi + sck::sin_a4;
  ps = ps * z.hi + sck::sin_a3;
  ps = ps * z.hi + sck::sin_a2;
  const double t = zz * (ah * pc + p.hi * ps);

  // The first-order corrections of the exact products, about 2^-53 of them.
  const double corr_r = p.lo + (bh * rl + bl * rh);
  const double d = z.lo + (2.0 * rh) * rl;
  const double cubic = sck::sin_a1_hi * ((v.lo + p.hi * d) + corr_r * z.hi) + v.hi * sck::sin_a1_lo;
  const double quad = q.lo + (ah * d + al * z.hi);
  double lo = (((h1.lo + h.lo) + (m.lo + al)) + ((corr_r - 0.5 * quad) + (g.lo + cubic))) + t;

  double hi = h.hi;
  if (quadrant & 2u) {
    hi = -hi;
    lo = -lo;
  }
  const double e = sck::err_rel * __builtin_fabs(hi) + sck::err_abs;
  const double up = hi + (lo + e);
  const double down = hi + (lo - e);
  if (up != down) {
    return false;
  }
  *out = up;
  return true;
}

}  // namespace
