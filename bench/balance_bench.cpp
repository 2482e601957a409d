// The balance's pair sums against their yardstick: the same pair terms
//   d = r_j - r_i, d2 = |d|^2, s = m_j / (d2 sqrt(d2)), a += s d, phi += s d2
// at the machine's full vector width on every core, the sums in whatever
// order the vector loop likes (-O3 -march=native -fno-math-errno
// -fopenmp-simd, as bench/limit). The balance keeps each target's sum in
// source order, one target in each lane, so that every path and thread count
// gives the same bits.
//
// Bodies at random places; a run sums the pull on `targets` bodies from all n
// (the balance's blocks of 64 over the pool). 10^5 bodies are measured whole
// (10^10 terms) in BM_balance_whole; 10^6 bodies would be 10^12 terms, so
// both sides are timed on the first targets only and compared per term.
//   build-bench/bench/balance_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "inspect/balance_pairs.h"
#include "inspect/body_balance.h"
#include "statefile/initial_state.h"
#include "textio/usable_cpus.h"
#include "textio/work_pool.h"

namespace {

using namespace tembrix;

const statefile::InitialState& bodies(std::size_t n) {
  static std::size_t made_n = 0;
  static statefile::InitialState s;
  if (made_n != n) {
    std::mt19937_64 random(n);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    s = {};
    s.bodies.assign_zeros(n);
    for (std::size_t i = 0; i < n; ++i) {
      s.bodies.mass[i] = 1.0 / static_cast<double>(n);
      for (std::size_t c = 0; c < 3; ++c) {
        s.bodies.pos[c][i] = unit(random);
        s.bodies.vel[c][i] = unit(random);
      }
    }
    made_n = n;
  }
  return s;
}

// Targets timed of n bodies: about 5 10^8 terms, a second or two on 2 cores.
std::size_t targets_of(std::size_t n) { return std::min<std::size_t>(n, (std::size_t{500000000} / n + 63) / 64 * 64); }

void set_counters(benchmark::State& state, std::size_t targets, std::size_t n) {
  const double terms = static_cast<double>(targets) * static_cast<double>(n - 1);
  state.counters["ns_per_term"] =
      benchmark::Counter(terms * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["targets"] = static_cast<double>(targets);
}

// The balance's pair sums of the first targets, as body_balance runs them.
void BM_balance_pairs(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const statefile::StateBodies& b = bodies(n).bodies;
  const std::size_t targets = targets_of(n);
  const inspect::PairSources src{b.pos[0].data(), b.pos[1].data(), b.pos[2].data(), b.mass.data(), n};
  std::vector<double> ax(targets), ay(targets), az(targets), phi(targets);
  const std::size_t block = inspect::balance_block;
  for (auto _ : state) {
    run_indexed((targets + block - 1) / block, {}, [&](std::size_t k, unsigned) {
      const std::size_t first = k * block, last = std::min(targets, first + block);
      inspect::pair_sums(src, first, last, {ax.data() + first, ay.data() + first, az.data() + first, phi.data() + first});
    });
    benchmark::DoNotOptimize(ax.data());
  }
  set_counters(state, targets, n);
}

// The pair sums of 512 targets of 10^5 bodies on one path (1 scalar, 2 AVX2,
// 3 AVX-512), one thread: what the lanes gain over the scalar loop.
void BM_balance_path(benchmark::State& state) {
  const std::size_t n = 100000, targets = 512;
  const auto path = static_cast<inspect::PairPath>(state.range(0));
  if (!inspect::pair_path_available(path)) {
    state.SkipWithError("this CPU lacks the path's instruction set");
    return;
  }
  const statefile::StateBodies& b = bodies(n).bodies;
  const inspect::PairSources src{b.pos[0].data(), b.pos[1].data(), b.pos[2].data(), b.mass.data(), n};
  std::vector<double> ax(targets), ay(targets), az(targets), phi(targets);
  for (auto _ : state) {
    inspect::pair_sums(src, 0, targets, {ax.data(), ay.data(), az.data(), phi.data()}, path);
    benchmark::DoNotOptimize(ax.data());
  }
  set_counters(state, targets, n);
}

// One target's terms over sources [from, to) at full vector width, summed in
// whatever order the vector loop likes, added to sums[0..3].
void yardstick_range(const double* x, const double* y, const double* z, const double* m, std::size_t from,
                     std::size_t to, double xi, double yi, double zi, double* sums) {
  double ax = 0, ay = 0, az = 0, phi = 0;
#pragma omp simd reduction(+ : ax, ay, az, phi)
  for (std::size_t j = from; j < to; ++j) {
    const double dx = x[j] - xi, dy = y[j] - yi, dz = z[j] - zi;
    const double d2 = (dx * dx + dy * dy) + dz * dz;
    const double s = m[j] / (d2 * std::sqrt(d2));
    ax += s * dx;
    ay += s * dy;
    az += s * dz;
    phi += s * d2;
  }
  sums[0] += ax;
  sums[1] += ay;
  sums[2] += az;
  sums[3] += phi;
}

// The yardstick: the same terms of the same targets, the targets split
// evenly over the cores.
void BM_yardstick(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const statefile::StateBodies& b = bodies(n).bodies;
  const std::size_t targets = targets_of(n);
  const double* x = b.pos[0].data();
  const double* y = b.pos[1].data();
  const double* z = b.pos[2].data();
  const double* m = b.mass.data();
  const unsigned threads = usable_cpu_count();
  std::vector<double> out(4 * targets);
  for (auto _ : state) {
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        for (std::size_t i = t; i < targets; i += threads) {
          double* sums = out.data() + 4 * i;
          sums[0] = sums[1] = sums[2] = sums[3] = 0.0;
          yardstick_range(x, y, z, m, 0, i, x[i], y[i], z[i], sums);
          yardstick_range(x, y, z, m, i + 1, n, x[i], y[i], z[i], sums);
        }
      });
    }
    for (std::thread& th : pool) th.join();
    benchmark::DoNotOptimize(out.data());
  }
  set_counters(state, targets, n);
}

// The whole balance of 10^5 bodies: pair sums, totals and residuals.
void BM_balance_whole(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const statefile::InitialState& s = bodies(n);
  for (auto _ : state) {
    const inspect::BalanceResult r = inspect::body_balance(s, 0, {});
    benchmark::DoNotOptimize(r.virial_ratio);
  }
  set_counters(state, n, n);
}

}  // namespace

// The CPU time of the whole process (every thread): on a machine shared with
// other work the wall time says more about the others than about the loops.
// ns_per_term is CPU nanoseconds a term, the wall time stands beside it.
BENCHMARK(BM_balance_pairs)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_yardstick)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_balance_path)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_balance_whole)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

BENCHMARK_MAIN();
