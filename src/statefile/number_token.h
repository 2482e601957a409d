// The number syntax of the state files, one token at a time: what a token of
// a real or an integer may look like and the value it stands for. The token
// scanner and the split reader both read their numbers through these, so a
// number reads the same whichever path reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tembrix::statefile {

// The separators between numbers: blanks and line ends (LF or CR LF);
// nothing else separates.
inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The longest token accepted: far more than any number needs (a double
// written with 17 digits and a 4-digit exponent is under 30 characters).
inline constexpr std::size_t max_token_chars = 64;

// Why a token is not the number it should be. A token of more than
// max_token_chars characters is malformed, whatever it holds.
enum class TokenFault { none, malformed, beyond_range };

// A real: an optional sign, digits with at most one decimal point, and an
// optional exponent introduced by E, D, e or d with an optional sign and at
// least one digit; integers are reals too. The nearest double is stored in
// `value`; a magnitude beyond the largest double is beyond_range, one below
// the smallest reads as zero or a subnormal. `value` is left alone on a fault.
TokenFault real_from_token(std::string_view token, double& value);

// Where the token that begins at `first` ends (at `last` or at a separator),
// when it is certain without converting it that real_from_token takes it: its
// form is a real's, and its magnitude is below 1e300 (or it is zero with an
// exponent of at most three digits), so that it cannot be beyond the range of
// a double. Nullptr when that is not certain, the token may still be a real.
// For reading a number whose value is not kept, in a fraction of the time.
const char* certain_real_end(const char* first, const char* last);

// A 32-bit signed integer: an optional sign and decimal digits. `value` is
// left alone on a fault.
TokenFault integer_from_token(std::string_view token, std::int32_t& value);

}  // namespace tembrix::statefile
