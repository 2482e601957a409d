// The fast cosine on a register of arguments: each lane performs the IEEE
// operations of sc_kernel (sincos_kernel.h) on its argument, one for one and in
// the same order, so a lane's result and its decision are those of the scalar
// path, bit for bit. Include after simd_lanes.h, in a file compiled for one
// instruction set.
#pragma once

#include <cstdint>

#include "mathfn/cr_sincos_constants.h"
#include "mathfn/simd_lanes.h"

namespace tembrix::pmath::detail {

namespace {

// sin(i pi/64) and cos(i pi/64) = sin((32 - i) pi/64) for i = 0..31, high
// and low parts, as four columns for lookups by lane: the scalar path's A and
// B are the sine and the cosine of i pi/64 in an even quadrant, and the
// cosine and the sine in an odd one (there ia = 32 - i).
struct SinCosColumns {
  alignas(64) double sin_hi[32];
  alignas(64) double sin_lo[32];
  alignas(64) double cos_hi[32];
  alignas(64) double cos_lo[32];
};

constexpr SinCosColumns sin_cos_columns = [] {
  SinCosColumns c{};
  for (int i = 0; i < 32; ++i) {
    c.sin_hi[i] = sincos_constants::sin_table[i][0];
    c.sin_lo[i] = sincos_constants::sin_table[i][1];
    c.cos_hi[i] = sincos_constants::sin_table[32 - i][0];
    c.cos_lo[i] = sincos_constants::sin_table[32 - i][1];
  }
  return c;
}();

// The cosines of a register of arguments xv whose lanes past `all`'s bits
// hold 1.0: returns the mask (within all) of the lanes left undecided and
// the register of cosines, an undecided lane holding its argument. A register
// with any argument outside the fast path's range (|x| < 2^-27, beyond
// fast_max, infinite or NaN) is left to the caller whole: all is returned with
// xv itself, and no lane has computed on an argument the scalar path would not.
inline int cos_register(Lanes::V xv, int all, Lanes::V* value) {
  namespace sck = sincos_constants;
  using V = Lanes::V;
  using I = Lanes::I;
  using M = Lanes::M;
  const auto splat = Lanes::splat;

  // The lanes' bookkeeping (the step number, the signs) is done with
  // floating-point operations and constants where it can: those take their
  // constants straight from memory, where an integer constant costs an
  // instruction of the vector units each time it is rebuilt. The range alone
  // is tested on the bits: a floating-point comparison may raise invalid for
  // a NaN (clang emits the signalling ones), which the scalar path does not.
  const I magnitude = Lanes::bits(Lanes::and_bits(xv, splat(__builtin_bit_cast(double, INT64_MAX))));
  const I low = Lanes::splat_i(0x3e40000000000000 - 1);  // 2^-27
  const I high = Lanes::splat_i(__builtin_bit_cast(std::int64_t, sck::fast_max));
  const M in = Lanes::both(Lanes::greater(magnitude, low), Lanes::greater(high, magnitude));
  if ((Lanes::to_bits(in) & all) != all) {
    *value = xv;
    return all;
  }

  // sc_reduce.
  const V shifted = (xv * splat(sck::sixty_four_over_pi)) + splat(0x1.8p52);
  const V k = shifted - splat(0x1.8p52);
  const V w = Lanes::fma(-k, splat(sck::pi_over_64_a), xv);
  const DdLanes p2 = two_prod_lanes(k, splat(sck::pi_over_64_b));
  const DdLanes s = two_sum_lanes(w, -p2.hi);
  const V low_part = (s.lo - p2.lo) - (k * splat(sck::pi_over_64_c));
  const DdLanes r = two_sum_lanes(s.hi, low_part);

  // n = (k + 32) mod 128 in the low bits: one more quarter turn for the
  // cosine (shifted steps by 1 in its binade, so adding 32 is exact and adds
  // 32 to its bits); i = n mod 32 and the quadrant n / 32, whose bit 0 (bit 5
  // of n) says odd and bit 1 (bit 6) negates.
  const I n = Lanes::bits(shifted + splat(32.0));
  const M odd = Lanes::bit_set<5>(n);
  const V flip = Lanes::select(odd, splat(1.0), splat(-1.0));
  const V rh = r.hi * flip;
  const V rl = r.lo * flip;
  const V sin_hi = Lanes::lookup32(sin_cos_columns.sin_hi, n);
  const V sin_lo = Lanes::lookup32(sin_cos_columns.sin_lo, n);
  const V cos_hi = Lanes::lookup32(sin_cos_columns.cos_hi, n);
  const V cos_lo = Lanes::lookup32(sin_cos_columns.cos_lo, n);
  const V ah = Lanes::select(odd, sin_hi, cos_hi);
  const V al = Lanes::select(odd, sin_lo, cos_lo);
  const V bh = Lanes::select(odd, cos_hi, sin_hi);
  const V bl = Lanes::select(odd, cos_lo, sin_lo);

  const DdLanes z = two_prod_lanes(rh, rh);
  const DdLanes p = two_prod_lanes(bh, rh);
  const DdLanes q = two_prod_lanes(ah, z.hi);
  const DdLanes v = two_prod_lanes(p.hi, z.hi);
  const DdLanes g = two_prod_lanes(v.hi, splat(sck::sin_a1_hi));

  const DdLanes h1 = fast_two_sum_lanes(ah, p.hi);
  const DdLanes m = fast_two_sum_lanes(splat(-0.5) * q.hi, g.hi);
  const DdLanes h = fast_two_sum_lanes(h1.hi, m.hi);

  const V zz = z.hi * z.hi;
  V pc = splat(sck::cos_b5);
  pc = (pc * z.hi) + splat(sck::cos_b4);
  pc = (pc * z.hi) + splat(sck::cos_b3);
  pc = (pc * z.hi) + splat(sck::cos_b2);
  V ps = splat(sck::sin_a5);
  ps = (ps * z.hi) + splat(sck::sin_a4);
  ps = (ps * z.hi) + splat(sck::sin_a3);
  ps = (ps * z.hi) + splat(sck::sin_a2);
  const V t = zz * ((ah * pc) + (p.hi * ps));

  const V corr_r = p.lo + ((bh * rl) + (bl * rh));
  const V d = z.lo + ((splat(2.0) * rh) * rl);
  const V cubic = (splat(sck::sin_a1_hi) * ((v.lo + (p.hi * d)) + (corr_r * z.hi))) + (v.hi * splat(sck::sin_a1_lo));
  const V quad = q.lo + ((ah * d) + (al * z.hi));
  V lo = (((h1.lo + h.lo) + (m.lo + al)) + ((corr_r - (splat(0.5) * quad)) + (g.lo + cubic))) + t;

  // Quadrants 2 and 3 negate: bit 6 of n moved to the sign bit.
  const V negate = Lanes::and_bits(Lanes::of_bits(Lanes::shift_left<57>(n)), splat(-0.0));
  const V hi = Lanes::xor_bits(h.hi, negate);
  lo = Lanes::xor_bits(lo, negate);
  const V abs_hi = Lanes::and_bits(hi, splat(__builtin_bit_cast(double, INT64_MAX)));
  const V e = (splat(sck::err_rel) * abs_hi) + splat(sck::err_abs);
  const V up = hi + (lo + e);
  const V down = hi + (lo - e);
  const M ok = Lanes::equal(up, down);
  *value = Lanes::select(ok, xv, up);
  return ~Lanes::to_bits(ok) & all;
}

// Cosines of x[0..lanes-1] (1 <= lanes <= Lanes::width) into out[0..lanes-1];
// returns the mask of lanes left undecided, whose out[k] holds x[k] or is
// untouched (so that x and out may be the same array); a register left to
// the caller whole is untouched. The lanes past `lanes` compute on 1.0 and
// are neither read nor written.
inline int cos_lanes(const double* x, double* out, int lanes) {
  Lanes::V value;
  const int all = static_cast<int>(low_bits(lanes));
  const int undecided = cos_register(Lanes::load(x, lanes, 1.0), all, &value);
  if (undecided != all) Lanes::store(out, lanes, value);
  return undecided;
}

}  // namespace

}  // namespace tembrix::pmath::detail
