#include "params/parameter_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "parameters/parameter_fields.h"
#include "textio/new_file_mode.h"

namespace tembrix::params {

namespace {

// Longest decimal significand that can be needed: 17 digits tell every double apart.
constexpr int max_significant_digits = 17;

// The shortest round-trip text of a double, or its name when it is not finite.
std::string shortest_or_name(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

std::string field_description(const ParameterField& f) {
  return "line " + std::to_string(f.line) + " (" + std::string(f.name) + ")";
}

// Whether the program's reader takes text as exactly value (bits compared, so
// -0.0 and 0.0 differ).
bool reads_back(const std::string& text, double value) {
  const auto read = real_field(text);
  if (read.status != FieldStatus::ok) return false;
  return std::memcmp(&read.value, &value, sizeof value) == 0;
}

// Digits and decimal exponent of value rounded to `digits` significant
// digits: value ~ 0.d1d2d3... x 10^point (to_chars rounds correctly).
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zero unless the value is zero ("0")
  int point = 0;       // the decimal point stands after `point` digits
};

Decimal rounded_decimal(double value, int digits) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  Decimal d;
  if (s.front() == '-') {
    d.negative = true;
    s.remove_prefix(1);
  }
  const std::size_t e = s.find('e');
  for (char c : s.substr(0, e)) {
    if (c != '.') d.digits += c;
  }
  int exponent = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
  d.point = exponent + 1;
  // Trailing zeros carry nothing; the shortest forms need them gone.
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits == "0") d.point = 1;
  return d;
}

// The decimal one unit of its last of `digits` places nearer to zero.
Decimal toward_zero(Decimal d, int digits) {
  d.digits.resize(static_cast<std::size_t>(digits), '0');
  std::size_t n = d.digits.size();
  while (n > 0 && d.digits[n - 1] == '0') d.digits[--n] = '9';
  if (n == 0) return d;  // zero has no neighbour toward zero
  --d.digits[n - 1];
  if (d.digits[0] == '0' && d.digits.size() > 1) {
    d.digits.erase(0, 1);
    --d.point;
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// The texts a decimal can be written as: fixed and with a D exponent, each in
// the readable form (a digit on each side of the point) and the compact one.
// readable receives the first kind, compact the second.
void candidate_texts(const Decimal& d, std::vector<std::string>& readable, std::vector<std::string>& compact) {
  const std::string sign = d.negative ? "-" : "";
  const auto n = static_cast<int>(d.digits.size());
  // Fixed form.
  if (d.point <= 0) {
    const std::string fraction = std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    readable.push_back(sign + "0." + fraction);
    compact.push_back(sign + "." + fraction);
  } else if (d.point >= n) {
    const std::string whole = d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
    readable.push_back(sign + whole + ".0");
    compact.push_back(sign + whole + ".");
  } else {
    const auto p = static_cast<std::size_t>(d.point);
    readable.push_back(sign + d.digits.substr(0, p) + "." + d.digits.substr(p));
  }
  // D exponent: one digit before the point.
  const std::string exponent = "D" + std::to_string(d.point - 1);
  const std::string rest = d.digits.substr(1);
  readable.push_back(sign + d.digits.substr(0, 1) + "." + (rest.empty() ? "0" : rest) + exponent);
  if (rest.empty()) compact.push_back(sign + d.digits + "." + exponent);
  // The point before the digits saves the leading digit's place for long exponents.
  compact.push_back(sign + "." + d.digits + "D" + std::to_string(d.point));
}

// The shortest text among those of at most width characters that read back
// as value, from the texts of every significand length; readable forms first.
std::optional<std::string> shortest_fitting(double value, std::size_t width, bool allow_compact) {
  std::optional<std::string> best;
  auto consider = [&](const std::string& t) {
    if (t.size() > width || (best && t.size() >= best->size())) return;
    if (reads_back(t, value)) best = t;
  };
  for (int digits = 1; digits <= max_significant_digits; ++digits) {
    std::vector<std::string> readable, compact;
    candidate_texts(rounded_decimal(value, digits), readable, compact);
    for (const auto& t : readable) consider(t);
    if (allow_compact) {
      for (const auto& t : compact) consider(t);
    }
  }
  return best;
}

std::string with_line_end(std::string record, std::string_view line_end) {
  record += line_end;
  return record;
}

// The record of field with the value text from column 60.
std::string record_of(const ParameterField& f, std::string_view value_text) {
  std::string record(f.label);
  record.resize(field_column - 1, ' ');
  record += value_text;
  return record;
}

std::int32_t narrow_limit(bool upper) {
  // The widest texts of 5 columns: 99999 and -9999 (a base#digits form of 5
  // characters reaches no further).
  return upper ? 99999 : -9999;
}

// The refusal of a value (as text) of an integer field beyond the program's 32 bits.
ParameterWriteError outside_32_bits(const ParameterField& f, const std::string& value) {
  return ParameterWriteError(field_description(f) + ": " + value +
                             " is outside the 32-bit integers -2147483648..2147483647");
}

// The value text of an integer for field, or a refusal / rounding.
std::string integer_text(const ParameterField& f, std::int64_t v, bool round, std::vector<std::string>& rounded) {
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    throw outside_32_bits(f, std::to_string(v));
  }
  std::string text = std::to_string(v);
  if (text.size() <= f.width) return text;
  const std::int64_t nearest = v > 0 ? narrow_limit(true) : narrow_limit(false);
  const std::string message = field_description(f) + ": " + text + " does not fit the " + std::to_string(f.width) +
                              " columns of the field; the nearest value that fits is " + std::to_string(nearest);
  if (!round) throw ParameterWriteError(message);
  rounded.push_back(message + ", written instead");
  return std::to_string(nearest);
}

std::string real_text(const ParameterField& f, double v, bool round, std::vector<std::string>& rounded) {
  if (!std::isfinite(v)) {
    throw ParameterWriteError(field_description(f) + ": " + shortest_or_name(v) + " is not a finite number");
  }
  if (auto text = exact_real_text(v, f.width)) return *text;
  const auto [nearest, text] = nearest_fitting_real(v, f.width);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::string asked(buf, r.ptr);
  const std::string message = field_description(f) + ": " + asked + " cannot be written exactly in the " +
                              std::to_string(f.width) + " columns of the field; the nearest value that fits is " +
                              text;
  if (!round) throw ParameterWriteError(message + " (give --round to write it)");
  rounded.push_back(message + ", written instead");
  return text;
}

std::string name_text(const ParameterField& f, const std::string& name) {
  if (name.size() > f.width) {
    throw ParameterWriteError(field_description(f) + ": the name " + in_quotes(name) + " has " +
                              std::to_string(name.size()) + " characters; the field holds " + std::to_string(f.width));
  }
  if (name.find_first_of("\r\n") != std::string::npos) {
    throw ParameterWriteError(field_description(f) + ": a name cannot hold a line end");
  }
  // Trailing blanks of a name change nothing: the program fills a short record with blanks.
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The value text of a requested value for field.
std::string value_text(const ParameterField& f, const RequestedValue& requested, bool round,
                       std::vector<std::string>& rounded) {
  if (const auto* text = std::get_if<std::string>(&requested); text && f.kind != FieldKind::name) {
    return value_text(f, parse_requested_value(f, *text), round, rounded);
  }
  switch (f.kind) {
    case FieldKind::integer:
      if (const auto* i = std::get_if<std::int64_t>(&requested)) return integer_text(f, *i, round, rounded);
      if (const auto* d = std::get_if<double>(&requested)) {
        if (!std::isfinite(*d) || std::trunc(*d) != *d) {
          throw ParameterWriteError(field_description(f) + " is an integer field; " + shortest_or_name(*d) +
                                    " is not an integer");
        }
        // Compared as doubles, before any conversion (both bounds are exact doubles): a
        // double beyond 64 bits has no integer to convert to.
        if (*d < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
            *d > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
          throw outside_32_bits(f, shortest_or_name(*d));
        }
        return integer_text(f, static_cast<std::int64_t>(*d), round, rounded);
      }
      break;
    case FieldKind::real:
      if (const auto* d = std::get_if<double>(&requested)) return real_text(f, *d, round, rounded);
      if (const auto* i = std::get_if<std::int64_t>(&requested)) {
        const double converted = static_cast<double>(*i);
        // An integer beyond 2^53 may have no double of its own: that is rounding too.
        if (converted >= 9.2233720368547758e18 || static_cast<std::int64_t>(converted) != *i) {
          const std::string message = field_description(f) + ": " + std::to_string(*i) +
                                      " has no double of its own; the nearest is " + shortest_or_name(converted);
          if (!round) throw ParameterWriteError(message + " (give --round to write it)");
          rounded.push_back(message);
        }
        return real_text(f, converted, round, rounded);
      }
      break;
    case FieldKind::name:
      if (const auto* s = std::get_if<std::string>(&requested)) return name_text(f, *s);
      throw ParameterWriteError(field_description(f) + " is a file name; give it as text");
  }
  throw ParameterWriteError(field_description(f) + ": a value of the wrong kind");
}

// The records of a file's bytes with their line ends ("\n", "\r\n" or "" for
// a last line without one): a record ends at a line feed, as the program reads it.
std::vector<std::pair<std::string, std::string>> split_records(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) {
      records.emplace_back(bytes.substr(at), "");
      break;
    }
    std::size_t end = lf;
    std::string line_end = "\n";
    if (end > at && bytes[end - 1] == '\r') {
      --end;
      line_end = "\r\n";
    }
    records.emplace_back(bytes.substr(at, end - at), line_end);
    at = lf + 1;
  }
  return records;
}

std::string read_template(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ParameterWriteError(file.string() + ": cannot open the template: " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ParameterWriteError(file.string() + ": cannot read the template");
  return bytes;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0U : 1U)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string_view closest_parameter_name(std::string_view name) {
  std::string_view best = parameter_table[0].name;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  for (const ParameterField& f : parameter_table) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
      return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    const std::size_t d = edit_distance(lower, f.name);
    if (d < best_distance) {
      best = f.name;
      best_distance = d;
    }
  }
  return best;
}

RequestedValue parse_requested_value(const ParameterField& f, std::string_view text) {
  if (f.kind == FieldKind::name) return std::string(text);
  std::string t(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  std::int64_t integer = 0;
  const auto ri = std::from_chars(begin, end, integer);
  if (ri.ptr == end && ri.ec == std::errc() && !t.empty()) return integer;
  if (ri.ptr == end && ri.ec == std::errc::result_out_of_range) {
    throw ParameterWriteError(field_description(f) + ": " + std::string(text) + " is outside 64 bits");
  }
  // D or d as the exponent letter, as in the file.
  std::replace_if(t.begin(), t.end(), [](char c) { return c == 'D' || c == 'd'; }, 'e');
  double real = 0.0;
  const auto rr = std::from_chars(begin, end, real, std::chars_format::general);
  if (t.empty() || rr.ptr != end || t.find_first_of("nN") != std::string::npos || t.find_first_of("iI") != std::string::npos) {
    throw ParameterWriteError(field_description(f) + ": " + in_quotes(text) + " is not " +
                              (f.kind == FieldKind::integer ? "an integer" : "a number"));
  }
  if (rr.ec == std::errc::result_out_of_range) {
    throw ParameterWriteError(field_description(f) + ": " + std::string(text) + " is outside the range of a double");
  }
  return real;
}

std::pair<std::string, RequestedValue> parse_setting(std::string_view setting) {
  const std::size_t eq = setting.find('=');
  if (eq == std::string_view::npos) {
    throw ParameterWriteError(in_quotes(setting) + " is not NAME=VALUE");
  }
  const std::string_view name = setting.substr(0, eq);
  const ParameterField* f = find_parameter(name);
  if (f == nullptr) {
    throw ParameterWriteError("unknown parameter " + in_quotes(name) + "; did you mean " +
                              std::string(closest_parameter_name(name)) + "?");
  }
  return {std::string(name), parse_requested_value(*f, setting.substr(eq + 1))};
}

std::optional<std::string> exact_real_text(double value, std::size_t width) {
  if (!std::isfinite(value)) return std::nullopt;
  if (auto text = shortest_fitting(value, width, false)) return text;
  return shortest_fitting(value, width, true);
}

std::pair<double, std::string> nearest_fitting_real(double value, std::size_t width) {
  if (auto text = exact_real_text(value, width)) return {value, *text};
  // Every form with as many digits as fit; the nearest of what reads back.
  std::optional<std::pair<double, std::string>> best;
  for (int digits = max_significant_digits; digits >= 1; --digits) {
    std::vector<std::string> readable, compact;
    const Decimal rounded = rounded_decimal(value, digits);
    candidate_texts(rounded, readable, compact);
    // Rounded away from zero the value may leave the doubles (near the
    // largest); the neighbour toward zero is a candidate too.
    candidate_texts(toward_zero(rounded, digits), readable, compact);
    readable.insert(readable.end(), compact.begin(), compact.end());
    for (const auto& t : readable) {
      if (t.size() > width) continue;
      const auto read = real_field(t);
      if (read.status != FieldStatus::ok || !std::isfinite(read.value)) continue;
      const double distance = std::fabs(read.value - value);
      if (!best || distance < std::fabs(best->first - value)) {
        best = {read.value, *exact_real_text(read.value, width)};
      }
    }
  }
  if (!best) return {0.0, "0.0"};
  return *best;
}

ComposedFile compose_parameter_file(const std::vector<std::pair<std::string, RequestedValue>>& settings,
                                    const std::optional<std::filesystem::path>& template_file, bool round) {
  if (!template_file) return compose_parameter_text(settings, std::nullopt, "", round);
  const std::string bytes = read_template(*template_file);
  return compose_parameter_text(settings, bytes, template_file->string(), round);
}

ComposedFile compose_parameter_text(const std::vector<std::pair<std::string, RequestedValue>>& settings,
                                    std::optional<std::string_view> template_text, const std::string& template_name,
                                    bool round) {
  std::vector<std::pair<std::string, std::string>> records;
  if (template_text) {
    records = split_records(std::string(*template_text));
    if (records.size() < parameter_table.size()) {
      throw ParameterWriteError(template_name + ": the template has " + std::to_string(records.size()) +
                                " lines; a parameter file needs " + std::to_string(parameter_table.size()));
    }
  } else {
    for (const ParameterField& f : parameter_table) records.emplace_back(record_of(f, f.example_value), "\n");
  }
  ComposedFile composed;
  std::set<std::string> seen;
  for (const auto& [name, requested] : settings) {
    const ParameterField* f = find_parameter(name);
    if (f == nullptr) {
      throw ParameterWriteError("unknown parameter " + in_quotes(name) + "; did you mean " +
                                std::string(closest_parameter_name(name)) + "?");
    }
    if (!seen.insert(name).second) throw ParameterWriteError(name + " is given twice");
    auto& record = records[static_cast<std::size_t>(f->line - 1)];
    record.first = record_of(*f, value_text(*f, requested, round, composed.rounded));
  }
  for (const auto& [record, line_end] : records) composed.text += with_line_end(record, line_end);
  return composed;
}

void write_parameter_file(const std::filesystem::path& file, const ComposedFile& composed) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw ParameterWriteError(file.string() + ": cannot create a temporary file in " + folder.string() +
                                        ": " + std::strerror(errno));
  const auto fail = [&](const std::string& what) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    throw ParameterWriteError(file.string() + ": " + what + ": " + std::strerror(saved));
  };
  std::size_t done = 0;
  while (done < composed.text.size()) {
    const ssize_t n = ::write(fd, composed.text.data() + done, composed.text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write");
    done += static_cast<std::size_t>(n);
  }
  // Created 0600 by mkstemp; a parameter file is an ordinary file of its folder.
  if (::fchmod(fd, new_file_mode()) != 0) fail("cannot set the permissions");
  if (::fsync(fd) != 0) fail("cannot write");
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    throw ParameterWriteError(file.string() + ": cannot write: " + std::strerror(saved));
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    throw ParameterWriteError(file.string() + ": cannot replace: " + std::strerror(saved));
  }
}

}  // namespace tembrix::params
