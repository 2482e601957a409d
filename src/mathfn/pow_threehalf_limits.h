// Where the fast power 1.5 may answer and how far from a midpoint it must stay
// (the derivation is in pow_threehalf.cpp), shared by its scalar and vector
// paths.
#pragma once

#include <cstdint>

namespace tembrix::pmath::threehalf_limits {

// The fast path takes low <= bits(x) < high (doubles that are positive and
// finite order like their bits; everything negative, infinite or NaN falls
// outside), and y when t * margin does not move it; inside the core,
// core_low <= bits(x) < core_high, when t * core_margin does not move it (a
// core as wide as the range, with the same margin, where one margin holds).
struct Limits {
  std::uint64_t low;
  std::uint64_t high;
  double margin;
  std::uint64_t core_low;
  std::uint64_t core_high;
  double core_margin;
};

constexpr std::uint64_t bits_of_power_of_two(int e) { return static_cast<std::uint64_t>(1023 + e) << 52; }

// Agreeing with the library: 2^-64 <= x < 2^64, |t| below 32/33 of a half gap,
// so that y is accepted only 1/66 ULP (0.01515) or more from every midpoint,
// beyond the library's 0.0141 ULP excess over half an ULP on this range.
inline constexpr Limits library{bits_of_power_of_two(-64), bits_of_power_of_two(64), 33.0 / 32.0,
                                bits_of_power_of_two(-64), bits_of_power_of_two(64), 33.0 / 32.0};

// Agreeing with the library's fused multiply-add path (glibc on a CPU with FMA
// and AVX2, pow_threehalf.cpp, step 3): its excess over half an ULP is below
// 0.00886 ULP from its exp plus |1.5 log x| 1.3 2^-15 ULP from its log. On
// 2^-64 <= x < 2^64 that is 0.01150 ULP: margin 1 + 13/512 accepts y only
// (13/512) / (2 (1 + 13/512)) = 0.01238 ULP or more from every midpoint. On
// the core 2^-24 <= x < 2^24 (every base of the largest case's matrix: b lies
// within [4e-5, 1.1e6] there) it is 0.00985 ULP: margin 1 + 11/512 accepts y
// 0.01052 ULP or more from every midpoint. Both margins are exact doubles.
inline constexpr Limits library_fma{bits_of_power_of_two(-64), bits_of_power_of_two(64), 1.0 + 13.0 / 512.0,
                                    bits_of_power_of_two(-24), bits_of_power_of_two(24), 1.0 + 11.0 / 512.0};

// Without a library to agree with, the margin covers the fast value's own error
// only: |t| * (1 + 2^-40) within the half gap h leaves |t| <= h (1 - 2^-41), and
// the error d of the fast value is below 2^-101.9 |y| <= 2^-47.9 h (a gap is at
// least 2^-53 |y|), so y + t + d stays strictly inside y's rounding interval: y
// is the correctly rounded x^1.5. Undecided are only values within 2^-41 of a
// half gap of a midpoint, and the exact midpoints themselves. No library error
// bounds the range here: 2^-600 <= x < 2^600 keeps x^1.5 within [2^-900, 2^900].
inline constexpr Limits tight{bits_of_power_of_two(-600), bits_of_power_of_two(600), 1.0 + 0x1p-40,
                              bits_of_power_of_two(-600), bits_of_power_of_two(600), 1.0 + 0x1p-40};

}  // namespace tembrix::pmath::threehalf_limits
