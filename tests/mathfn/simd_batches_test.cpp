// The batch kernels of every instruction set this CPU has, four lanes and
// eight, against the scalar paths: the same bits and the same decisions lane by
// lane, for every length across the registers (below, at and above 4, 8 and
// 16, and up to the span of 64), with an argument the fast lanes must decline
// in every position, and nothing written past the end.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "mathfn/cpu_features.h"
#include "float_outcome.h"
#include "mathfn/pow_threehalf.h"
#include "mathfn/pow_threehalf_paths.h"
#include "mathfn/quotients.h"
#include "mathfn/simd_batches.h"
#include "mathfn/sincos_fast.h"

namespace {

using namespace tembrix::pmath;
using Batch = std::uint64_t (*)(const double*, double*, int);

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Kernel {
  const char* name;
  Batch batch;
  bool (*scalar)(double, double*);
  int width;  // lanes per register
  bool whole_register;  // an argument outside the range declines its whole register
  double low, high;  // the random arguments
  std::vector<double> odd;  // arguments the fast lanes must decline
};

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();

bool cos_fast(double x, double* out) { return detail::sincos_fast_fma(x, true, out); }

std::vector<Kernel> kernels_of_this_cpu() {
  std::vector<Kernel> k;
  const std::vector<double> pow_odd = {4.0, -1.0, 0.0, nan_, 0x1p-1074, 43291044225.0, inf, 0x1p700};
  const std::vector<double> cos_odd = {0.0, 1e-10, inf, nan_, 0x1p40, -0x1p-28};
#if TEMBRIX_X86_PATHS
  if (cpu::has_avx2_fma()) {
    k.push_back({"avx2 pow", detail::avx2::pow_threehalf_batch, threehalf_paths::try_fma, 4, false, 1e-5, 4e6, pow_odd});
    k.push_back({"avx2 pow, FMA library", detail::avx2::pow_threehalf_fma_library_batch, threehalf_paths::try_fma_library_fma, 4,
                 false, 1e-5, 6e7, pow_odd});  // 2^24 < 6e7: both margins
    k.push_back({"avx2 pow tight", detail::avx2::pow_threehalf_tight_batch, try_pow_threehalf_tight, 4, false, 1e-5, 4e6, pow_odd});
    k.push_back({"avx2 cos", detail::avx2::cos_batch, cos_fast, 4, true, -30.0, 30.0, cos_odd});
  }
  if (cpu::has_avx512()) {
    k.push_back({"avx512 pow", detail::avx512::pow_threehalf_batch, threehalf_paths::try_fma, 8, false, 1e-5, 4e6, pow_odd});
    k.push_back({"avx512 pow, FMA library", detail::avx512::pow_threehalf_fma_library_batch, threehalf_paths::try_fma_library_fma, 8,
                 false, 1e-5, 6e7, pow_odd});  // 2^24 < 6e7: both margins
    k.push_back({"avx512 pow tight", detail::avx512::pow_threehalf_tight_batch, try_pow_threehalf_tight, 8, false, 1e-5, 4e6, pow_odd});
    k.push_back({"avx512 cos", detail::avx512::cos_batch, cos_fast, 8, true, -30.0, 30.0, cos_odd});
  }
#endif
  return k;
}

TEST(SimdBatches, EveryLaneIsTheScalarPathsAtEveryLength) {
  const std::vector<Kernel> kernels = kernels_of_this_cpu();
  if (kernels.empty()) GTEST_SKIP() << "this CPU runs no vector path";
  std::mt19937_64 rng(88);
  std::vector<int> lengths;
  for (int n = 0; n <= 17; ++n) lengths.push_back(n);
  for (int n : {23, 24, 25, 31, 32, 33, 39, 40, 41, 63, 64}) lengths.push_back(n);
  for (const Kernel& kernel : kernels) {
    SCOPED_TRACE(kernel.name);
    std::uniform_real_distribution<double> arg(kernel.low, kernel.high);
    for (int n : lengths) {
      // at == n: no odd argument at all.
      for (int at = 0; at <= n; ++at) {
        std::vector<double> x(static_cast<std::size_t>(n) + 1);
        for (double& v : x) v = arg(rng);
        if (at < n) x[static_cast<std::size_t>(at)] = kernel.odd[static_cast<std::size_t>(n + at) % kernel.odd.size()];
        std::vector<double> out(x.size(), -7.0);
        const std::uint64_t undecided = kernel.batch(x.data(), out.data(), n);
        EXPECT_EQ(n == 64 ? 0u : undecided >> n, 0u) << "n=" << n;  // no bit at or past n
        EXPECT_EQ(out[static_cast<std::size_t>(n)], -7.0) << "written past n=" << n;
        for (int k = 0; k < n; ++k) {
          double y = 0.0;
          const bool fast = kernel.scalar(x[static_cast<std::size_t>(k)], &y);
          const bool lane_decided = ((undecided >> k) & 1u) == 0;
          const double got = out[static_cast<std::size_t>(k)];
          if (kernel.whole_register && at < n && at / kernel.width == k / kernel.width) {
            EXPECT_FALSE(lane_decided) << "n=" << n << " lane " << k;
            EXPECT_EQ(got, -7.0) << "n=" << n << " lane " << k << ": a declined register is left untouched";
            continue;
          }
          EXPECT_EQ(lane_decided, fast) << "n=" << n << " lane " << k << " " << std::hexfloat << x[static_cast<std::size_t>(k)];
          if (fast) {
            EXPECT_EQ(bits(got), bits(y)) << "n=" << n << " lane " << k;
          }
        }
      }
    }
  }
}

// The quotients through the widest path this CPU runs, against the scalar
// division: bits, and the flags of exactly the divisions asked for (0/0,
// x/0, an overflowing or inexact quotient in one position, exact ones
// elsewhere), nothing written past n, in place too.
TEST(SimdBatches, QuotientsAreTheScalarDivisionsWithTheirFlags) {
  const double odd[][2] = {{0.0, 0.0}, {1.0, 0.0}, {1e300, 1e-300}, {1.0, 3.0}, {-0.0, 2.0}, {nan_, 1.0}};
  for (int n = 0; n <= 72; n += (n < 18 ? 1 : 9)) {
    for (int at = 0; at < n; at += (n > 18 ? 5 : 1)) {
      const auto& pair = odd[static_cast<std::size_t>(n + at) % std::size(odd)];
      std::vector<double> num(static_cast<std::size_t>(n) + 1, 6.0);
      std::vector<double> den(static_cast<std::size_t>(n) + 1, 2.0);  // exact quotients elsewhere
      num[static_cast<std::size_t>(at)] = pair[0];
      den[static_cast<std::size_t>(at)] = pair[1];
      std::vector<double> out(num.size(), -7.0);
      const tembrix::test::FloatOutcome batch = tembrix::test::outcome_of([&] {
        quotients_n(num.data(), den.data(), out.data(), n);
        return 0.0;
      });
      const tembrix::test::FloatOutcome one = tembrix::test::outcome_of([&] {
        const volatile double a = pair[0];
        const volatile double b = pair[1];
        return a / b;
      });
      EXPECT_EQ(batch.flags, one.flags) << "n=" << n << " at " << at;
      EXPECT_EQ(bits(out[static_cast<std::size_t>(at)]), one.bits) << "n=" << n << " at " << at;
      for (int k = 0; k < n; ++k) {
        if (k != at) {
          EXPECT_EQ(out[static_cast<std::size_t>(k)], 3.0) << "n=" << n << " k " << k;
        }
      }
      EXPECT_EQ(out[static_cast<std::size_t>(n)], -7.0) << "written past n=" << n;
      quotients_n(num.data(), den.data(), num.data(), n);  // in place
      EXPECT_EQ(bits(num[static_cast<std::size_t>(at)]), one.bits) << "in place, n=" << n;
    }
  }
}

}  // namespace
