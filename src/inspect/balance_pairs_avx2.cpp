// The pair sums with four targets in the lanes of AVX2 registers; built with
// -mavx2 and called only on a CPU that has it (balance_pairs.cpp).
#include <immintrin.h>

#include "inspect/balance_pairs.h"

namespace tembrix::inspect::detail {

namespace {

struct Lanes {
  __m256d ax = _mm256_setzero_pd(), ay = _mm256_setzero_pd(), az = _mm256_setzero_pd(),
          phi = _mm256_setzero_pd();
};

// Source j's terms on the four targets at (xi, yi, zi); lanes whose sign bit
// is clear in `keep` (the target j itself) are left as they are, as the
// scalar path skips them, their distance replaced by 1 so that no lane
// divides by zero.
template <bool Masked>
inline void add_source(const PairSources& s, std::size_t j, __m256d xi, __m256d yi, __m256d zi, __m256d keep,
                       Lanes& a) {
  const __m256d dx = _mm256_sub_pd(_mm256_set1_pd(s.x[j]), xi);
  const __m256d dy = _mm256_sub_pd(_mm256_set1_pd(s.y[j]), yi);
  const __m256d dz = _mm256_sub_pd(_mm256_set1_pd(s.z[j]), zi);
  __m256d d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
  if constexpr (Masked) d2 = _mm256_blendv_pd(_mm256_set1_pd(1.0), d2, keep);
  const __m256d sc = _mm256_div_pd(_mm256_set1_pd(s.m[j]), _mm256_mul_pd(d2, _mm256_sqrt_pd(d2)));
  const __m256d tx = _mm256_add_pd(a.ax, _mm256_mul_pd(sc, dx));
  const __m256d ty = _mm256_add_pd(a.ay, _mm256_mul_pd(sc, dy));
  const __m256d tz = _mm256_add_pd(a.az, _mm256_mul_pd(sc, dz));
  const __m256d tp = _mm256_add_pd(a.phi, _mm256_mul_pd(sc, d2));
  if constexpr (Masked) {
    a.ax = _mm256_blendv_pd(a.ax, tx, keep);
    a.ay = _mm256_blendv_pd(a.ay, ty, keep);
    a.az = _mm256_blendv_pd(a.az, tz, keep);
    a.phi = _mm256_blendv_pd(a.phi, tp, keep);
  } else {
    a.ax = tx;
    a.ay = ty;
    a.az = tz;
    a.phi = tp;
  }
}

}  // namespace

void pair_sums_avx2(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out) {
  constexpr std::size_t lanes = 4;
  const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  std::size_t t = first;
  for (; t + lanes <= last; t += lanes) {
    const __m256d xi = _mm256_loadu_pd(src.x + t);
    const __m256d yi = _mm256_loadu_pd(src.y + t);
    const __m256d zi = _mm256_loadu_pd(src.z + t);
    Lanes a;
    // Sources in index order: those before the four targets, the targets
    // themselves (each skipping its own lane), those after.
    for (std::size_t j = 0; j < t; ++j) add_source<false>(src, j, xi, yi, zi, all, a);
    for (std::size_t l = 0; l < lanes; ++l) {
      long long bits[lanes] = {-1, -1, -1, -1};
      bits[l] = 0;
      const __m256d keep = _mm256_castsi256_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits)));
      add_source<true>(src, t + l, xi, yi, zi, keep, a);
    }
    for (std::size_t j = t + lanes; j < src.n; ++j) add_source<false>(src, j, xi, yi, zi, all, a);
    const std::size_t k = t - first;
    _mm256_storeu_pd(out.ax + k, a.ax);
    _mm256_storeu_pd(out.ay + k, a.ay);
    _mm256_storeu_pd(out.az + k, a.az);
    _mm256_storeu_pd(out.phi + k, a.phi);
  }
  const std::size_t k = t - first;
  pair_sums_scalar(src, t, last, {out.ax + k, out.ay + k, out.az + k, out.phi + k});
}

}  // namespace tembrix::inspect::detail
