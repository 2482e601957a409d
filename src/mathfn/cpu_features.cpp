#include "mathfn/cpu_features.h"

#include <cstdlib>  // the C library's identity: __GLIBC__

#if TEMBRIX_X86_PATHS && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
// The header is written in C: its _Bool is no type in clang's C++ (g++ takes
// it as an extension).
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#define TEMBRIX_GLIBC_CPU_FEATURES 1
#else
#define TEMBRIX_GLIBC_CPU_FEATURES 0
#endif

namespace tembrix::pmath::cpu {

namespace {

struct Features {
  bool fma = false;
  bool avx2_fma = false;
  bool avx512 = false;
};

// Asked once. __builtin_cpu_init first: a caller may run in a static
// initialiser before the compiler's runtime has asked the CPU itself.
Features detect() {
  Features f;
#if TEMBRIX_X86_PATHS
  __builtin_cpu_init();
  f.fma = __builtin_cpu_supports("fma");
  f.avx2_fma = f.fma && __builtin_cpu_supports("avx2");
  // The compiler's runtime reports AVX-512 only where the system saves the
  // mask and wide registers.
  f.avx512 = f.avx2_fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
#endif
  return f;
}

const Features& features() {
  static const Features f = detect();
  return f;
}

}  // namespace

bool has_fma() { return features().fma; }

bool has_avx2_fma() { return features().avx2_fma; }

bool has_avx512() { return features().avx512; }

bool libc_pow_has_fma() {
#if TEMBRIX_GLIBC_CPU_FEATURES
  static const bool fma = CPU_FEATURE_ACTIVE(FMA) && CPU_FEATURE_ACTIVE(AVX2);
  return fma;
#else
  return false;
#endif
}

}  // namespace tembrix::pmath::cpu
