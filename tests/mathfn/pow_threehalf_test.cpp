// The fast power 1.5 against the C library's pow(x, 1.5): the same bits and
// the same IEEE flags on every path (Dekker's products, fused multiply-adds,
// four lanes), and the fast path declining exactly where it must.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "float_outcome.h"
#include "mathfn/pow_threehalf.h"
#include "mathfn/pow_threehalf_paths.h"
#include "mathfn/program_math.h"

namespace {

using namespace tembrix::pmath;

using Outcome = tembrix::test::FloatOutcome;
using tembrix::test::outcome_of;

Outcome library(double x) {
  return outcome_of([x] { return std::pow(x, 1.5); });
}

// libc_pow_threehalf on one argument through every path this CPU has: the
// scalar entry, the portable kernel, the FMA kernel, the four-lane kernel (x in
// each lane, the other lanes 1.0), and the program's pow_threehalf.
void expect_library_bits(double x) {
  const Outcome want = library(x);
  auto check = [&](const char* path, Outcome got) {
    EXPECT_EQ(got.bits, want.bits) << path << " x=" << std::hexfloat << x;
    EXPECT_EQ(got.flags, want.flags) << path << " x=" << std::hexfloat << x;
  };
  check("libc_pow_threehalf", outcome_of([x] { return libc_pow_threehalf(x); }));
#ifndef TEMBRIX_PORTABLE_MATH  // there the program's power is the correctly rounded one, not the library's
  check("pmath::pow_threehalf", outcome_of([x] { return tembrix::pmath::pow_threehalf(x); }));
#endif
  auto via = [x](bool (*kernel)(double, double*)) {
    return outcome_of([x, kernel] {
      double y;
      return kernel(x, &y) ? y : std::pow(x, 1.5);
    });
  };
  check("portable", via(threehalf_paths::try_portable));
  if (threehalf_paths::fma_available()) {
    // The margins of the library's path this process runs.
    check("fma", via(threehalf_paths::library_fma_in_use() ? threehalf_paths::try_fma_library_fma : threehalf_paths::try_fma));
  }
  for (int lane = 0; lane < 4; ++lane) {
    double in[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
    double out[5];
    in[lane] = x;
    check("pow_n", outcome_of([&] {
      libc_pow_threehalf_n(in, out, 5);
      return out[lane];
    }));
  }
}

bool decides(double x) {
  double y = 0.0;
  const bool fast = try_pow_threehalf(x, &y);
  double z = 0.0;
  EXPECT_EQ(threehalf_paths::try_portable(x, &z), fast) << std::hexfloat << x;
  if (fast) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(z));
  }
  return fast;
}

struct Case {
  double x;
  bool fast;  // the fast path decides it
  const char* why;
};

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

TEST(PowThreehalf, HardCasesMatchTheLibraryAndDeclineWhereTheyMust) {
  const Case cases[] = {
      {2.0, true, "an irrational power"},
      {0.0625 * 3.0, true, "a small ordinary argument"},
      {1.0, false, "exact: the library raises no inexact for 1"},
      {4.0, false, "exact 8: the library still raises inexact"},
      {0.25, false, "exact 1/8"},
      {9.0, false, "exact 27"},
      {43291044225.0, false, "208065^2: x^1.5 = 208065^3 is a midpoint"},
      {68718952449.0, false, "262143^2: x^1.5 is a midpoint"},
      {0x1.ac3f1374ea95ep+0, false, "3e-7 ULP from a midpoint (found by search)"},
      {0x1.8df1b1e6c52f0p+0, false, "2e-6 ULP from a midpoint"},
      {0x1.fe9019cfdfe3dp+0, false, "3e-6 ULP from a midpoint"},
      {0x1.f5d3557abce6dp+0, false, "1.4e-5 ULP from a midpoint"},
      {0x1p-64, false, "lowest bound, exact power"},
      {0x1.0000000000002p-64, true, "just inside the lower bound"},
      {0x1.fffffffffffffp-65, false, "just below the lower bound"},
      {0x1.ffffffffffffep+63, true, "just inside the upper bound"},
      {0x1p+64, false, "the upper bound itself"},
      {0x1.0000000000002p+64, false, "just above the upper bound"},
      {0x1.0000000000002p-600, false, "far below the range"},
      {0x1p+682, false, "x^1.5 = 2^1023"},
      {0x1.0000000000001p+683, false, "overflows"},
      {std::numeric_limits<double>::max(), false, "overflows"},
      {0x1p-1022, false, "smallest normal: underflows"},
      {0x1p-700, false, "x^1.5 subnormal"},
      {0x1p-1074, false, "smallest subnormal"},
      {0x0.8p-1022, false, "a subnormal"},
      {0.0, false, "zero"},
      {-0.0, false, "negative zero"},
      {-2.0, false, "negative: invalid"},
      {-0x1p-1074, false, "negative subnormal"},
      {inf, false, "infinity"},
      {-inf, false, "minus infinity"},
      {nan_, false, "NaN"},
      {-nan_, false, "negative NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(decides(c.x), c.fast) << std::hexfloat << c.x;
    expect_library_bits(c.x);
  }
}

// Random arguments: bit patterns over the fast range and beyond, and the bases
// the matrix forms (radius ratios up to 1000 both ways, any angle). Every path,
// bits and flags; the fast path must decide most of them.
TEST(PowThreehalf, RandomArgumentsMatchTheLibraryOnEveryPath) {
  std::mt19937_64 rng(20261211);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  constexpr std::size_t count = std::size_t{1} << 20;
  std::vector<double> xs(count);
  for (std::size_t k = 0; k < count; ++k) {
    switch (k % 4) {
      case 0: {  // any positive normal in [2^-700, 2^700)
        const std::uint64_t e = 1023 - 700 + rng() % 1400;
        xs[k] = std::bit_cast<double>((e << 52) | (rng() >> 12));
        break;
      }
      case 1: xs[k] = std::bit_cast<double>(rng()); break;  // anything, NaN included
      default: {
        const double rho = std::exp((unit(rng) * 2.0 - 1.0) * std::log(1000.0));
        const double c = std::cos(unit(rng) * 6.283185307179586) * rho;
        xs[k] = ((rho * rho) + 1.0) - (c * 2.0);
      }
    }
  }
  std::vector<double> fast(count);
  libc_pow_threehalf_n(xs.data(), fast.data(), static_cast<int>(count));
  int decided = 0;
  int in_range = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const double x = xs[k];
    const Outcome want = library(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fast[k]), want.bits) << "pow_n x=" << std::hexfloat << x;
    const Outcome got = outcome_of([x] { return libc_pow_threehalf(x); });
    ASSERT_EQ(got.bits, want.bits) << std::hexfloat << x;
    ASSERT_EQ(got.flags, want.flags) << std::hexfloat << x;
    double y;
    if (x >= 0x1p-64 && x < 0x1p64) ++in_range;
    if (try_pow_threehalf(x, &y)) ++decided;
    double z;
    if (threehalf_paths::try_portable(x, &z)) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(z), want.bits) << "portable x=" << std::hexfloat << x;
    }
  }
  // About 1/33 of the in-range arguments lie within 1/66 ULP of a midpoint; on
  // the margins of the library's FMA path 2.1 % (the core) to 2.5 %.
  const bool fma_margins = threehalf_paths::library_fma_in_use();
  EXPECT_GT(decided, in_range * (fma_margins ? 0.972 : 0.965));
  EXPECT_LT(decided, in_range * (fma_margins ? 0.982 : 0.975));
}

// The batch entry crosses its lanes (four or eight) and its spans of 64: every
// length 0..17 and the lengths around 24, 32, 64 and 128, with undecided arguments
// (library-only) put in every position, and nothing written past n.
TEST(PowThreehalf, BatchesOfEveryLengthMatchOneAtATime) {
  const double odd[] = {4.0, -1.0, 0.0, nan_, 0x1p-1074, 43291044225.0, inf};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> base(1e-5, 4e6);
  std::vector<int> lengths;
  for (int n = 0; n <= 17; ++n) lengths.push_back(n);
  for (int n : {23, 24, 25, 31, 32, 33, 60, 63, 64, 65, 67, 68, 69, 72, 73, 127, 128, 129, 131, 132}) lengths.push_back(n);
  for (int n : lengths) {
    for (int at = 0; at < n; ++at) {
      std::vector<double> x(static_cast<std::size_t>(n) + 1);
      for (double& v : x) v = base(rng);
      x[static_cast<std::size_t>(at)] = odd[(n + at) % 7];
      std::vector<double> out(static_cast<std::size_t>(n) + 1, -7.0);
      const Outcome batch = outcome_of([&] {
        libc_pow_threehalf_n(x.data(), out.data(), n);
        return 0.0;
      });
      int want_flags = 0;
      for (int k = 0; k < n; ++k) {
        const Outcome one = library(x[static_cast<std::size_t>(k)]);
        want_flags |= one.flags;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[static_cast<std::size_t>(k)]), one.bits) << n << " " << k;
      }
      EXPECT_EQ(batch.flags, want_flags) << "n=" << n << " odd at " << at;
      EXPECT_EQ(out[static_cast<std::size_t>(n)], -7.0) << "written past n=" << n;
    }
  }
}

// x = a^2 with x^1.5 = a^3 exactly and a^3 = (midpoint + d) for a given odd
// d, in units of 2^-25 ULP: a^3 has 78 bits and its low 25 (below the 53 a
// double keeps) are 2^24 + d. Odd numbers have one cube root modulo 2^25, so a
// = r + j 2^25 for r that root; returns 0 when no such a gives 78 bits.
double midpoint_argument(std::int64_t d) {
  constexpr int k = 25;
  constexpr std::uint64_t mod = std::uint64_t{1} << k;
  const std::uint64_t c = ((std::uint64_t{1} << (k - 1)) + static_cast<std::uint64_t>(d)) & (mod - 1);
  // The cube root of c modulo 2^k by Newton's steps on r^3 = c, each doubling
  // the correct low bits (r = c is right modulo 8 for odd c).
  std::uint64_t r = c;
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t r2 = (r * r) & (mod - 1);
    // r <- r - (r^3 - c) / (3 r^2), the division by the inverse of 3 r^2 mod 2^k.
    std::uint64_t inv = 1;
    const std::uint64_t t = (3 * r2) & (mod - 1);
    for (int j = 0; j < 6; ++j) inv = (inv * (2 - t * inv)) & (mod - 1);
    r = (r - (((r2 * r - c) & (mod - 1)) * inv)) & (mod - 1);
  }
  for (std::uint64_t a = r; a < (std::uint64_t{1} << 27); a += mod) {
    const unsigned __int128 cube = static_cast<unsigned __int128>(a) * a * a;
    if (cube >> 77 == 1) return static_cast<double>(a * a);
  }
  return 0.0;
}

// Three arguments a^2 whose x^1.5 lies the given distance (in ULP, signed)
// from a midpoint: several odd d near it, about half of which give a 78-bit cube.
std::vector<double> near_midpoint(double ulp_from_midpoint) {
  constexpr double unit = 0x1p-25;  // a step of d, in ULP
  std::vector<double> found;
  for (std::int64_t d = static_cast<std::int64_t>(ulp_from_midpoint / unit) | 1; found.size() < 3; d += 2) {
    const double a2 = midpoint_argument(d);
    if (a2 != 0.0) found.push_back(a2);
  }
  return found;
}

// |library(x) - x^1.5| in ULP of the library's result, by MPFR with 200 bits.
double library_error_in_ulp(double x) {
  const double got = std::pow(x, 1.5);
  mpfr_t mx, exact;
  mpfr_inits2(200, mx, exact, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(mx, x, MPFR_RNDN);
  mpfr_sqrt(exact, mx, MPFR_RNDN);
  mpfr_mul(exact, exact, mx, MPFR_RNDN);
  // The gap on the exact value's side of the result.
  const bool above = mpfr_cmp_d(exact, got) > 0;
  const double gap = above ? std::nextafter(got, inf) - got : got - std::nextafter(got, 0.0);
  mpfr_sub_d(exact, exact, got, MPFR_RNDN);
  mpfr_abs(exact, exact, MPFR_RNDN);
  mpfr_div_d(exact, exact, gap, MPFR_RNDN);
  const double err = mpfr_get_d(exact, MPFR_RNDU);
  mpfr_clears(mx, exact, static_cast<mpfr_ptr>(nullptr));
  return err;
}

// The plain path's margin, both sides. The fast path accepts y only 1/66 ULP (0.01515) or
// more from every midpoint: arguments whose x^1.5 lies exactly 0.0150 ULP from
// one are declined and 0.0153 ULP accepted, in every binade of the range. The
// library's error, which that margin must exceed, stays within its stated
// 0.5 + 0.0141 ULP against MPFR: on arguments within 10^-6 ULP of a midpoint,
// at the margin, and at random (bases of the matrix, and the whole range).
TEST(PowThreehalf, TheMarginCoversTheLibrarysStatedError) {
  struct Side {
    double ulp_from_midpoint;
    bool fast;
  };
  const Side sides[] = {{1e-7, false}, {-1e-7, false}, {1e-6, false}, {0.0150, false}, {-0.0150, false},
                        {0.0153, true}, {-0.0153, true}, {0.1, true}, {-0.3, true}};
  std::vector<double> xs;
  for (const Side& side : sides) {
    for (const double a2 : near_midpoint(side.ulp_from_midpoint)) {
      for (int e = -57; e <= 6; e += 7) {
        const double x = std::ldexp(a2, 2 * e);  // x^1.5 scales by 2^(3e): the same place between doubles
        double y;
        // The margins of the library's plain path, whichever path runs.
        const bool fast = threehalf_paths::fma_available() ? threehalf_paths::try_fma(x, &y)
                                                           : threehalf_paths::try_portable(x, &y);
        EXPECT_EQ(fast, side.fast) << std::hexfloat << x << " " << side.ulp_from_midpoint;
        expect_library_bits(x);
        xs.push_back(x);
      }
    }
  }
  std::mt19937_64 rng(1066);
  std::uniform_real_distribution<double> unit_interval(0.0, 1.0);
  for (int k = 0; k < 100000; ++k) {
    if (k % 2 == 0) {
      const double rho = std::exp((unit_interval(rng) * 2.0 - 1.0) * std::log(1000.0));
      const double c = std::cos(unit_interval(rng) * 6.283185307179586) * rho;
      xs.push_back(((rho * rho) + 1.0) - (c * 2.0));
    } else {
      xs.push_back(std::ldexp(1.0 + unit_interval(rng), static_cast<int>(rng() % 128) - 64));
    }
  }
  double largest = 0.0;
  for (double x : xs) largest = std::max(largest, library_error_in_ulp(x));
  EXPECT_LE(largest, 0.5 + 0.0141);
  // The near-midpoint arguments reach beyond half an ULP whenever the library
  // rounds one of them the wrong way; either way the largest is near 0.5.
  EXPECT_GT(largest, 0.4999);
}

// The margins of the library's fused multiply-add path, both sides of each:
// in the core 2^-24 <= x < 2^24 y is accepted from 0.01052 ULP of a midpoint
// (0.0103 declined, 0.0108 accepted), outside it from 0.01238 ULP (0.0122
// declined, 0.0126 accepted), with the core's edges on either side. Where this
// process's library runs that path (ctest runs this test a second time
// without the pinned tunables), the library's bits and flags on all of them,
// and its error against MPFR within the stated bound of the place: 0.00985
// ULP beyond half an ULP in the core, 0.01150 outside.
TEST(PowThreehalf, TheFmaLibraryMarginsCoverThatPathsStatedError) {
  if (!threehalf_paths::fma_available()) GTEST_SKIP() << "this CPU has no fused multiply-add path";
  struct Side {
    double ulp_from_midpoint;
    bool core_fast, outer_fast;
  };
  const Side sides[] = {{1e-6, false, false},   {-1e-6, false, false},  {0.0103, false, false},
                        {-0.0103, false, false}, {0.0108, true, false},  {-0.0108, true, false},
                        {0.0122, true, false},   {-0.0122, true, false}, {0.0126, true, true},
                        {-0.0126, true, true},   {0.2, true, true}};
  // a^2 lies in [2^51.33, 2^52): x = a^2 2^(2e) in the core for e = -37..-14,
  // just below it for e = -38 and just above it for e = -13.
  struct Place {
    int e;
    bool core;
  };
  const Place places[] = {{-57, false}, {-38, false}, {-37, true}, {-26, true}, {-14, true}, {-13, false}, {6, false}};
  const bool library_fma = threehalf_paths::library_fma_in_use();
  double largest_core = 0.0, largest_outer = 0.0;
  for (const Side& side : sides) {
    for (const double a2 : near_midpoint(side.ulp_from_midpoint)) {
      for (const Place& place : places) {
        const double x = std::ldexp(a2, 2 * place.e);
        ASSERT_EQ(0x1p-24 <= x && x < 0x1p24, place.core) << std::hexfloat << x;
        double y;
        EXPECT_EQ(threehalf_paths::try_fma_library_fma(x, &y), place.core ? side.core_fast : side.outer_fast)
            << std::hexfloat << x << " " << side.ulp_from_midpoint;
        if (!library_fma) continue;
        expect_library_bits(x);
        double& largest = place.core ? largest_core : largest_outer;
        largest = std::max(largest, library_error_in_ulp(x));
      }
    }
  }
  if (!library_fma) return;
  EXPECT_LE(largest_core, 0.5 + 0.00985);
  EXPECT_LE(largest_outer, 0.5 + 0.01150);
  EXPECT_GT(std::min(largest_core, largest_outer), 0.4999);
}

#ifndef TEMBRIX_PORTABLE_MATH
// The default build's powers are the library's pow with their exponents, bits
// and flags: pow_third with the double nearest 1/3, pow_threehalf_n with 1.5.
TEST(PowThreehalf, TheProgramsPowersAreTheLibrarysWithTheirExponents) {
  const double x[] = {2.0, 0.5, 3.0, 1e10, 7.0, 1001.0, -8.0, 0.0, inf, nan_, 0x1p-1074, 1.7e308};
  for (double v : x) {
    const Outcome want = outcome_of([v] { return std::pow(v, 0x1.5555555555555p-2); });
    const Outcome got = outcome_of([v] { return tembrix::pmath::pow_third(v); });
    EXPECT_EQ(got.bits, want.bits) << std::hexfloat << v;
    EXPECT_EQ(got.flags, want.flags) << std::hexfloat << v;
  }
  double out[std::size(x)];
  tembrix::pmath::pow_threehalf_n(x, out, static_cast<int>(std::size(x)));
  for (std::size_t k = 0; k < std::size(x); ++k) EXPECT_EQ(std::bit_cast<std::uint64_t>(out[k]), library(x[k]).bits) << k;
}
#endif

}  // namespace
