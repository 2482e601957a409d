// x^1.5 = x * sqrt(x), formed as hi + lo and rounded once, with a test that
// hands every argument it cannot settle to the C library's pow.
//
// Why the result equals the C library's pow(x, 1.5), bit for bit
// ---------------------------------------------------------------
// 1. The fast value. s = sqrt(x) is correctly rounded, so |s - sqrt(x)| <= 2^-53 s
//    and the remainder r = x - s*s satisfies |r| <= 2^-52 (1 + 2^-53) s^2. That
//    remainder is exactly a double (the remainder of a correctly rounded square
//    root is representable when nothing underflows), so one fused multiply-add,
//    or Dekker's product, gives it without error. With u = r / s^2:
//        x^1.5 = s^3 (1 + u)^1.5 = x*s + r*s/2 + (3/8) s^3 u^2 + O(s^3 u^3),
//    and x*s = p + e exactly (p = fl(x*s), e its product error). We keep
//        v' = p + (e + fl(r*s)/2)
//    whose error against x^1.5 is at most
//        (3/8) 2^-104      (the dropped u^2 term)       = 0.38 * 2^-103
//      + 2^-53 * 2^-53     (rounding of r*s, |r*s/2| <= 2^-53 s^3)  = 0.50 * 2^-103
//      + 2^-53 * 2^-52     (rounding of e + r*s/2, |.| <= 2^-52 s^3) = 1.00 * 2^-103
//    i.e. below 2^-101.9 relative: far below 2^-100.
// 2. Rounding. y = fl(p + lo) and t = lo - (y - p) is its exact error (p is the
//    larger), so x^1.5 = y + t + d with |d| < 2^-101.9 |y| < 2^-48 ulp(y).
//    We accept y when fl(y + fl(t * 69/64)) == y, i.e. |t| <= (64/69) of the half
//    gap to the neighbour on t's side (up to a relative 2^-52). Then x^1.5 lies
//    inside the rounding interval of y, so y is the correctly rounded x^1.5, and
//    at least (5/69) of a half gap = 5/138 ULP (0.0362, less 2^-48) away from
//    either midpoint, whichever binade that neighbour is in.
// 3. The C library. glibc's pow (2.28 and later) states its worst case as
//    0.54 ULP: at most 0.509 ULP (0.511 without fused multiply-adds) from its
//    final exp, plus |y log x| times its log's relative error of 1.3 * 2^-68
//    (1.5 * 2^-68), times 2^53 ULP. For 2^-64 <= x < 2^64, |1.5 log x| < 66.6
//    and the excess over 0.5 ULP is below 0.011 + 66.6 * 1.5 * 2^-15 = 0.0141
//    ULP. A value 0.0362 ULP or more from every midpoint has y's neighbours at
//    more than 0.5 + 0.0362 ULP from it, out of the library's reach: the
//    library must return y too. The margin is 2.6 times that excess, and over
//    the whole range the largest excess seen is far smaller (bench/: the
//    verification program measures it, and compares 10^9 arguments under both
//    of the library's code paths).
// 4. Range. The fast path takes 2^-64 <= x < 2^64 only (the matrix's bases lie
//    well inside it): no step overflows or underflows and every product error
//    above is exact. Zero, subnormals, negative, infinite and NaN arguments and
//    the rest go to the C library, which raises the flags it raises.
// 5. Flags. Inside the range the library's pow raises inexact always (even for
//    exact powers such as 4^1.5 = 8; only 1^1.5 is exact for it) and nothing
//    else. The fast path raises inexact exactly when x^1.5 is not a double; the
//    exact powers (r == 0 and e == 0) therefore go to the library as well, so
//    the flags agree too, inexact included. No step raises underflow, overflow,
//    invalid or division by zero: the range test works on the bits.
#include "mathfn/pow_threehalf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "mathfn/cpu_features.h"
#include "mathfn/double_double.h"
#include "mathfn/pow_threehalf_paths.h"

#if TEMBRIX_X86_PATHS
#include <immintrin.h>
#endif

namespace tembrix::pmath {

namespace {

// Where the fast path may answer and how far from a midpoint: it takes
// low <= bits(x) < high (doubles that are positive and finite order like their
// bits; everything negative, infinite or NaN falls outside), and y when
// t * margin does not move it.
struct Limits {
  std::uint64_t low;
  std::uint64_t high;
  double margin;
};

constexpr std::uint64_t bits_of_power_of_two(int e) { return static_cast<std::uint64_t>(1023 + e) << 52; }

// Agreeing with the library: 2^-64 <= x < 2^64, |t| below 64/69 of a half gap
// (see above).
constexpr Limits library_limits{bits_of_power_of_two(-64), bits_of_power_of_two(64), 69.0 / 64.0};
// Without a library to agree with, the margin covers the fast value's own error
// only: |t| * (1 + 2^-40) within the half gap h leaves |t| <= h (1 - 2^-41), and
// the error d of step 1 is below 2^-101.9 |y| <= 2^-47.9 h (a gap is at least
// 2^-53 |y|), so y + t + d stays strictly inside y's rounding interval: y is the
// correctly rounded x^1.5. Undecided are only values within 2^-41 of a half gap
// of a midpoint, and the exact midpoints themselves. No library error bounds
// the range here: 2^-600 <= x < 2^600 keeps x^1.5 within [2^-900, 2^900].
constexpr Limits tight_limits{bits_of_power_of_two(-600), bits_of_power_of_two(600), 1.0 + 0x1p-40};

bool in_range(double x, const Limits& l) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return bits - l.low < l.high - l.low;
}

// The rounding step shared by both products: given x, s = sqrt(x), the exact
// remainder r = x - s*s and x*s = p + e exactly, stores the rounded x^1.5 and
// returns true when it is decided (and not exact).
inline bool round_threehalf(double s, double r, double p, double e, double margin, double* out) {
  if (r == 0.0 && e == 0.0) return false;  // an exact power: inexact must come from the library
  const double lo = e + ((r * s) * 0.5);
  const double y = p + lo;
  const double t = lo - (y - p);
  if (y + (t * margin) != y) return false;
  *out = y;
  return true;
}

// Dekker's split and exact product: the portable way to the product errors.
// 2^27 + 1 splits a double into two halves of at most 26 bits.
inline dd::Pair dekker_prod(double a, double b) {
  constexpr double split = 134217729.0;
  const double ta = split * a;
  const double ah = ta - (ta - a);
  const double al = a - ah;
  const double tb = split * b;
  const double bh = tb - (tb - b);
  const double bl = b - bh;
  const double p = a * b;
  const double e = (((ah * bh) - p) + (ah * bl) + (al * bh)) + (al * bl);
  return {p, e};
}

}  // namespace

namespace threehalf_paths {

bool try_portable_with(double x, double* out, const Limits& limits) {
  if (!in_range(x, limits)) return false;
  const double s = std::sqrt(x);
  const dd::Pair ss = dekker_prod(s, s);
  const double r = (x - ss.hi) - ss.lo;  // x - ss.hi is exact (Sterbenz), and so is r
  const dd::Pair xs = dekker_prod(x, s);
  return round_threehalf(s, r, xs.hi, xs.lo, limits.margin, out);
}

#if TEMBRIX_X86_PATHS
__attribute__((target("fma"))) bool try_fma_with(double x, double* out, const Limits& limits) {
  if (!in_range(x, limits)) return false;
  const double s = std::sqrt(x);
  const double r = std::fma(-s, s, x);
  const dd::Pair xs = dd::two_prod(x, s);
  return round_threehalf(s, r, xs.hi, xs.lo, limits.margin, out);
}

// Lanes outside the range compute on 1.0: every step is exact, so they raise
// no flag. Inlined into the batch below, which is compiled for the same
// instructions.
template <Limits l>
__attribute__((target("avx2,fma"), always_inline)) inline int lanes4_avx2(const double* x, double* out) {
  const __m256d v = _mm256_loadu_pd(x);
  const __m256i bits = _mm256_castpd_si256(v);
  const __m256i low = _mm256_set1_epi64x(static_cast<long long>(l.low) - 1);
  const __m256i high = _mm256_set1_epi64x(static_cast<long long>(l.high));
  // Signed compares: a negative double has a negative pattern, below low.
  const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi64(bits, low), _mm256_cmpgt_epi64(high, bits));
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d xv = _mm256_blendv_pd(one, v, _mm256_castsi256_pd(in));
  const __m256d s = _mm256_sqrt_pd(xv);
  const __m256d r = _mm256_fnmadd_pd(s, s, xv);
  const __m256d p = _mm256_mul_pd(xv, s);
  const __m256d e = _mm256_fmsub_pd(xv, s, p);
  const __m256d lo = _mm256_add_pd(e, _mm256_mul_pd(_mm256_mul_pd(r, s), _mm256_set1_pd(0.5)));
  const __m256d y = _mm256_add_pd(p, lo);
  const __m256d t = _mm256_sub_pd(lo, _mm256_sub_pd(y, p));
  const __m256d z = _mm256_add_pd(y, _mm256_mul_pd(t, _mm256_set1_pd(l.margin)));
  const __m256d zero = _mm256_setzero_pd();
  const __m256d exact = _mm256_and_pd(_mm256_cmp_pd(r, zero, _CMP_EQ_OQ), _mm256_cmp_pd(e, zero, _CMP_EQ_OQ));
  const __m256d ok = _mm256_andnot_pd(exact, _mm256_and_pd(_mm256_cmp_pd(z, y, _CMP_EQ_OQ), _mm256_castsi256_pd(in)));
  _mm256_storeu_pd(out, y);
  return ~_mm256_movemask_pd(ok) & 0xf;
}

__attribute__((target("avx2,fma"))) int try4_avx2(const double* x, double* out) {
  return lanes4_avx2<library_limits>(x, out);
}

template <Limits l>
__attribute__((target("avx2,fma"))) std::uint64_t batch_avx2(const double* x, double* out, int n) {
  std::uint64_t undecided = 0;
  for (int g = 0; g < n; g += 4) undecided |= static_cast<std::uint64_t>(lanes4_avx2<l>(x + g, out + g)) << g;
  return undecided;
}

std::uint64_t try_batch_avx2(const double* x, double* out, int n) { return batch_avx2<library_limits>(x, out, n); }
std::uint64_t try_batch_tight_avx2(const double* x, double* out, int n) { return batch_avx2<tight_limits>(x, out, n); }

#else
bool try_fma_with(double x, double* out, const Limits& limits) { return try_portable_with(x, out, limits); }
int try4_avx2(const double*, double*) { return 0xf; }
std::uint64_t try_batch_avx2(const double*, double*, int n) { return n == 64 ? ~0ull : (1ull << n) - 1; }
std::uint64_t try_batch_tight_avx2(const double*, double*, int n) { return n == 64 ? ~0ull : (1ull << n) - 1; }
#endif

bool try_portable(double x, double* out) { return try_portable_with(x, out, library_limits); }
bool try_fma(double x, double* out) { return try_fma_with(x, out, library_limits); }

}  // namespace threehalf_paths

namespace {

struct Cpu {
  bool fma = false;
  bool avx2 = false;
};

// A copy of the answers in this file, read on every call.
Cpu detect_cpu() { return {cpu::has_fma(), cpu::has_avx2_fma()}; }

// Zero-initialised before the detection runs: the portable path, still correct.
const Cpu machine = detect_cpu();

}  // namespace

namespace threehalf_paths {
bool fma_available() { return machine.fma; }
bool avx2_available() { return machine.avx2; }
}  // namespace threehalf_paths

bool try_pow_threehalf(double x, double* out) {
  return machine.fma ? threehalf_paths::try_fma(x, out) : threehalf_paths::try_portable(x, out);
}

bool try_pow_threehalf_tight(double x, double* out) {
  return machine.fma ? threehalf_paths::try_fma_with(x, out, tight_limits)
                 : threehalf_paths::try_portable_with(x, out, tight_limits);
}

std::uint64_t try_pow_threehalf_tight_n(const double* x, double* out, int n) {
  std::uint64_t undecided = 0;
  int k = 0;
  if (machine.avx2) {
    k = n & ~3;
    undecided = threehalf_paths::try_batch_tight_avx2(x, out, k);
  }
  for (; k < n; ++k) {
    if (!try_pow_threehalf_tight(x[k], out + k)) undecided |= std::uint64_t{1} << k;
  }
  return undecided;
}

double libc_pow_threehalf(double x) {
  double y;
  if (try_pow_threehalf(x, &y)) return y;
  return std::pow(x, 1.5);
}

void libc_pow_threehalf_n(const double* x, double* out, int n) {
  int k = 0;
#if TEMBRIX_X86_PATHS
  if (machine.avx2) {
    // The undecided lanes of up to 64 arguments are gathered in one mask and
    // handed to the library after the fast pass: a branch per lane group that
    // needs the library (a quarter of them) would be mispredicted as often.
    while (k + 4 <= n) {
      const int span = std::min(64, (n - k) & ~3);
      std::uint64_t undecided = threehalf_paths::try_batch_avx2(x + k, out + k, span);
      for (; undecided != 0; undecided &= undecided - 1) {
        const int lane = k + std::countr_zero(undecided);
        out[lane] = std::pow(x[lane], 1.5);
      }
      k += span;
    }
  }
#endif
  for (; k < n; ++k) out[k] = libc_pow_threehalf(x[k]);
}

}  // namespace tembrix::pmath
