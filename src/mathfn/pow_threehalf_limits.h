// Where the fast power 1.5 may answer and how far from a midpoint it must stay
// (the derivation is in pow_threehalf.cpp), shared by its scalar and vector
// paths.
#pragma once

#include <cstdint>

namespace tembrix::pmath::threehalf_limits {

// The fast path takes low <= bits(x) < high (doubles that are positive and
// finite order like their bits; everything negative, infinite or NaN falls
// outside), and y when t * margin does not move it.
struct Limits {
  std::uint64_t low;
  std::uint64_t high;
  double margin;
};

constexpr std::uint64_t bits_of_power_of_two(int e) { return static_cast<std::uint64_t>(1023 + e) << 52; }

// Agreeing with the library: 2^-64 <= x < 2^64, |t| below 32/33 of a half gap,
// so that y is accepted only 1/66 ULP (0.01515) or more from every midpoint,
// beyond the library's 0.0141 ULP excess over half an ULP on this range.
inline constexpr Limits library{bits_of_power_of_two(-64), bits_of_power_of_two(64), 33.0 / 32.0};

// Without a library to agree with, the margin covers the fast value's own error
// only: |t| * (1 + 2^-40) within the half gap h leaves |t| <= h (1 - 2^-41), and
// the error d of the fast value is below 2^-101.9 |y| <= 2^-47.9 h (a gap is at
// least 2^-53 |y|), so y + t + d stays strictly inside y's rounding interval: y
// is the correctly rounded x^1.5. Undecided are only values within 2^-41 of a
// half gap of a midpoint, and the exact midpoints themselves. No library error
// bounds the range here: 2^-600 <= x < 2^600 keeps x^1.5 within [2^-900, 2^900].
inline constexpr Limits tight{bits_of_power_of_two(-600), bits_of_power_of_two(600), 1.0 + 0x1p-40};

}  // namespace tembrix::pmath::threehalf_limits
