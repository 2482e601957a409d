// Long verification of the correctly rounded powers x^third and x^1.5 (not a
// benchmark and not in the test run). Each function gets N random positive
// doubles, half uniform over the bit patterns (every binade, subnormals
// included, alike) and half log-uniform over [2^-64, 2^64] (the bases the
// program forms), then the hard cases: the exact powers k^3 * 8^n (x^third
// lands near k * 2^n) and k^2 * 4^n (x^1.5 is k^3 * 8^n, a midpoint when k^3
// needs 54 bits), with their two neighbours on each side. Every result is
// compared bit for bit with GNU MPFR rounding once to a double at the double's
// precision and exponent range. Also counts how often the fast path declined
// and the exact fallback ran.
//   build-bench/bench/cr_pow_verify [N per function, default 1e8] [threads, default 2] [every Kth k, default 1]
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "mathfn/cr_pow.h"
#include "mathfn/cr_pow_third_fast.h"
#include "mathfn/pow_threehalf.h"

namespace {

constexpr double nearest_third = 0x1.5555555555555p-2;

double mpfr_reference(double x, double y) {
  mpfr_set_emin(-1073);
  mpfr_set_emax(1024);
  mpfr_t mx, my, r;
  mpfr_inits2(53, mx, my, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(mx, x, MPFR_RNDN);
  mpfr_set_d(my, y, MPFR_RNDN);
  const int inex = mpfr_pow(r, mx, my, MPFR_RNDN);
  mpfr_subnormalize(r, inex, MPFR_RNDN);
  const double out = mpfr_get_d(r, MPFR_RNDN);
  mpfr_clears(mx, my, r, static_cast<mpfr_ptr>(nullptr));
  return out;
}

struct Counts {
  std::atomic<std::uint64_t> differ{0}, fallback{0};
};

// Checks one base; counts a difference and a fallback of the fast path.
void check(int which, double x, std::uint64_t& differ, std::uint64_t& fallback) {
  double fast;
  const double y = which == 0 ? nearest_third : 1.5;
  const bool decided = which == 0 ? tembrix::pmath::detail::try_pow_third(x, &fast)
                                  : tembrix::pmath::try_pow_threehalf_tight(x, &fast);
  if (!decided) ++fallback;
  const double got = which == 0 ? tembrix::pmath::cr_pow_third(x) : tembrix::pmath::cr_pow_threehalf(x);
  if (std::bit_cast<std::uint64_t>(got) != std::bit_cast<std::uint64_t>(mpfr_reference(x, y))) {
    if (++differ <= 10) std::printf("  DIFFER x=%a got %a\n", x, got);
  }
}

// Random bases: n of them, from the seed.
void sweep(int which, std::uint64_t n, unsigned seed, Counts& c) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> log2_base(-64.0, 64.0);
  std::uint64_t differ = 0, fallback = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const double x = (i & 1) ? std::exp2(log2_base(rng))
                             : std::bit_cast<double>(1 + rng() % (0x7ff0000000000000u - 1));  // finite, positive
    check(which, x, differ, fallback);
  }
  c.differ += differ;
  c.fallback += fallback;
  mpfr_free_cache();
}

// The exact powers of this thread's share of k (k = first, first + stride, ...
// below kmax; a smoke run samples every Kth k by widening the stride) and their
// neighbours, at a few scales; returns how many bases.
std::uint64_t exact_powers(int which, std::uint64_t first, std::uint64_t stride, Counts& c) {
  // k^3 < 2^53 (k < 208064) and k^2 up to 2^36: exact doubles.
  const std::uint64_t kmax = which == 0 ? 208064u : (1u << 18);
  std::uint64_t differ = 0, fallback = 0, count = 0;
  for (std::uint64_t k = first; k < kmax; k += stride) {
    const double power = which == 0 ? static_cast<double>(k * k * k) : static_cast<double>(k * k);
    for (int n : {-300, -7, 0, 5, 200}) {
      double x = std::ldexp(power, which == 0 ? 3 * n : 2 * n);
      double below = x;
      for (int step = 0; step < 2; ++step) {
        below = std::nextafter(below, 0.0);
        x = std::nextafter(x, HUGE_VAL);
        check(which, below, differ, fallback);
        check(which, x, differ, fallback);
      }
      check(which, std::ldexp(power, which == 0 ? 3 * n : 2 * n), differ, fallback);
      count += 5;
    }
  }
  c.differ += differ;
  c.fallback += fallback;
  mpfr_free_cache();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000u;
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2u;
  const std::uint64_t every = argc > 3 ? std::max<std::uint64_t>(1, std::strtoull(argv[3], nullptr, 10)) : 1u;
  int failed = 0;
  for (int which = 0; which < 2; ++which) {
    Counts c;
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      const std::uint64_t share = n / threads + (t < n % threads ? 1 : 0);
      pool.emplace_back(sweep, which, share, 1000u * static_cast<unsigned>(which) + t, std::ref(c));
    }
    for (auto& th : pool) th.join();
    pool.clear();
    std::atomic<std::uint64_t> hard{0};
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] { hard += exact_powers(which, 1 + t * every, threads * every, c); });
    }
    for (auto& th : pool) th.join();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::uint64_t total = n + hard.load();
    std::printf("%s: %llu random + %llu exact powers and neighbours, %llu differences, fallback %llu (%.3g%%), %.1f s\n",
                which == 0 ? "x^third" : "x^1.5", static_cast<unsigned long long>(n),
                static_cast<unsigned long long>(hard.load()),
                static_cast<unsigned long long>(c.differ.load()), static_cast<unsigned long long>(c.fallback.load()),
                100.0 * static_cast<double>(c.fallback.load()) / static_cast<double>(total), secs);
    if (c.differ.load() != 0) failed = 1;
  }
  return failed;
}
