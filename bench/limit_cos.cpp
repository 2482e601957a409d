// The limit of a run with distinct offsets: the terms of bench/limit with one
// cosine each, eight at a time from glibc's vector library (_ZGVeN8v_cos, not
// correctly rounded: a yardstick only), square root and division still exact.
//   build-bench/bench/limit_cos [ncirc]    (default 1000: 1000^3 terms)
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "limit_terms.h"

// glibc's eight-lane cosine for AVX-512 (libmvec).
extern "C" __m512d _ZGVeN8v_cos(__m512d);

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
  const double step = 2.0 * std::numbers::pi / n;
  tembrix::bench::run_terms("limit_cos", n, [&](int i, int k) {
    const double rho = static_cast<double>(k) / i;
    const double own = 1e-4 * i;  // every circle its own offset
    const __m512d rv = _mm512_set1_pd(rho);
    const __m512d bias = _mm512_set1_pd((rho * rho) + 1.0);
    // Eight terms at a time into a buffer of 64, then their sum one term at a
    // time in order, as a run adds them.
    alignas(64) double term[64];
    double s = 0.0;
    const int from = k == i ? 2 : 1;  // body j at angle (j - 1) 2 pi / n; no term at zero distance
    for (int j0 = from; j0 <= n; j0 += 64) {
      const int m = std::min(64, n - j0 + 1);
      int j = 0;
      for (; j + 8 <= m; j += 8) {
        const __m512d jv = _mm512_add_pd(_mm512_set1_pd(j0 + j - 1), _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7));
        const __m512d angle = _mm512_sub_pd(
            _mm512_add_pd(_mm512_mul_pd(jv, _mm512_set1_pd(step)), _mm512_set1_pd(1e-4 * k)), _mm512_set1_pd(own));
        const __m512d c = _mm512_mul_pd(_ZGVeN8v_cos(angle), rv);
        const __m512d b = _mm512_sub_pd(bias, _mm512_add_pd(c, c));
        // The masked square root: the plain one starts from an undefined
        // register that g++ 12 reports as maybe uninitialised.
        _mm512_store_pd(term + j, _mm512_div_pd(_mm512_sub_pd(_mm512_set1_pd(1.0), c),
                                                _mm512_mul_pd(b, _mm512_mask_sqrt_pd(b, 0xff, b))));
      }
      for (; j < m; ++j) {
        const double c = std::cos((((j0 + j - 1) * step) + 1e-4 * k) - own) * rho;
        const double b = ((rho * rho) + 1.0) - (c * 2.0);
        term[j] = (1.0 - c) / (b * std::sqrt(b));
      }
      for (j = 0; j < m; ++j) s = term[j] + s;
    }
    return s;
  });
}
