// The correctly rounded powers against an independent exact model (GNU MPFR at
// 200 bits, then rounded once to a double), and their IEEE flags against the
// C library's pow, which defines the flags the program's faults rely on.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "float_outcome.h"
#include "mathfn/cr_pow.h"
#include "mathfn/cr_pow_third_constants.h"
#include "mathfn/cr_pow_third_fast.h"

namespace {

using tembrix::pmath::cr_pow;
using tembrix::pmath::cr_pow_third;
using tembrix::pmath::cr_pow_threehalf;

constexpr double nearest_third = 0x1.5555555555555p-2;  // the double nearest 1/3

// x^y for x > 0 rounded to nearest: 200 bits first, one rounding to a double
// after (no exact power of these exponents lies within 2^-150 of a midpoint
// without being the midpoint itself, which both roundings then tie to even).
double exact_model(double x, double y) {
  mpfr_t mx, my, r;
  mpfr_inits2(200, mx, my, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(mx, x, MPFR_RNDN);
  mpfr_set_d(my, y, MPFR_RNDN);
  mpfr_pow(r, mx, my, MPFR_RNDN);
  const double out = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clears(mx, my, r, static_cast<mpfr_ptr>(nullptr));
  return out;
}

using Outcome = tembrix::test::FloatOutcome;
using tembrix::test::outcome_of;

Outcome libc(double x, double y) {
  return outcome_of([&] { return std::pow(x, y); });
}

// The value of the model (x > 0) or, for the special bases, the C library's;
// the flags of the C library.
void expect_like_pow(double x, double y, Outcome got) {
  const Outcome ref = libc(x, y);
  const double want = (x > 0.0 && std::isfinite(x)) ? exact_model(x, y) : std::bit_cast<double>(ref.bits);
  EXPECT_EQ(got.bits, std::bit_cast<std::uint64_t>(want)) << std::hexfloat << x << " ^ " << y << " gave "
                                                          << std::bit_cast<double>(got.bits) << ", exact " << want;
  EXPECT_EQ(got.flags, ref.flags) << std::hexfloat << x << " ^ " << y;
}

void check_third(double x) { expect_like_pow(x, nearest_third, outcome_of([&] { return cr_pow_third(x); })); }
void check_threehalf(double x) { expect_like_pow(x, 1.5, outcome_of([&] { return cr_pow_threehalf(x); })); }

const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
const double inf = HUGE_VAL;
const double largest = std::numeric_limits<double>::max();

// Every base the C library treats specially, the ends of the range, the edges
// of underflow and overflow of x^1.5 (2^-682.67 and 2^682.67), and 1.
const std::vector<double> special_bases = {
    0.0,     -0.0,   inf,    -inf,        quiet_nan,          -quiet_nan,          -1.0,       -4.0,
    -0x1p-1074, -largest, 1.0,   0x1p-1074,    0x1p-1073,     0x1p-1022,      0x1.fffffffffffffp-1023,
    largest,    0x1p-700, 0x1p-682, 0x1.428a2f98d728bp-682, 0x1.428a2f98d728ap-682, 0x1.965fea53d6e3cp-682,
    0x1p683, 0x1.428a2f98d728ap+682, 0x1.428a2f98d728bp+682, 0x1.965fea53d6e3cp+682, 0x1p682,
    4.0,     9.0,    8.0,     0x1p-690,     0x1.8p-690,    2.0,            0.5,        3.0};

TEST(CrPow, SpecialAndEdgeBasesMatchTheCLibrarysAnswersAndFlags) {
  for (double x : special_bases) {
    check_third(x);
    check_threehalf(x);
  }
  // A signalling NaN is quieted and raises invalid.
  const double snan = std::numeric_limits<double>::signaling_NaN();
  check_third(snan);
  check_threehalf(snan);
}

TEST(CrPow, NegativeBasesAreInvalidWithTheMachinesNaN) {
  // The default NaN of x86 (sign set, quiet), as 0/0 gives it, and invalid alone.
  for (double x : {-1.0, -0x1p-1074, -3.5e300}) {
    const Outcome third = outcome_of([&] { return cr_pow_third(x); });
    const Outcome threehalf = outcome_of([&] { return cr_pow_threehalf(x); });
    for (const Outcome o : {third, threehalf}) {
      EXPECT_EQ(o.bits, 0xfff8000000000000u);
      EXPECT_EQ(o.flags, FE_INVALID);
    }
  }
}

// x = k^3 * 2^(3n): x^third is near k * 2^n but not on it, since third < 1/3
// by 1/(3 * 2^54); the shift is a few units in the last place for large x,
// so these land on or near midpoints. x = k^2 * 4^n: x^1.5 = k^3 * 8^n
// exactly, a midpoint whenever k^3 needs 54 bits.
TEST(CrPow, ExactPowersAndTheirNeighbours) {
  for (std::uint64_t k = 1; k < 3000; ++k) {
    const double k3 = static_cast<double>(k * k * k);  // exact up to 2^53
    for (int n : {-300, -10, 0, 7, 200}) {
      const double x = std::ldexp(k3, 3 * n);
      check_third(x);
      check_third(std::nextafter(x, 0.0));
      check_third(std::nextafter(x, inf));
    }
  }
  // k up to 2^18: k^2 < 2^36 exact, k^3 up to 54 bits (exact midpoints above 2^53).
  std::mt19937_64 rng(11);
  for (int i = 0; i < 10000; ++i) {
    const std::uint64_t k = (1u << 17) + rng() % (1u << 17);
    const double x = static_cast<double>(k * k);
    for (int n : {-200, 0, 100}) {
      const double xn = std::ldexp(x, 2 * n);
      check_threehalf(xn);
      check_threehalf(std::nextafter(xn, 0.0));
      check_threehalf(std::nextafter(xn, inf));
    }
  }
  // Large k^3 up to 2^53 for third: the shift reaches several units.
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t k = (1u << 17) + rng() % ((1u << 17) + 71755u);  // k^3 < 2^53
    check_third(std::ldexp(static_cast<double>(k * k * k), 3 * static_cast<int>(rng() % 200) - 300));
  }
}

// Random bases over every binade, subnormals included, and dense around the
// underflow and overflow edges of x^1.5.
TEST(CrPow, RandomBasesAgreeWithTheExactModel) {
  std::mt19937_64 rng(2026);
  auto any_positive = [&] {
    const std::uint64_t bits = rng() % 0x7ff0000000000000u;  // every finite positive double
    return std::bit_cast<double>(bits == 0 ? 1u : bits);
  };
  for (int i = 0; i < 150000; ++i) {
    const double x = any_positive();
    check_third(x);
    check_threehalf(x);
  }
  for (double edge : {0x1.428a2f98d728bp-682, 0x1.428a2f98d728bp+682}) {
    for (int i = 0; i < 20000; ++i) {
      const double x = edge * (1.0 + (static_cast<double>(rng() % 2000001) - 1000000.0) * 1e-12);
      check_threehalf(x);
    }
  }
}

// The edges inside x^third's fast path: the smallest normal base and the
// subnormal below it, the largest double, the steps of the cube root's split
// x = a * 2^(3q) (a crossing 2 and 4), and the log's switch at m = sqrt 2.
// Every normal base must be decided there: a path that declines everything
// would still be correct, only 10^6 times slower in the program.
TEST(CrPow, ThirdFastPathEdges) {
  std::vector<double> xs = {0x1p-1022, 0x1.0000000000001p-1022, 0x1.fffffffffffffp-1023, largest, 0x1p1023, 0x1p-1021};
  for (int e : {-1021, -3, 0, 1, 2, 3, 4, 1019}) {
    for (double m : {1.0, 2.0, 4.0, tembrix::pmath::pow_third_constants::sqrt2}) {
      const double x = std::ldexp(m, e);
      xs.insert(xs.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, inf)});
    }
  }
  for (double x : xs) check_third(x);
  std::mt19937_64 rng(99);
  int declined = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = std::bit_cast<double>(0x0010000000000000u + rng() % (0x7fe0000000000000u));
    double fast = 0.0;
    if (!tembrix::pmath::detail::try_pow_third(x, &fast)) {
      ++declined;
    } else {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(exact_model(x, nearest_third)))
          << std::hexfloat << x;
    }
  }
  EXPECT_EQ(declined, 0);
}

// The batch of x^1.5 against one call at a time: the lengths around its lanes
// (four or eight) and its spans of 64, with a base the fast lanes cannot decide (a
// special, an exact power, a midpoint, a subnormal) in every position.
TEST(CrPow, ThreehalfBatchesMatchOneAtATime) {
  const double odd[] = {4.0, -1.0, 0.0, quiet_nan, 0x1p-1074, 43291044225.0, inf, 0x1p700};
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> base(1e-5, 4e6);
  for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, 64, 65, 67, 68, 72, 129}) {
    for (int at = 0; at < n; at += (n > 8 ? 7 : 1)) {
      std::vector<double> x(static_cast<std::size_t>(n) + 1);
      for (double& v : x) v = base(rng);
      x[static_cast<std::size_t>(at)] = odd[static_cast<std::size_t>(n + at) % 8];
      std::vector<double> out(static_cast<std::size_t>(n) + 1, -7.0);
      const Outcome batch = outcome_of([&] {
        tembrix::pmath::cr_pow_threehalf_n(x.data(), out.data(), n);
        return 0.0;
      });
      int want_flags = 0;
      for (int k = 0; k < n; ++k) {
        const Outcome one = outcome_of([&] { return cr_pow_threehalf(x[static_cast<std::size_t>(k)]); });
        want_flags |= one.flags;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(out[static_cast<std::size_t>(k)]), one.bits) << n << " " << k;
      }
      EXPECT_EQ(batch.flags, want_flags) << "n=" << n << " odd at " << at;
      EXPECT_EQ(out[static_cast<std::size_t>(n)], -7.0) << "written past n=" << n;
    }
  }
}

// Any other exponent: the C library's answers for the special cases (with
// divide-by-zero for a zero base and a negative exponent, signed for odd
// integers), MPFR's correctly rounded value otherwise.
TEST(CrPow, OtherExponents) {
  const std::vector<double> xs = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, -0.5, inf, -inf, quiet_nan, 0x1p-1074, largest, 10.0};
  const std::vector<double> ys = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 0.5, -0.5, 1.5, nearest_third,
                                  inf, -inf, quiet_nan, 1e300, -1e300, 1074.0, -1074.5, 0x1p53, 0x1p53 + 2.0};
  for (double x : xs) {
    for (double y : ys) {
      const Outcome got = outcome_of([&] { return cr_pow(x, y); });
      const Outcome ref = libc(x, y);
      double want = std::bit_cast<double>(ref.bits);
      if (std::isfinite(x) && x != 0.0 && std::isfinite(y) && y != 0.0 && !std::isnan(want)) {
        want = std::copysign(exact_model(std::fabs(x), y), want);
      }
      EXPECT_EQ(got.bits, std::bit_cast<std::uint64_t>(want)) << std::hexfloat << x << " ^ " << y;
      EXPECT_EQ(got.flags, ref.flags) << std::hexfloat << x << " ^ " << y;
    }
  }
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> expo(-40.0, 40.0);
  for (int i = 0; i < 20000; ++i) {
    const double x = std::ldexp(1.0 + static_cast<double>(rng() % (1u << 30)) * 0x1p-30, static_cast<int>(rng() % 40) - 20);
    const double y = expo(rng);
    expect_like_pow(x, y, outcome_of([&] { return cr_pow(x, y); }));
  }
}

// The matrix threads take their powers at once, and MPFR decides the fast
// paths' leftovers (exact powers, subnormals, bases out of the fast range, any
// other exponent): each thread gets the exact value and, as the sanitizer build
// checks, frees MPFR's caches when it ends.
TEST(CrPow, ConcurrentCallsOfTheExactFallbackAreExact) {
  struct Case {
    double x;
    double y;
  };
  std::vector<Case> cases;
  for (int i = 1; i < 200; ++i) {
    const double k = static_cast<double>(i);
    cases.push_back({4.0 * k * k, 1.5});                        // an exact power
    cases.push_back({std::ldexp(1.0 + 0x1p-40 * k, 700), 1.5});  // beyond the fast range
    cases.push_back({0x1p-1070 * k, nearest_third});                    // a subnormal base
    cases.push_back({0.37 * k, 2.5});
  }
  std::vector<std::uint64_t> want;
  for (const Case& c : cases) want.push_back(std::bit_cast<std::uint64_t>(exact_model(c.x, c.y)));
  auto power = [](const Case& c) {
    return c.y == 1.5 ? cr_pow_threehalf(c.x) : c.y == nearest_third ? cr_pow_third(c.x) : cr_pow(c.x, c.y);
  };
  std::vector<long> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
          wrong[static_cast<std::size_t>(t)] += std::bit_cast<std::uint64_t>(power(cases[i])) != want[i];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (const long w : wrong) EXPECT_EQ(w, 0);
}

}  // namespace
