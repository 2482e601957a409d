// Time per call of the correctly rounded sine and cosine against the C
// library's, over the angles the program forms: the matrix's angle differences
// in (-4 pi, 4 pi), and small tilts; and per term, the matrix's pull terms
// formed from angles in one pass or in separate passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "mathfn/cr_pow.h"
#include "mathfn/cr_pull_terms.h"
#include "mathfn/cr_sincos.h"
#include "mathfn/pull_terms_steps.h"

namespace {

std::vector<double> angles(double lo, double hi) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> d(lo, hi);
  std::vector<double> v(4096);
  for (double& x : v) {
    x = d(rng);
  }
  return v;
}

template <double (*F)(double)>
void run(benchmark::State& state, double lo, double hi) {
  const std::vector<double> args = angles(lo, hi);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(args[i]));
    i = (i + 1) & 4095;
  }
}

double libc_sin(double x) { return std::sin(x); }
double libc_cos(double x) { return std::cos(x); }

void BM_CrSin(benchmark::State& s) { run<tembrix::pmath::cr_sin>(s, -4 * M_PI, 4 * M_PI); }
void BM_LibcSin(benchmark::State& s) { run<libc_sin>(s, -4 * M_PI, 4 * M_PI); }
void BM_CrCos(benchmark::State& s) { run<tembrix::pmath::cr_cos>(s, -4 * M_PI, 4 * M_PI); }
void BM_LibcCos(benchmark::State& s) { run<libc_cos>(s, -4 * M_PI, 4 * M_PI); }
void BM_CrCosSmall(benchmark::State& s) { run<tembrix::pmath::cr_cos>(s, -0.5, 0.5); }
void BM_LibcCosSmall(benchmark::State& s) { run<libc_cos>(s, -0.5, 0.5); }

// Per value: the matrix's way, a circle's 1000 angle differences at once.
void BM_CrCosBatch(benchmark::State& s) {
  const std::vector<double> args = angles(-4 * M_PI, 4 * M_PI);
  std::vector<double> out(1000);
  for (auto _ : s) {
    tembrix::pmath::cr_cos_n(args.data(), out.data(), 1000);
    benchmark::DoNotOptimize(out.data());
  }
  s.SetItemsProcessed(s.iterations() * 1000);
}

// Per term: a circle's 1000 pull terms (1 - c) / b^1.5 from its angles, the
// matrix's way for distinct offsets (one pass a register), against the same
// terms in separate passes (the cosines of a span of 64, then the bases,
// powers and quotients).
void pull_terms(benchmark::State& s, bool one_pass) {
  const std::vector<double> args = angles(-4 * M_PI, 4 * M_PI);
  std::vector<double> out(1000);
  const double rho = 0.75;
  const double bias = (rho * rho) + 1.0;
  for (auto _ : s) {
    if (one_pass) {
      tembrix::pmath::cr_pull_terms_n(args.data(), 0.1, rho, bias, out.data(), 1000);
    } else {
      tembrix::pmath::pull_terms_in_steps(args.data(), 0.1, rho, bias, out.data(), 1000,
                                          tembrix::pmath::cr_cos_of_differences_n,
                                          tembrix::pmath::cr_pow_threehalf_n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  s.SetItemsProcessed(s.iterations() * 1000);
}
void BM_CrPullTermsOnePass(benchmark::State& s) { pull_terms(s, true); }
void BM_CrPullTermsInSteps(benchmark::State& s) { pull_terms(s, false); }

}  // namespace

BENCHMARK(BM_CrPullTermsOnePass);
BENCHMARK(BM_CrPullTermsInSteps);
BENCHMARK(BM_CrCosBatch);
BENCHMARK(BM_CrSin);
BENCHMARK(BM_LibcSin);
BENCHMARK(BM_CrCos);
BENCHMARK(BM_LibcCos);
BENCHMARK(BM_CrCosSmall);
BENCHMARK(BM_LibcCosSmall);
BENCHMARK_MAIN();
