// The two builds of the fast sine and cosine, one per instruction set.
#pragma once

#include <cstdint>

namespace tembrix::pmath::detail {

// sin x (cosine false) or cos x (cosine true) for 2^-27 <= |x| < 2^20: stores
// the correctly rounded value in *out and returns true, or returns false when
// the error bound cannot decide the rounding (the caller then computes it
// exactly). Both give the same bits and the same decision; the first needs a
// CPU with fused multiply-add instructions.
bool sincos_fast_fma(double x, bool cosine, double* out);
bool sincos_fast_plain(double x, bool cosine, double* out);

// The fast cosine of x[0..n-1] (n a multiple of 4, at most 64), four lanes at a
// time, each lane bit for bit and decision for decision as sincos_fast_fma.
// Stores out[k] where decided and returns a mask with bit k set where not; an
// undecided out[k] is x[k] or untouched, so x and out may be the same array.
// Needs a CPU with AVX2 and fused multiply-add instructions; built on x86-64
// only (cpu_features.h).
std::uint64_t cos_batch_avx2(const double* x, double* out, int n);

}  // namespace tembrix::pmath::detail
