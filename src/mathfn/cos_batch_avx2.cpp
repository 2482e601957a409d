// The fast cosine four arguments at a time, compiled for AVX2 with fused
// multiply-adds (every function here carries the target attribute, so the
// file needs no flags of its own); called only on a CPU that has both. Each lane
// performs the IEEE operations of sc_kernel (sincos_kernel.h) on its argument,
// one for one and in the same order, so a lane's result and its decision are
// those of the scalar path, bit for bit. Built on x86-64 only.
#include "mathfn/cpu_features.h"

#if TEMBRIX_X86_PATHS

#include <immintrin.h>

#include <cstdint>

#include "mathfn/cr_sincos_constants.h"
#include "mathfn/sincos_fast.h"

namespace tembrix::pmath::detail {

namespace {

namespace sck = sincos_constants;

#define TEMBRIX_AVX2_FMA __attribute__((target("avx2,fma")))

struct Dd4 {
  __m256d hi;
  __m256d lo;
};

TEMBRIX_AVX2_FMA inline Dd4 fast_two_sum4(__m256d a, __m256d b) {
  const __m256d s = _mm256_add_pd(a, b);
  return {s, _mm256_sub_pd(b, _mm256_sub_pd(s, a))};
}

TEMBRIX_AVX2_FMA inline Dd4 two_sum4(__m256d a, __m256d b) {
  const __m256d s = _mm256_add_pd(a, b);
  const __m256d bb = _mm256_sub_pd(s, a);
  return {s, _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_sub_pd(b, bb))};
}

TEMBRIX_AVX2_FMA inline Dd4 two_prod4(__m256d a, __m256d b) {
  const __m256d p = _mm256_mul_pd(a, b);
  return {p, _mm256_fmsub_pd(a, b, p)};  // fma(a, b, -p)
}

TEMBRIX_AVX2_FMA inline __m256d splat(double v) { return _mm256_set1_pd(v); }

// The lanes' table entries sin_table[index][part].
TEMBRIX_AVX2_FMA inline __m256d table(__m256i index, int part) {
  const __m256i at = _mm256_add_epi64(_mm256_slli_epi64(index, 1), _mm256_set1_epi64x(part));
  return _mm256_i64gather_pd(&sck::sin_table[0][0], at, 8);
}

// Cosines of x[0..3] into out[0..3]; returns the mask of lanes left undecided,
// whose out[k] holds x[k] (so that x and out may be the same array). A group
// with any argument outside the fast path's range (|x| < 2^-27, beyond
// fast_max, infinite or NaN) is left to the caller whole and out is untouched:
// no lane then computes on an argument the scalar path would not.
TEMBRIX_AVX2_FMA inline int cos4(const double* x, double* out) {
  const __m256d xv = _mm256_loadu_pd(x);
  const __m256i sign = _mm256_set1_epi64x(static_cast<long long>(0x8000000000000000ull));
  const __m256i abits = _mm256_andnot_si256(sign, _mm256_castpd_si256(xv));
  const __m256i low = _mm256_set1_epi64x(static_cast<long long>(0x3e40000000000000ull) - 1);  // 2^-27
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(__builtin_bit_cast(std::uint64_t, sck::fast_max)));
  const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi64(abits, low), _mm256_cmpgt_epi64(high, abits));
  if (_mm256_movemask_pd(_mm256_castsi256_pd(in)) != 0xf) return 0xf;

  // sc_reduce.
  const __m256d shifted = _mm256_add_pd(_mm256_mul_pd(xv, splat(sck::sixty_four_over_pi)), splat(0x1.8p52));
  const __m256d k = _mm256_sub_pd(shifted, splat(0x1.8p52));
  const __m256d w = _mm256_fnmadd_pd(k, splat(sck::pi_over_64_a), xv);  // fma(-k, a, x)
  const Dd4 p2 = two_prod4(k, splat(sck::pi_over_64_b));
  const Dd4 s = two_sum4(w, _mm256_xor_pd(p2.hi, _mm256_castsi256_pd(sign)));
  const __m256d low_part = _mm256_sub_pd(_mm256_sub_pd(s.lo, p2.lo), _mm256_mul_pd(k, splat(sck::pi_over_64_c)));
  const Dd4 r = two_sum4(s.hi, low_part);

  // n = (k + 32) mod 128: one more quarter turn for the cosine.
  const __m256i n = _mm256_and_si256(_mm256_add_epi64(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(32)),
                                     _mm256_set1_epi64x(127));
  const __m256i quadrant = _mm256_srli_epi64(n, 5);
  const __m256i i = _mm256_and_si256(n, _mm256_set1_epi64x(31));
  const __m256i odd = _mm256_cmpeq_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(1)), _mm256_set1_epi64x(1));
  const __m256i thirty_two = _mm256_set1_epi64x(32);
  const __m256i ia = _mm256_blendv_epi8(i, _mm256_sub_epi64(thirty_two, i), odd);
  const __m256d flip = _mm256_blendv_pd(splat(1.0), splat(-1.0), _mm256_castsi256_pd(odd));
  const __m256d rh = _mm256_mul_pd(r.hi, flip);
  const __m256d rl = _mm256_mul_pd(r.lo, flip);
  const __m256i ib = _mm256_sub_epi64(thirty_two, ia);
  const __m256d ah = table(ia, 0);
  const __m256d al = table(ia, 1);
  const __m256d bh = table(ib, 0);
  const __m256d bl = table(ib, 1);

  const Dd4 z = two_prod4(rh, rh);
  const Dd4 p = two_prod4(bh, rh);
  const Dd4 q = two_prod4(ah, z.hi);
  const Dd4 v = two_prod4(p.hi, z.hi);
  const Dd4 g = two_prod4(v.hi, splat(sck::sin_a1_hi));

  const Dd4 h1 = fast_two_sum4(ah, p.hi);
  const Dd4 m = fast_two_sum4(_mm256_mul_pd(splat(-0.5), q.hi), g.hi);
  const Dd4 h = fast_two_sum4(h1.hi, m.hi);

  const __m256d zz = _mm256_mul_pd(z.hi, z.hi);
  __m256d pc = splat(sck::cos_b5);
  pc = _mm256_add_pd(_mm256_mul_pd(pc, z.hi), splat(sck::cos_b4));
  pc = _mm256_add_pd(_mm256_mul_pd(pc, z.hi), splat(sck::cos_b3));
  pc = _mm256_add_pd(_mm256_mul_pd(pc, z.hi), splat(sck::cos_b2));
  __m256d ps = splat(sck::sin_a5);
  ps = _mm256_add_pd(_mm256_mul_pd(ps, z.hi), splat(sck::sin_a4));
  ps = _mm256_add_pd(_mm256_mul_pd(ps, z.hi), splat(sck::sin_a3));
  ps = _mm256_add_pd(_mm256_mul_pd(ps, z.hi), splat(sck::sin_a2));
  const __m256d t = _mm256_mul_pd(zz, _mm256_add_pd(_mm256_mul_pd(ah, pc), _mm256_mul_pd(p.hi, ps)));

  const __m256d corr_r = _mm256_add_pd(p.lo, _mm256_add_pd(_mm256_mul_pd(bh, rl), _mm256_mul_pd(bl, rh)));
  const __m256d d = _mm256_add_pd(z.lo, _mm256_mul_pd(_mm256_mul_pd(splat(2.0), rh), rl));
  const __m256d cubic = _mm256_add_pd(
      _mm256_mul_pd(splat(sck::sin_a1_hi),
                    _mm256_add_pd(_mm256_add_pd(v.lo, _mm256_mul_pd(p.hi, d)), _mm256_mul_pd(corr_r, z.hi))),
      _mm256_mul_pd(v.hi, splat(sck::sin_a1_lo)));
  const __m256d quad = _mm256_add_pd(q.lo, _mm256_add_pd(_mm256_mul_pd(ah, d), _mm256_mul_pd(al, z.hi)));
  __m256d lo = _mm256_add_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(h1.lo, h.lo), _mm256_add_pd(m.lo, al)),
                    _mm256_add_pd(_mm256_sub_pd(corr_r, _mm256_mul_pd(splat(0.5), quad)), _mm256_add_pd(g.lo, cubic))),
      t);

  // Quadrants 2 and 3 negate: the sign bit from quadrant bit 2.
  const __m256d negate = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(quadrant, _mm256_set1_epi64x(2)), 62));
  const __m256d hi = _mm256_xor_pd(h.hi, negate);
  lo = _mm256_xor_pd(lo, negate);
  const __m256d abs_hi = _mm256_andnot_pd(_mm256_castsi256_pd(sign), hi);
  const __m256d e = _mm256_add_pd(_mm256_mul_pd(splat(sck::err_rel), abs_hi), splat(sck::err_abs));
  const __m256d up = _mm256_add_pd(hi, _mm256_add_pd(lo, e));
  const __m256d down = _mm256_add_pd(hi, _mm256_sub_pd(lo, e));
  const __m256d ok = _mm256_cmp_pd(up, down, _CMP_EQ_OQ);
  _mm256_storeu_pd(out, _mm256_blendv_pd(xv, up, ok));
  return ~_mm256_movemask_pd(ok) & 0xf;
}

}  // namespace

TEMBRIX_AVX2_FMA std::uint64_t cos_batch_avx2(const double* x, double* out, int n) {
  std::uint64_t undecided = 0;
  for (int g = 0; g < n; g += 4) undecided |= static_cast<std::uint64_t>(cos4(x + g, out + g)) << g;
  return undecided;
}

#undef TEMBRIX_AVX2_FMA

}  // namespace tembrix::pmath::detail

#endif  // TEMBRIX_X86_PATHS
