// The pair sums with eight targets in the lanes of AVX-512 registers; built
// with -mavx512f and called only on a CPU that has it (balance_pairs.cpp).
#include <immintrin.h>

#include "inspect/balance_pairs.h"

namespace tembrix::inspect::detail {

namespace {

struct Lanes {
  __m512d ax = _mm512_setzero_pd(), ay = _mm512_setzero_pd(), az = _mm512_setzero_pd(),
          phi = _mm512_setzero_pd();
};

// Source j's terms on the eight targets at (xi, yi, zi); lanes outside `keep`
// (the target j itself) are left as they are, as the scalar path skips them,
// their distance replaced by 1 so that no lane divides by zero.
template <bool Masked>
inline void add_source(const PairSources& s, std::size_t j, __m512d xi, __m512d yi, __m512d zi, __mmask8 keep,
                       Lanes& a) {
  const __m512d dx = _mm512_sub_pd(_mm512_set1_pd(s.x[j]), xi);
  const __m512d dy = _mm512_sub_pd(_mm512_set1_pd(s.y[j]), yi);
  const __m512d dz = _mm512_sub_pd(_mm512_set1_pd(s.z[j]), zi);
  __m512d d2 = _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy)), _mm512_mul_pd(dz, dz));
  if constexpr (Masked) d2 = _mm512_mask_blend_pd(keep, _mm512_set1_pd(1.0), d2);
  // The square root with every lane set (the same instruction): g++ 12 takes
  // the unmasked intrinsic's undefined source for an uninitialised value.
  const __m512d root = _mm512_maskz_sqrt_pd(static_cast<__mmask8>(0xFF), d2);
  const __m512d sc = _mm512_div_pd(_mm512_set1_pd(s.m[j]), _mm512_mul_pd(d2, root));
  if constexpr (Masked) {
    a.ax = _mm512_mask_add_pd(a.ax, keep, a.ax, _mm512_mul_pd(sc, dx));
    a.ay = _mm512_mask_add_pd(a.ay, keep, a.ay, _mm512_mul_pd(sc, dy));
    a.az = _mm512_mask_add_pd(a.az, keep, a.az, _mm512_mul_pd(sc, dz));
    a.phi = _mm512_mask_add_pd(a.phi, keep, a.phi, _mm512_mul_pd(sc, d2));
  } else {
    a.ax = _mm512_add_pd(a.ax, _mm512_mul_pd(sc, dx));
    a.ay = _mm512_add_pd(a.ay, _mm512_mul_pd(sc, dy));
    a.az = _mm512_add_pd(a.az, _mm512_mul_pd(sc, dz));
    a.phi = _mm512_add_pd(a.phi, _mm512_mul_pd(sc, d2));
  }
}

}  // namespace

void pair_sums_avx512(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out) {
  constexpr std::size_t lanes = 8;
  std::size_t t = first;
  for (; t + lanes <= last; t += lanes) {
    const __m512d xi = _mm512_loadu_pd(src.x + t);
    const __m512d yi = _mm512_loadu_pd(src.y + t);
    const __m512d zi = _mm512_loadu_pd(src.z + t);
    Lanes a;
    // Sources in index order: those before the eight targets, the targets
    // themselves (each skipping its own lane), those after.
    for (std::size_t j = 0; j < t; ++j) add_source<false>(src, j, xi, yi, zi, 0xFF, a);
    for (std::size_t l = 0; l < lanes; ++l) {
      add_source<true>(src, t + l, xi, yi, zi, static_cast<__mmask8>(~(1u << l) & 0xFFu), a);
    }
    for (std::size_t j = t + lanes; j < src.n; ++j) add_source<false>(src, j, xi, yi, zi, 0xFF, a);
    const std::size_t k = t - first;
    _mm512_storeu_pd(out.ax + k, a.ax);
    _mm512_storeu_pd(out.ay + k, a.ay);
    _mm512_storeu_pd(out.az + k, a.az);
    _mm512_storeu_pd(out.phi + k, a.phi);
  }
  const std::size_t k = t - first;
  pair_sums_scalar(src, t, last, {out.ax + k, out.ay + k, out.az + k, out.phi + k});
}

}  // namespace tembrix::inspect::detail
