// The one place that asks the CPU what it can run: the x86-64 instruction sets
// that the faster paths of the sine, cosine and power are compiled for. Those
// paths give the same bits as the plain ones; they are only faster.
#pragma once

// 1 where the x86-64 paths (target attributes, <immintrin.h>, -mfma) are built;
// on any other target they are left out and the plain paths run.
#if defined(__x86_64__)
#define TEMBRIX_X86_PATHS 1
#else
#define TEMBRIX_X86_PATHS 0
#endif

namespace tembrix::pmath::cpu {

// The environment variable TEMBRIX_VECTOR_LANES=4 (or 1) narrows the answers
// below to the four-lane paths (or the scalar ones) on a wider CPU; a
// development aid: the paths give the same bits, and it lets one machine show
// that for whole runs.

// True on an x86-64 CPU with fused multiply-add instructions (FMA3); false on
// any other CPU, including targets where no such path is built.
bool has_fma();

// True on an x86-64 CPU with AVX2 and FMA3, which the four-lane paths need
// together; false elsewhere.
bool has_avx2_fma();

// True on an x86-64 CPU with AVX-512 foundation and doubleword/quadword
// instructions (whose operating system saves their registers), AVX2 and FMA3,
// which the eight-lane paths need together; false elsewhere.
bool has_avx512();

// True when the C library's pow runs its fused multiply-add code path: glibc
// 2.33 or later on x86-64 (which says which features it uses, its tunables
// included) with FMA and AVX2 both active, the pair glibc's choice of pow
// asks for. False elsewhere, and where the library cannot say: the caller then
// assumes the plain path, whose error bound is the wider one.
bool libc_pow_has_fma();

}  // namespace tembrix::pmath::cpu
