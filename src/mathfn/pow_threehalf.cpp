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
//    We accept y when fl(y + fl(t * 33/32)) == y, i.e. |t| <= (32/33) of the half
//    gap to the neighbour on t's side (up to a relative 2^-52). Then x^1.5 lies
//    inside the rounding interval of y, so y is the correctly rounded x^1.5, and
//    at least (1/33) of a half gap = 1/66 ULP (0.01515, less 2^-48) away from
//    either midpoint, whichever binade that neighbour is in. The other 1/33 of
//    the arguments (3.0 %) go to the library.
// 3. The C library. glibc's pow (2.28 and later) states its worst case as
//    0.54 ULP: at most 0.509 ULP (0.511 without fused multiply-adds) from its
//    final exp, plus |y log x| times its log's relative error of 1.3 * 2^-68
//    (1.5 * 2^-68), times 2^53 ULP. For 2^-64 <= x < 2^64, |1.5 log x| < 66.6
//    and the excess over 0.5 ULP is below 0.011 + 66.6 * 1.5 * 2^-15 = 0.0141
//    ULP on either of its code paths. A value 1/66 ULP (0.01515) or more from
//    every midpoint has y's neighbours at more than 0.5 + 0.01515 ULP from it,
//    out of the library's reach: the library must return y too. The margin is
//    1.07 times that bound, and 1.36 times the largest excess seen (0.0111 ULP
//    without fused multiply-adds, 0.0092 with them: bench/'s verification
//    program measures it over 10^9 arguments under each of the library's code
//    paths). The test of this file checks the bound against MPFR on random
//    arguments and on arguments built within 10^-6 ULP of a midpoint. (The
//    margin was 69/64, 2.6 times the bound, before: 7.25 % of the arguments
//    went to the library, whose pow then took 29 % of an aligned run's time.)
//    The library's fused multiply-add path (glibc on a CPU with FMA and AVX2)
//    is tighter: its exp is within 0.5 + 1.11/N ULP plus 2^53 times its
//    polynomial's absolute error 1.555 * 2^-66, with N = 128 table entries:
//    an excess of 0.00886 ULP (the 0.509 above); its log's relative error is
//    1.3 * 2^-68. For 2^-24 <= x < 2^24, |1.5 log x| < 24.96 and the excess
//    is below 0.00886 + 24.96 * 1.3 * 2^-15 = 0.00985 ULP; for 2^-64 <= x <
//    2^64 below 0.01150. Where the library runs that path, its margins
//    (pow_threehalf_limits.h, library_fma) keep y 0.01052 and 0.01238 ULP
//    from every midpoint: 1.07 times each bound, 1.14 times the largest
//    excess seen on that path (0.00922 ULP), and only about 2.1 % of the
//    matrix's bases go to the library instead of 3.0 %. The library's path is
//    asked of the library itself (cpu_features.h), so its tunables count.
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
#include "mathfn/pow_threehalf_limits.h"
#include "mathfn/pow_threehalf_paths.h"
#include "mathfn/simd_batches.h"

namespace tembrix::pmath {

namespace {

using threehalf_limits::Limits;

bool in_range(double x, const Limits& l) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return bits - l.low < l.high - l.low;
}

// The margin that decides x (in range).
double margin_of(double x, const Limits& l) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return bits - l.core_low < l.core_high - l.core_low ? l.core_margin : l.margin;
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
  return round_threehalf(s, r, xs.hi, xs.lo, margin_of(x, limits), out);
}

#if TEMBRIX_X86_PATHS
__attribute__((target("fma"))) bool try_fma_with(double x, double* out, const Limits& limits) {
  if (!in_range(x, limits)) return false;
  const double s = std::sqrt(x);
  const double r = std::fma(-s, s, x);
  const dd::Pair xs = dd::two_prod(x, s);
  return round_threehalf(s, r, xs.hi, xs.lo, margin_of(x, limits), out);
}

#else
bool try_fma_with(double x, double* out, const Limits& limits) { return try_portable_with(x, out, limits); }
#endif

bool try_portable(double x, double* out) { return try_portable_with(x, out, threehalf_limits::library); }
bool try_fma(double x, double* out) { return try_fma_with(x, out, threehalf_limits::library); }
bool try_fma_library_fma(double x, double* out) { return try_fma_with(x, out, threehalf_limits::library_fma); }

}  // namespace threehalf_paths

namespace {

// A batch kernel of simd_batches.h.
using Batch = std::uint64_t (*)(const double* x, double* out, int n);

// The scalar path, one argument at a time: the batch of a CPU without vector
// paths.
template <const Limits& l>
std::uint64_t scalar_batch(const double* x, double* out, int n) {
  std::uint64_t undecided = 0;
  for (int k = 0; k < n; ++k) {
    const bool decided = cpu::has_fma() ? threehalf_paths::try_fma_with(x[k], out + k, l)
                                        : threehalf_paths::try_portable_with(x[k], out + k, l);
    if (!decided) undecided |= std::uint64_t{1} << k;
  }
  return undecided;
}

struct Cpu {
  bool fma = false;
  bool avx2 = false;
  bool avx512 = false;
  // The margins of the C library's code path: its fused multiply-add pow is
  // the more accurate one and lets the fast path decide more arguments.
  const Limits* library_limits = &threehalf_limits::library;
  Batch library = scalar_batch<threehalf_limits::library>;
  Batch tight = scalar_batch<threehalf_limits::tight>;
};

// A copy of the answers in this file, read on every call: the widest batch the
// CPU runs.
Cpu detect_cpu() {
  Cpu c;
  c.fma = cpu::has_fma();
  c.avx2 = cpu::has_avx2_fma();
  c.avx512 = cpu::has_avx512();
  const bool library_fma = cpu::libc_pow_has_fma();
  if (library_fma) {
    c.library_limits = &threehalf_limits::library_fma;
    c.library = scalar_batch<threehalf_limits::library_fma>;
  }
#if TEMBRIX_X86_PATHS
  if (c.avx512) {
    c.library = library_fma ? detail::avx512::pow_threehalf_fma_library_batch : detail::avx512::pow_threehalf_batch;
    c.tight = detail::avx512::pow_threehalf_tight_batch;
  } else if (c.avx2) {
    c.library = library_fma ? detail::avx2::pow_threehalf_fma_library_batch : detail::avx2::pow_threehalf_batch;
    c.tight = detail::avx2::pow_threehalf_tight_batch;
  }
#endif
  return c;
}

// Zero-initialised before the detection runs: the scalar paths without fused
// multiply-adds, still correct (the callers replace a null batch).
const Cpu machine = detect_cpu();

}  // namespace

namespace threehalf_paths {
bool fma_available() { return machine.fma; }
bool avx2_available() { return machine.avx2; }
bool avx512_available() { return machine.avx512; }
bool library_fma_in_use() { return machine.library_limits == &threehalf_limits::library_fma; }
}  // namespace threehalf_paths

bool try_pow_threehalf(double x, double* out) {
  // Zero-initialised before the detection: the wider margin.
  const Limits& l = machine.library_limits != nullptr ? *machine.library_limits : threehalf_limits::library;
  return machine.fma ? threehalf_paths::try_fma_with(x, out, l) : threehalf_paths::try_portable_with(x, out, l);
}

bool try_pow_threehalf_tight(double x, double* out) {
  return machine.fma ? threehalf_paths::try_fma_with(x, out, threehalf_limits::tight)
                     : threehalf_paths::try_portable_with(x, out, threehalf_limits::tight);
}

std::uint64_t try_pow_threehalf_tight_n(const double* x, double* out, int n) {
  return (machine.tight != nullptr ? machine.tight : scalar_batch<threehalf_limits::tight>)(x, out, n);
}

double libc_pow_threehalf(double x) {
  double y;
  if (try_pow_threehalf(x, &y)) return y;
  return std::pow(x, 1.5);
}

void libc_pow_threehalf_n(const double* x, double* out, int n) {
  // The undecided lanes of up to 64 arguments are gathered in one mask and
  // handed to the library after the fast pass: a branch per lane group that
  // needs the library would be mispredicted about as often as it is taken.
  const Batch library = machine.library != nullptr ? machine.library : scalar_batch<threehalf_limits::library>;
  for (int k = 0; k < n; k += 64) {
    const int span = std::min(64, n - k);
    for (std::uint64_t undecided = library(x + k, out + k, span); undecided != 0;
         undecided &= undecided - 1) {
      const int lane = k + std::countr_zero(undecided);
      out[lane] = std::pow(x[lane], 1.5);
    }
  }
}

}  // namespace tembrix::pmath
