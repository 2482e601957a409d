// Time per call of the portable build's correctly rounded powers against the C
// library's pow, on the bases the program gives them: cubed radii of bodies and
// rings for x^third (their fast path), and the matrix's bases for x^1.5, one at
// a time and in batches of 64 as the matrix asks for them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "mathfn/cr_pow.h"

namespace {

constexpr double nearest_third = 0x1.5555555555555p-2;

std::vector<double> log_uniform(double lo, double hi) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> d(std::log(lo), std::log(hi));
  std::vector<double> v(4096);
  for (double& x : v) x = std::exp(d(rng));
  return v;
}

// Matrix bases b = rho^2 + 1 - 2 rho cos(delta), rho within 1/1000..1000.
std::vector<double> matrix_bases() {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> v(4096);
  for (double& b : v) {
    const double rho = std::exp((unit(rng) * 2.0 - 1.0) * std::log(1000.0));
    const double c = std::cos(unit(rng) * 6.283185307179586) * rho;
    b = ((rho * rho) + 1.0) - (c * 2.0);
  }
  return v;
}

void BM_CrPowThird(benchmark::State& s) {
  const auto args = log_uniform(1e-60, 1e30);
  std::size_t i = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(tembrix::pmath::cr_pow_third(args[i]));
    i = (i + 1) & 4095;
  }
}
void BM_LibcPowThird(benchmark::State& s) {
  const auto args = log_uniform(1e-60, 1e30);
  std::size_t i = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(std::pow(args[i], nearest_third));
    i = (i + 1) & 4095;
  }
}
void BM_CrPowThreehalf(benchmark::State& s) {
  const auto args = matrix_bases();
  std::size_t i = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(tembrix::pmath::cr_pow_threehalf(args[i]));
    i = (i + 1) & 4095;
  }
}
void BM_LibcPowThreehalf(benchmark::State& s) {
  const auto args = matrix_bases();
  std::size_t i = 0;
  for (auto _ : s) {
    benchmark::DoNotOptimize(std::pow(args[i], 1.5));
    i = (i + 1) & 4095;
  }
}
// Per base: 64 bases per iteration.
void BM_CrPowThreehalfBatch(benchmark::State& s) {
  const auto args = matrix_bases();
  std::vector<double> out(64);
  std::size_t i = 0;
  for (auto _ : s) {
    tembrix::pmath::cr_pow_threehalf_n(args.data() + i, out.data(), 64);
    benchmark::DoNotOptimize(out.data());
    i = (i + 64) & 4095;
  }
  s.SetItemsProcessed(s.iterations() * 64);
}

}  // namespace

BENCHMARK(BM_CrPowThird);
BENCHMARK(BM_LibcPowThird);
BENCHMARK(BM_CrPowThreehalf);
BENCHMARK(BM_LibcPowThreehalf);
BENCHMARK(BM_CrPowThreehalfBatch);
BENCHMARK_MAIN();
