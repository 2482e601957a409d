// Long verification of the correctly rounded sine and cosine against GNU MPFR
// (not part of the default test run; minutes on two cores):
//
//   build-bench/bench/cr_sincos_verify [random-arguments] [threads] [every Kth hard case, default 1]
//
// Checks every argument's sine and cosine bit for bit against MPFR rounded to
// nearest at 53 bits: the random arguments (default 10^8; half uniform over
// (-8 pi, 8 pi), half log-uniform in magnitude over 2^-30..2^21), then the
// hard cases: the doubles nearest to k pi/2 and their two neighbours on each
// side, for every k of the fast path (k < 667546), both signs; and the doubles
// nearest to the odd multiples j pi/128 where the fast path's step number
// changes, with one neighbour on each side, both signs, for every j below 2^17
// and every 13th j beyond up to the fast path's end (13 is prime to the 128
// steps of a turn, so every table entry and quadrant recurs). Every cosine is
// also taken again in batches, plain and as differences, and in the pull
// terms the matrix forms from differences in one pass. Prints the counts,
// the differences (must be 0), the fast path's fallback rate and the time;
// exits 1 on any difference.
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
#include "mathfn/cr_pull_terms.h"
#include "mathfn/cr_sincos.h"
#include "mathfn/sincos_fast.h"

namespace {

struct Tally {
  long long checked = 0;
  long long differences = 0;
  long long fast_calls = 0;
  long long fallbacks = 0;
};

class Checker {
 public:
  Checker() {
    mpfr_init2(arg_, 53);
    mpfr_init2(s_, 53);
    mpfr_init2(c_, 53);
    mpfr_init2(pi_, 256);
  }
  ~Checker() {
    mpfr_clear(arg_);
    mpfr_clear(s_);
    mpfr_clear(c_);
    mpfr_clear(pi_);
  }
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  void check(double x, Tally* t) {
    mpfr_set_d(arg_, x, MPFR_RNDN);
    mpfr_sin_cos(s_, c_, arg_, MPFR_RNDN);  // each correctly rounded
    const double want_sin = mpfr_get_d(s_, MPFR_RNDN);
    const double want_cos = mpfr_get_d(c_, MPFR_RNDN);
    const double got_sin = tembrix::pmath::cr_sin(x);
    const double got_cos = tembrix::pmath::cr_cos(x);
    t->checked += 2;
    if (std::bit_cast<std::uint64_t>(got_sin) != std::bit_cast<std::uint64_t>(want_sin)) {
      report(t, "sin", x, got_sin, want_sin);
    }
    if (std::bit_cast<std::uint64_t>(got_cos) != std::bit_cast<std::uint64_t>(want_cos)) {
      report(t, "cos", x, got_cos, want_cos);
    }
    batch_x_.push_back(x);
    batch_want_.push_back(want_cos);
    if (batch_x_.size() == batch_size) flush(t);
    const double ax = std::fabs(x);
    if (ax >= 0x1p-26 && ax < 0x1p20) {
      double y;
      t->fast_calls += 2;
      t->fallbacks += !tembrix::pmath::detail::sincos_fast_plain(x, false, &y);
      t->fallbacks += !tembrix::pmath::detail::sincos_fast_plain(x, true, &y);
    }
  }

  // The cosines of the arguments gathered since the last flush in batches
  // (eight or four lanes at a time), plain and as the matrix asks for them (the
  // differences x - 0, the same arguments), against MPFR too; and the pull
  // terms the matrix forms from them in one pass (rho = 0.5), against the
  // terms of MPFR's cosines.
  void flush(Tally* t) {
    std::vector<double> got(batch_x_.size());
    std::vector<double> got_differences(batch_x_.size());
    std::vector<double> got_terms(batch_x_.size());
    tembrix::pmath::cr_cos_n(batch_x_.data(), got.data(), static_cast<int>(got.size()));
    tembrix::pmath::cr_cos_of_differences_n(batch_x_.data(), 0.0, got_differences.data(),
                                            static_cast<int>(got.size()));
    constexpr double rho = 0.5;
    constexpr double bias = (rho * rho) + 1.0;
    tembrix::pmath::cr_pull_terms_n(batch_x_.data(), 0.0, rho, bias, got_terms.data(), static_cast<int>(got.size()));
    for (std::size_t k = 0; k < got.size(); ++k) {
      const double c = batch_want_[k] * rho;
      const double want_term = (1.0 - c) / tembrix::pmath::cr_pow_threehalf(bias - (c * 2.0));
      ++t->checked;
      if (std::bit_cast<std::uint64_t>(got_terms[k]) != std::bit_cast<std::uint64_t>(want_term)) {
        report(t, "pull term in a batch", batch_x_[k], got_terms[k], want_term);
      }
      ++t->checked;
      if (std::bit_cast<std::uint64_t>(got[k]) != std::bit_cast<std::uint64_t>(batch_want_[k])) {
        report(t, "cos in a batch", batch_x_[k], got[k], batch_want_[k]);
      }
      if (std::bit_cast<std::uint64_t>(got_differences[k]) != std::bit_cast<std::uint64_t>(batch_want_[k])) {
        report(t, "cos of differences in a batch", batch_x_[k], got_differences[k], batch_want_[k]);
      }
    }
    batch_x_.clear();
    batch_want_.clear();
  }

  // The double nearest to num * pi / 2^log2_den.
  double nearest_pi_multiple(long num, unsigned log2_den) {
    mpfr_const_pi(pi_, MPFR_RNDN);
    mpfr_mul_si(pi_, pi_, num, MPFR_RNDN);
    mpfr_div_2ui(pi_, pi_, log2_den, MPFR_RNDN);
    return mpfr_get_d(pi_, MPFR_RNDN);
  }

 private:
  static void report(Tally* t, const char* name, double x, double got, double want) {
    if (++t->differences <= 20) {
      std::printf("DIFFERENCE %s(%a) = %a, exact %a\n", name, x, got, want);
    }
  }
  // 253: the batches end at every offset within a group of four and a span of 64.
  static constexpr std::size_t batch_size = 253;
  mpfr_t arg_, s_, c_, pi_;
  std::vector<double> batch_x_;
  std::vector<double> batch_want_;
};

void random_part(int index, long long count, Tally* t) {
  Checker checker;
  std::mt19937_64 rng(0x5eed0000ULL + static_cast<unsigned long long>(index));
  std::uniform_real_distribution<double> turns(-8 * M_PI, 8 * M_PI);
  std::uniform_real_distribution<double> exponent(-30.0, 21.0);
  for (long long i = 0; i < count; ++i) {
    double x = turns(rng);
    if (i % 2 == 1) {
      x = std::copysign(std::exp2(exponent(rng)), x);
    }
    checker.check(x, t);
  }
  checker.flush(t);
}

// The doubles within `reach` of the one nearest to num * pi / 2^log2_den, both signs.
void check_around(Checker* checker, long num, unsigned log2_den, int reach, Tally* t) {
  double x = checker->nearest_pi_multiple(num, log2_den);
  for (int step = 0; step < reach; ++step) {
    x = std::nextafter(x, 0.0);
  }
  for (int j = 0; j < 2 * reach + 1; ++j) {
    checker->check(x, t);
    checker->check(-x, t);
    x = std::nextafter(x, INFINITY);
  }
}

// Odd multiples of pi/128 below 2^20 go up to 42722829.
constexpr long last_step_boundary = 42722829;

// The j of the step boundaries checked: every odd j below 2^17, then every 13th odd j.
std::vector<long> step_boundaries() {
  std::vector<long> js;
  for (long j = 1; j <= last_step_boundary; j += j < (1L << 17) ? 2 : 26) {
    js.push_back(j);
  }
  return js;
}

// This thread's share of the hard cases; a smoke run samples every Kth.
void hard_part(int index, int threads, long every, Tally* t) {
  Checker checker;
  for (long k = 1 + index * every; k < 667546; k += threads * every) {
    check_around(&checker, k, 1, 2, t);
  }
  const std::vector<long> js = step_boundaries();
  for (std::size_t n = static_cast<std::size_t>(index * every); n < js.size();
       n += static_cast<std::size_t>(threads * every)) {
    check_around(&checker, js[n], 7, 1, t);
  }
  checker.flush(t);
}

}  // namespace

int main(int argc, char** argv) {
  const long long count = argc > 1 ? std::atoll(argv[1]) : 100000000LL;
  const int threads = argc > 2 ? std::atoi(argv[2]) : 2;
  const long every = argc > 3 ? std::max(1L, std::atol(argv[3])) : 1L;
  std::printf("MPFR %s, thread-safe: %d\n", mpfr_get_version(), mpfr_buildopt_tls_p());
  const auto start = std::chrono::steady_clock::now();
  std::vector<Tally> tallies(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i) {
    workers.emplace_back([&, i] {
      random_part(i, count / threads + (i < count % threads ? 1 : 0), &tallies[static_cast<std::size_t>(i)]);
      hard_part(i, threads, every, &tallies[static_cast<std::size_t>(i)]);
    });
  }
  for (auto& w : workers) {
    w.join();
  }
  Tally total;
  for (const Tally& t : tallies) {
    total.checked += t.checked;
    total.differences += t.differences;
    total.fast_calls += t.fast_calls;
    total.fallbacks += t.fallbacks;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("arguments: %lld random + hard cases (every %ld of %zu); values checked (sin, cos, cos and pull terms in batches): %lld\n",
              count, every, 667545 * 10 + step_boundaries().size() * 6, total.checked);
  std::printf("differences: %lld\n", total.differences);
  std::printf("fast path: %lld calls, %lld fell back to MPFR (%.3g)\n", total.fast_calls, total.fallbacks,
              total.fast_calls ? static_cast<double>(total.fallbacks) / static_cast<double>(total.fast_calls) : 0.0);
  std::printf("time: %.1f s on %d threads\n", seconds, threads);
  return total.differences == 0 ? 0 : 1;
}
