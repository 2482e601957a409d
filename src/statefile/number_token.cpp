#include "statefile/number_token.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace tembrix::statefile {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TokenFault real_from_token(std::string_view token, double& value) {
  // Check the form by hand: from_chars alone would also take "inf", "nan" and
  // hexadecimal digits, and knows no D exponent.
  // The token in from_chars' syntax: no plus sign, e for the exponent letter.
  struct {
    char data[max_token_chars + 1];
    std::size_t len = 0;
    void operator+=(char c) { data[len++] = c; }
  } text;
  if (token.size() > max_token_chars) return TokenFault::malformed;
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    if (token[i] == '-') text += '-';
    ++i;
  }
  std::size_t digits = 0;
  bool point = false;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (is_digit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    text += c;
  }
  if (digits == 0) return TokenFault::malformed;
  if (i < token.size()) {
    const char c = token[i];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return TokenFault::malformed;
    text += 'e';
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    std::size_t exp_digits = 0;
    for (; i < token.size() && is_digit(token[i]); ++i, ++exp_digits) text += token[i];
    if (exp_digits == 0 || i < token.size()) return TokenFault::malformed;
  }
  double v = 0.0;
  const auto [end, ec] = std::from_chars(text.data, text.data + text.len, v);
  if (ec == std::errc::result_out_of_range) {
    // Only a magnitude beyond the largest double is refused; a value below the
    // smallest one reads as zero or a subnormal, as any reader of text would.
    text += '\0';
    const double probe = std::strtod(text.data, nullptr);
    if (std::isinf(probe)) return TokenFault::beyond_range;
    v = probe;
  } else if (ec != std::errc() || end != text.data + text.len) {
    return TokenFault::malformed;
  }
  value = v;
  return TokenFault::none;
}

const char* certain_real_end(const char* first, const char* last) {
  // The product writes every reserved item as this zero: one comparison.
  static constexpr std::string_view product_zero = "0.000000000000000E+000";
  if (static_cast<std::size_t>(last - first) >= product_zero.size() &&
      std::memcmp(first, product_zero.data(), product_zero.size()) == 0) {
    const char* end = first + product_zero.size();
    if (end == last || is_separator(*end)) return end;
  }
  const char* p = first;
  if (p < last && (*p == '+' || *p == '-')) ++p;
  int digits = 0;
  int whole_digits = 0;   // digits before the point
  int leading_zeros = 0;  // digits before the first nonzero one
  bool nonzero = false;
  bool point = false;
  for (; p < last; ++p) {
    const char c = *p;
    if (is_digit(c)) {
      ++digits;
      whole_digits += point ? 0 : 1;
      nonzero = nonzero || c != '0';
      leading_zeros += nonzero ? 0 : 1;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return nullptr;
  int exponent = 0;
  if (p < last && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
    ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '+' || *p == '-')) ++p;
    int exponent_digits = 0;
    for (; p < last && is_digit(*p); ++p) {
      if (++exponent_digits > 3) return nullptr;
      exponent = 10 * exponent + (*p - '0');
    }
    if (exponent_digits == 0) return nullptr;
    if (negative) exponent = -exponent;
  }
  if (p < last && !is_separator(*p)) return nullptr;
  if (static_cast<std::size_t>(p - first) > max_token_chars) return nullptr;
  // A nonzero value is below 10^(whole_digits - leading_zeros + exponent).
  if (nonzero && whole_digits - leading_zeros + exponent > 300) return nullptr;
  return p;
}

TokenFault integer_from_token(std::string_view token, std::int32_t& value) {
  if (token.size() > max_token_chars) return TokenFault::malformed;
  std::size_t start = 0;
  if (!token.empty() && token[0] == '+') start = 1;  // from_chars takes no plus sign
  if (start < token.size() && token[start] == '-' && start == 1) return TokenFault::malformed;
  const char* first = token.data() + start;
  const char* last = token.data() + token.size();
  if (first == last || (*first != '-' && !is_digit(*first))) return TokenFault::malformed;
  std::int32_t v = 0;
  const auto [end, ec] = std::from_chars(first, last, v);
  if (ec == std::errc::result_out_of_range) return TokenFault::beyond_range;
  if (ec != std::errc() || end != last) return TokenFault::malformed;
  value = v;
  return TokenFault::none;
}

}  // namespace tembrix::statefile
