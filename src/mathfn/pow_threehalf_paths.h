// The code paths behind pow_threehalf, one per instruction set, so that each
// can be checked against the others on a machine that has them all.
#pragma once

#include <cstdint>

namespace tembrix::pmath::threehalf_paths {

// True when the CPU runs the fused multiply-add path, the four-lane path and
// the eight-lane path (simd_batches.h has the batches themselves).
bool fma_available();
bool avx2_available();
bool avx512_available();

// try_pow_threehalf with Dekker's products: any x86-64 (or other) CPU.
bool try_portable(double x, double* out);

// try_pow_threehalf with fused multiply-adds, on the margins of the C
// library's plain path. Only when fma_available().
bool try_fma(double x, double* out);

// try_fma on the narrower margins of the C library's fused multiply-add path
// (pow_threehalf_limits.h: library_fma). Only when fma_available().
bool try_fma_library_fma(double x, double* out);

// True when try_pow_threehalf takes the margins of the library's fused
// multiply-add path, because the library runs that path (cpu_features.h).
bool library_fma_in_use();

}  // namespace tembrix::pmath::threehalf_paths
