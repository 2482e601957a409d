/*
 * Clears, tests and names the floating-point fault flags, and saves and restores them around a
 * scope.
 */
#include "textio/fault_flags.h"

#include <cfenv>

namespace tembrix {

namespace {
constexpr int fault_flags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
}  // namespace

void clear_arithmetic_faults() { std::feclearexcept(fault_flags); }

int raised_arithmetic_faults() { return std::fetestexcept(fault_flags); }

const char* arithmetic_fault_name(int flags) {
  if (flags & FE_INVALID) return "invalid floating-point operation (or a domain error of sin, cos or pow)";
  if (flags & FE_DIVBYZERO) return "floating-point division by zero";
  return "floating-point overflow";
}

FaultFlagsGuard::FaultFlagsGuard() : saved_(std::fetestexcept(fault_flags)) {}

// Flags raised inside the scope are cleared, and any that were set at construction are raised
// again.
FaultFlagsGuard::~FaultFlagsGuard() {
  std::feclearexcept(fault_flags);
  if (saved_) std::feraiseexcept(saved_);
}

}  // namespace tembrix
