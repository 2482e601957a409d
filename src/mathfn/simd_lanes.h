// The vector operations the batch kernels are written in, one set per register
// width: the file that includes this header is compiled for one instruction set
// (-mavx512f -mavx512dq, or -mavx2 -mfma) and gets that set's Lanes. Additions,
// subtractions and products are the vector types' own operators (elementwise
// IEEE operations; the program compiles without contraction); a fused
// multiply-add is always written out. Everything here has internal linkage and
// is made of intrinsics only, so no instruction of one set can reach code that
// runs on a CPU without it. Built on x86-64 only (cpu_features.h).
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace tembrix::pmath::detail {

namespace {

#if defined(__AVX512F__) && defined(__AVX512DQ__)

// Eight doubles; a lane mask is a mask register.
struct Lanes {
  static constexpr int width = 8;
  using V = __m512d;
  using I = __m512i;  // eight 64-bit integers
  using M = __mmask8;

  static V splat(double v) { return _mm512_set1_pd(v); }
  static I splat_i(std::int64_t v) { return _mm512_set1_epi64(v); }
  static M first(int lanes) { return static_cast<M>((1u << lanes) - 1u); }
  // p[0..lanes-1] (1 <= lanes <= width), the other lanes `fill`; nothing past
  // p + lanes is read.
  static V load(const double* p, int lanes, double fill) {
    return lanes == width ? _mm512_loadu_pd(p) : _mm512_mask_loadu_pd(splat(fill), first(lanes), p);
  }
  // Stores the first `lanes` lanes of v; nothing past p + lanes is written.
  static void store(double* p, int lanes, V v) {
    if (lanes == width) {
      _mm512_storeu_pd(p, v);
    } else {
      _mm512_mask_storeu_pd(p, first(lanes), v);
    }
  }
  static I bits(V v) { return _mm512_castpd_si512(v); }
  static V of_bits(I i) { return _mm512_castsi512_pd(i); }
  static V fma(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
  // The masked forms with every lane set: the plain ones start from an
  // undefined register, which g++ 12 reports as maybe uninitialised.
  static V sqrt(V a) { return _mm512_mask_sqrt_pd(a, 0xff, a); }
  // Signed 64-bit a > b.
  static M greater(I a, I b) { return _mm512_cmpgt_epi64_mask(a, b); }
  static M equal(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
  // Lanes whose bit `Bit` is set.
  template <int Bit>
  static M bit_set(I a) { return _mm512_movepi64_mask(shift_left<63 - Bit>(a)); }
  template <int Bits>
  static I shift_left(I a) { return _mm512_mask_slli_epi64(a, 0xff, a, Bits); }
  // Bitwise and and exclusive or of doubles' bits.
  static V and_bits(V a, V b) { return _mm512_and_pd(a, b); }
  static V xor_bits(V a, V b) { return _mm512_xor_pd(a, b); }
  static M both(M a, M b) { return static_cast<M>(a & b); }
  static M first_not_second(M a, M b) { return static_cast<M>(a & ~b); }
  // Per lane: if_set where m is set, otherwise if_clear.
  static V select(M m, V if_clear, V if_set) { return _mm512_mask_blend_pd(m, if_clear, if_set); }
  // Bit k set where lane k of m is.
  static int to_bits(M m) { return m; }
  // t[index[k] mod 32] in every lane, for a table of 32 entries: two permutes
  // over 16 entries each (they read the index's low 4 bits only) and a blend
  // on bit 4, which take a fraction of the time of a gather on CPUs that
  // split 512-bit work in halves.
  static V lookup32(const double* t, I index) {
    const V low = _mm512_permutex2var_pd(_mm512_loadu_pd(t), index, _mm512_loadu_pd(t + 8));
    const V high = _mm512_permutex2var_pd(_mm512_loadu_pd(t + 16), index, _mm512_loadu_pd(t + 24));
    return _mm512_mask_blend_pd(bit_set<4>(index), low, high);
  }
};

#elif defined(__AVX2__) && defined(__FMA__)

// Four doubles; a lane mask is a vector of all-ones or all-zeros lanes.
struct Lanes {
  static constexpr int width = 4;
  using V = __m256d;
  using I = __m256i;  // four 64-bit integers
  using M = __m256i;

  static V splat(double v) { return _mm256_set1_pd(v); }
  static I splat_i(std::int64_t v) { return _mm256_set1_epi64x(v); }
  static M first(int lanes) {
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(lanes), _mm256_setr_epi64x(0, 1, 2, 3));
  }
  static V load(const double* p, int lanes, double fill) {
    if (lanes == width) return _mm256_loadu_pd(p);
    const M m = first(lanes);
    return select(m, splat(fill), _mm256_maskload_pd(p, m));
  }
  static void store(double* p, int lanes, V v) {
    if (lanes == width) {
      _mm256_storeu_pd(p, v);
    } else {
      _mm256_maskstore_pd(p, first(lanes), v);
    }
  }
  static I bits(V v) { return _mm256_castpd_si256(v); }
  static V of_bits(I i) { return _mm256_castsi256_pd(i); }
  static V fma(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
  static V sqrt(V a) { return _mm256_sqrt_pd(a); }
  static M greater(I a, I b) { return _mm256_cmpgt_epi64(a, b); }
  static M equal(V a, V b) { return _mm256_castpd_si256(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)); }
  template <int Bit>
  static M bit_set(I a) { return _mm256_cmpgt_epi64(_mm256_setzero_si256(), shift_left<63 - Bit>(a)); }
  template <int Bits>
  static I shift_left(I a) { return _mm256_slli_epi64(a, Bits); }
  static V and_bits(V a, V b) { return _mm256_and_pd(a, b); }
  static V xor_bits(V a, V b) { return _mm256_xor_pd(a, b); }
  static M both(M a, M b) { return _mm256_and_si256(a, b); }
  static M first_not_second(M a, M b) { return _mm256_andnot_si256(b, a); }
  static V select(M m, V if_clear, V if_set) { return _mm256_blendv_pd(if_clear, if_set, _mm256_castsi256_pd(m)); }
  static int to_bits(M m) { return _mm256_movemask_pd(_mm256_castsi256_pd(m)); }
  static V lookup32(const double* t, I index) {
    return _mm256_i64gather_pd(t, _mm256_and_si256(index, _mm256_set1_epi64x(31)), 8);
  }
};

#else
#error "simd_lanes.h needs -mavx512f -mavx512dq or -mavx2 -mfma"
#endif

// An unevaluated sum hi + lo in every lane.
struct DdLanes {
  Lanes::V hi;
  Lanes::V lo;
};

// The error-free transformations of double_double.h, lane by lane.
inline DdLanes fast_two_sum_lanes(Lanes::V a, Lanes::V b) {
  const Lanes::V s = a + b;
  return {s, b - (s - a)};
}

inline DdLanes two_sum_lanes(Lanes::V a, Lanes::V b) {
  const Lanes::V s = a + b;
  const Lanes::V bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

inline DdLanes two_prod_lanes(Lanes::V a, Lanes::V b) {
  const Lanes::V p = a * b;
  return {p, Lanes::fma(a, b, -p)};
}

// Bits 0..lanes-1 set.
inline std::uint64_t low_bits(int lanes) { return lanes >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lanes) - 1; }

// Runs kernel(x + g, out + g, lanes) over x[0..n-1] (0 <= n <= 64) a register
// at a time, the last one partial; returns the undecided lanes' bits.
template <class Kernel>
inline std::uint64_t over_batch(const double* x, double* out, int n, Kernel kernel) {
  std::uint64_t undecided = 0;
  for (int g = 0; g < n; g += Lanes::width) {
    const int lanes = n - g < Lanes::width ? n - g : Lanes::width;
    undecided |= static_cast<std::uint64_t>(kernel(x + g, out + g, lanes)) << g;
  }
  return undecided;
}

}  // namespace

}  // namespace tembrix::pmath::detail
