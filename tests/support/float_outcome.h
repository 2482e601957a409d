// A floating-point call's result bits together with the IEEE flags it raised:
// the two things that the program's functions must share with the C library's.
#pragma once

#include <bit>
#include <cfenv>
#include <cstdint>

namespace tembrix::test {

struct FloatOutcome {
  std::uint64_t bits;
  int flags;
};

// Calls f() with every flag cleared and returns its result's bits and the flags
// raised. The result passes through a volatile so that the call is complete
// before the flags are read.
template <class F>
FloatOutcome outcome_of(F f) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile double r = f();
  const int flags = std::fetestexcept(FE_ALL_EXCEPT);
  return {std::bit_cast<std::uint64_t>(static_cast<double>(r)), flags};
}

}  // namespace tembrix::test
