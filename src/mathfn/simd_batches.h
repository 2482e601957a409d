// The batch kernels, one set per instruction set: each set only where the CPU
// has that set (cpu_features.h), and built on x86-64 only. Every function takes
// x[0..n-1], 0 <= n <= 64, stores out[k] where decided and returns a mask with
// bit k set where not; nothing past out + n is written. Each lane's value and
// decision are those of the scalar path, bit for bit, so the sets give the same
// bits as each other.
#pragma once

#include <cstdint>

#include "mathfn/cpu_features.h"

namespace tembrix::pmath::detail {

// One circle's pull terms (pull_terms_n in program_math.h) with the correctly
// rounded functions: rho finite, and cos and pow the scalar functions
// (cr_cos and cr_pow_threehalf) that settle the lanes the batch leaves
// undecided.
struct PullTermsOf {
  double own;    // the angle the differences are taken from (radians)
  double rho;    // the circle's radius ratio, finite
  double bias;   // (rho * rho) + 1.0
  double (*cos)(double);
  double (*pow)(double);
};

// Four lanes: AVX2 with fused multiply-adds.
namespace avx2 {
// try_pow_threehalf (on the margins of the C library's plain path, and of its
// fused multiply-add path), and try_pow_threehalf_tight, lane by lane; an
// undecided out[k] holds a value the caller must replace.
std::uint64_t pow_threehalf_batch(const double* x, double* out, int n);
std::uint64_t pow_threehalf_fma_library_batch(const double* x, double* out, int n);
std::uint64_t pow_threehalf_tight_batch(const double* x, double* out, int n);
// sincos_fast_fma's cosine lane by lane; an undecided out[k] is x[k] or
// untouched, so x and out may be the same array.
std::uint64_t cos_batch(const double* x, double* out, int n);
// The same on the differences a[k] - b, each rounded and stored in out[k]
// first: an undecided out[k] holds a[k] - b (a and out may be the same array).
std::uint64_t cos_difference_batch(const double* a, double b, double* out, int n);
// out[k] = num[k] / den[k] for k < n, 0 <= n <= 64 (out may be num or den).
void quotients(const double* num, const double* den, double* out, int n);
// out[k] for k < n (n >= 0) as pull_terms_n, every lane decided (the
// undecided ones by circle.cos and circle.pow); a and out must not overlap.
void pull_terms(const double* a, const PullTermsOf& circle, double* out, int n);
}  // namespace avx2

// Eight lanes: AVX-512 (foundation and doubleword/quadword instructions).
namespace avx512 {
std::uint64_t pow_threehalf_batch(const double* x, double* out, int n);
std::uint64_t pow_threehalf_fma_library_batch(const double* x, double* out, int n);
std::uint64_t pow_threehalf_tight_batch(const double* x, double* out, int n);
std::uint64_t cos_batch(const double* x, double* out, int n);
std::uint64_t cos_difference_batch(const double* a, double b, double* out, int n);
void quotients(const double* num, const double* den, double* out, int n);
void pull_terms(const double* a, const PullTermsOf& circle, double* out, int n);
}  // namespace avx512

#if TEMBRIX_X86_PATHS
// The widest of one kernel's versions that this CPU runs, or nullptr when it
// runs neither (the caller then takes the scalar path).
template <class Kernel>
Kernel widest(Kernel eight_lanes, Kernel four_lanes) {
  if (cpu::has_avx512()) return eight_lanes;
  if (cpu::has_avx2_fma()) return four_lanes;
  return nullptr;
}
#endif

}  // namespace tembrix::pmath::detail
