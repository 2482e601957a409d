// A circle's pull terms from its angles, every path against the plain model
// one term at a time (c = cos(a - own) * rho, b = bias - c * 2, then
// (1 - c) / b^1.5 with the build's scalar functions): the same bits, the same
// IEEE flags (inexact aside) and nothing written past the end, for every
// length around the registers and the spans of 64, with an awkward angle in
// every position: a zero difference (its register leaves the fast cosine), a
// difference whose cosine the fast path cannot decide, an exact power 4^1.5
// that the fast power declines, a zero base (0/0), infinite and NaN angles.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "mathfn/cpu_features.h"
#include "mathfn/cr_pow.h"
#include "mathfn/cr_pull_terms.h"
#include "mathfn/cr_sincos.h"
#include "mathfn/program_math.h"
#include "mathfn/pull_terms_steps.h"
#include "mathfn/simd_batches.h"
#include "mathfn/sincos_fast.h"

namespace {

using namespace tembrix::pmath;

const double inf = std::numeric_limits<double>::infinity();
const double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr int flags_compared = FE_ALL_EXCEPT & ~FE_INEXACT;

// The bits of v, every NaN alike: a NaN's sign and payload are not part of a
// result (x86 passes on an operand's, and a compiler may swap the operands of
// a product), and a NaN never reaches a file: its invalid operation stops the
// run first.
std::uint64_t bits(double v) { return std::isnan(v) ? 0x7ff8000000000000u : std::bit_cast<std::uint64_t>(v); }

using Terms = void (*)(const double* a, double own, double rho, double bias, double* out, int n);

struct Path {
  std::string name;
  Terms terms;
  double (*cos)(double);  // the scalar functions of the path's model
  double (*pow)(double);
};

void steps_correctly_rounded(const double* a, double own, double rho, double bias, double* out, int n) {
  pull_terms_in_steps(a, own, rho, bias, out, n, cr_cos_of_differences_n, cr_pow_threehalf_n);
}

#if TEMBRIX_X86_PATHS
template <void (*batch)(const double*, const detail::PullTermsOf&, double*, int)>
void batch_of(const double* a, double own, double rho, double bias, double* out, int n) {
  batch(a, {own, rho, bias, cr_cos, cr_pow_threehalf}, out, n);
}
#endif

std::vector<Path> paths_of_this_cpu() {
  std::vector<Path> p = {{"pull_terms_n (this build)", pull_terms_n, tembrix::pmath::cos, pow_threehalf},
                         {"cr_pull_terms_n", cr_pull_terms_n, cr_cos, cr_pow_threehalf},
                         {"steps, correctly rounded", steps_correctly_rounded, cr_cos, cr_pow_threehalf}};
#if TEMBRIX_X86_PATHS
  if (cpu::has_avx2_fma()) p.push_back({"avx2 batch", batch_of<detail::avx2::pull_terms>, cr_cos, cr_pow_threehalf});
  if (cpu::has_avx512()) p.push_back({"avx512 batch", batch_of<detail::avx512::pull_terms>, cr_cos, cr_pow_threehalf});
#endif
  return p;
}

// An argument whose cosine the fast path leaves to MPFR (from the rows of
// CrSinCos.ValuesNearAMidpointAreExact that are undecided for the cosine).
double undecided_cosine_argument() {
  for (const double x : {0x1.8bcb50364509p+4, -0x1.287e4355bbabfp+4, -0x1.4975d073d625fp+4, -0x1.71bc2bdabe9c8p+1,
                         0x1.9454e52cd71ecp+3, 0x1.a4e10df9566cp+2, -0x1.4cf6b59b1dee3p+4, -0x1.17cf24edcd4acp+4}) {
    double y = 0.0;
    if (!detail::sincos_fast_plain(x, true, &y)) return x;
  }
  ADD_FAILURE() << "no row is undecided for the cosine";
  return 0.0;
}

TEST(PullTerms, EveryPathIsTheOneTermAtATimeModel) {
  const std::vector<Path> paths = paths_of_this_cpu();
  std::vector<int> lengths;
  for (int n = 0; n <= 17; ++n) lengths.push_back(n);
  for (int n : {23, 24, 25, 31, 32, 33, 63, 64, 65, 127, 128, 129}) lengths.push_back(n);
  const double hard_cosine = undecided_cosine_argument();
  struct Circle {
    double own;
    double rho;
  };
  // rho: the usual ratios, 1 (a zero base when the difference is 0), 0, a
  // negative one, a tiny one, ones whose square overflows (an infinite bias;
  // near the largest double, c * 2 overflows for some angles and not for
  // others, so a padding lane that computed on a cosine of its own would show
  // in the flags), and the infinite and NaN ones that the batches leave to
  // the steps.
  const Circle circles[] = {{0.0, 0.5},    {0.75, 1.0},  {-2.5, 2.0}, {0.3, 0.0},  {1.0, -1.5},  {0.0, 1e-300},
                            {0.2, 1e200},  {1.0, 1e308}, {0.1, 1e308}, {0.0, inf}, {0.5, nan_}, {inf, 0.5},
                            {nan_, 1.0}};
  std::mt19937_64 rng(31);
  std::uniform_real_distribution<double> turn(-8.0 * M_PI, 8.0 * M_PI);
  for (const Path& path : paths) {
    for (const Circle& circle : circles) {
      const double bias = (circle.rho * circle.rho) + 1.0;
      // An awkward angle for this circle: each kind in turn.
      const double odd[] = {circle.own, circle.own + M_PI, hard_cosine + circle.own, inf, nan_, 1e300};
      for (int n : lengths) {
        for (int at = 0; at <= n; at += (n > 40 ? 7 : 1)) {
          SCOPED_TRACE(path.name + ": own " + std::to_string(circle.own) + ", rho " + std::to_string(circle.rho) +
                       ", n " + std::to_string(n) + ", odd angle at " + std::to_string(at));
          std::vector<double> a(static_cast<std::size_t>(n));
          for (double& v : a) v = turn(rng);
          if (at < n) a[static_cast<std::size_t>(at)] = odd[static_cast<std::size_t>(n + at) % std::size(odd)];
          std::vector<double> want(a.size());
          std::feclearexcept(FE_ALL_EXCEPT);
          for (std::size_t k = 0; k < a.size(); ++k) {
            const double c = path.cos(a[k] - circle.own) * circle.rho;
            const double b = bias - (c * 2.0);
            want[k] = (1.0 - c) / path.pow(b);
          }
          const int want_flags = std::fetestexcept(flags_compared);
          std::vector<double> got(a.size() + 1, -7.0);
          std::feclearexcept(FE_ALL_EXCEPT);
          path.terms(a.data(), circle.own, circle.rho, bias, got.data(), n);
          EXPECT_EQ(std::fetestexcept(flags_compared), want_flags);
          EXPECT_EQ(got[a.size()], -7.0) << "written past the end";
          for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(bits(got[k]), bits(want[k])) << "term " << k << " of angle " << a[k];
          }
        }
      }
    }
  }
}

}  // namespace
