#include "mathfn/cpu_features.h"

#include <cstdio>
#include <cstdlib>  // std::getenv; the C library's identity: __GLIBC__
#include <cstring>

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

// The widest vector path allowed by TEMBRIX_VECTOR_LANES: 8 (or unset) any,
// 4 the four-lane paths at most, 1 the scalar paths only. Every path gives
// the same bits, and this lets one machine show it for whole runs. Any other
// value is reported and ignored.
[[maybe_unused]] int lanes_allowed() {  // unused where there is no vector path (aarch64)
  const char* v = std::getenv("TEMBRIX_VECTOR_LANES");
  if (v == nullptr || std::strcmp(v, "8") == 0) return 8;
  if (std::strcmp(v, "4") == 0) return 4;
  if (std::strcmp(v, "1") == 0) return 1;
  std::fprintf(stderr, "TEMBRIX_VECTOR_LANES=%s ignored: it takes 8, 4 or 1\n", v);
  return 8;
}

// Asked once. __builtin_cpu_init first: a caller may run in a static
// initialiser before the compiler's runtime has asked the CPU itself.
Features detect() {
  Features f;
#if TEMBRIX_X86_PATHS
  __builtin_cpu_init();
  const int lanes = lanes_allowed();
  f.fma = __builtin_cpu_supports("fma");
  f.avx2_fma = lanes >= 4 && f.fma && __builtin_cpu_supports("avx2");
  // The compiler's runtime reports AVX-512 only where the system saves the
  // mask and wide registers.
  f.avx512 = lanes >= 8 && f.avx2_fma && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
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
