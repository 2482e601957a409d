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

// The table of sin(i pi/64) as two columns, high and low parts, for lookups
// by lane.
struct SinColumns {
  alignas(64) double hi[33];
  alignas(64) double lo[33];
};

constexpr SinColumns sin_columns = [] {
  SinColumns c{};
  for (int i = 0; i <= 32; ++i) {
    c.hi[i] = sincos_constants::sin_table[i][0];
    c.lo[i] = sincos_constants::sin_table[i][1];
  }
  return c;
}();

// Cosines of x[0..lanes-1] (1 <= lanes <= Lanes::width) into out[0..lanes-1];
// returns the mask of lanes left undecided, whose out[k] holds x[k] (so that x
// and out may be the same array). A register with any argument outside the
// fast path's range (|x| < 2^-27, beyond fast_max, infinite or NaN) is left to
// the caller whole and out is untouched: no lane then computes on an argument
// the scalar path would not. The lanes past `lanes` compute on 1.0 and are
// neither read nor written.
inline int cos_lanes(const double* x, double* out, int lanes) {
  namespace sck = sincos_constants;
  using V = Lanes::V;
  using I = Lanes::I;
  using M = Lanes::M;
  const auto splat = Lanes::splat;
  const auto splat_i = Lanes::splat_i;
  const int all = static_cast<int>(low_bits(lanes));

  const V xv = Lanes::load(x, lanes, 1.0);
  const I sign = splat_i(INT64_MIN);
  const I abits = Lanes::bits(xv) & ~sign;
  const I low = splat_i(0x3e40000000000000 - 1);  // 2^-27
  const I high = splat_i(__builtin_bit_cast(std::int64_t, sck::fast_max));
  const M in = Lanes::both(Lanes::greater(abits, low), Lanes::greater(high, abits));
  if ((Lanes::to_bits(in) & all) != all) return all;

  // sc_reduce.
  const V shifted = (xv * splat(sck::sixty_four_over_pi)) + splat(0x1.8p52);
  const V k = shifted - splat(0x1.8p52);
  const V w = Lanes::fma(-k, splat(sck::pi_over_64_a), xv);
  const DdLanes p2 = two_prod_lanes(k, splat(sck::pi_over_64_b));
  const DdLanes s = two_sum_lanes(w, -p2.hi);
  const V low_part = (s.lo - p2.lo) - (k * splat(sck::pi_over_64_c));
  const DdLanes r = two_sum_lanes(s.hi, low_part);

  // n = (k + 32) mod 128: one more quarter turn for the cosine.
  const I n = (Lanes::bits(shifted) + splat_i(32)) & splat_i(127);
  const I quadrant = n >> 5;
  const I i = n & splat_i(31);
  const M odd = Lanes::equal_i(quadrant & splat_i(1), splat_i(1));
  const I thirty_two = splat_i(32);
  const I ia = Lanes::select_i(odd, i, thirty_two - i);
  const V flip = Lanes::select(odd, splat(1.0), splat(-1.0));
  const V rh = r.hi * flip;
  const V rl = r.lo * flip;
  const I ib = thirty_two - ia;
  const V ah = Lanes::lookup33(sin_columns.hi, ia);
  const V al = Lanes::lookup33(sin_columns.lo, ia);
  const V bh = Lanes::lookup33(sin_columns.hi, ib);
  const V bl = Lanes::lookup33(sin_columns.lo, ib);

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

  // Quadrants 2 and 3 negate: the sign bit from quadrant bit 2.
  const I negate = (quadrant & splat_i(2)) << 62;
  const V hi = Lanes::of_bits(Lanes::bits(h.hi) ^ negate);
  lo = Lanes::of_bits(Lanes::bits(lo) ^ negate);
  const V abs_hi = Lanes::of_bits(Lanes::bits(hi) & ~sign);
  const V e = (splat(sck::err_rel) * abs_hi) + splat(sck::err_abs);
  const V up = hi + (lo + e);
  const V down = hi + (lo - e);
  const M ok = Lanes::equal(up, down);
  Lanes::store(out, lanes, Lanes::select(ok, xv, up));
  return ~Lanes::to_bits(ok) & all;
}

}  // namespace

}  // namespace tembrix::pmath::detail
