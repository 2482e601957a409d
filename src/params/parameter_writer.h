// Writing a parameter file that the program reads back exactly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "parameters/parameter_table.h"

namespace tembrix::params {

// A value asked for: an integer (also for a real field, converted exactly), a
// real, or text (a name, or the text of a number to be parsed by the field's kind).
using RequestedValue = std::variant<std::int64_t, double, std::string>;

// A request that cannot be written; the message names the field and why
// (its width and the nearest value that fits, the closest known name, ...).
class ParameterWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The text of a parameter file, and one message per value rounded to fit.
struct ComposedFile {
  std::string text;
  std::vector<std::string> rounded;
};

// The known field name closest to name (fewest edits), for "did you mean".
std::string_view closest_parameter_name(std::string_view name);

// Parses the VALUE of NAME=VALUE for field: integers by std::from_chars
// (an integral real text such as 20.0 or 1e3 is accepted for an integer
// field); reals by std::from_chars, correctly rounded, with D or d accepted as
// the exponent letter; names as they stand. Throws ParameterWriteError on text
// that is not a number of the field's kind or is out of range of a double or
// of 64 bits.
RequestedValue parse_requested_value(const ParameterField& field, std::string_view text);

// Splits NAME=VALUE and parses VALUE for the field NAME; throws
// ParameterWriteError on a missing '=' or an unknown NAME (naming the closest).
std::pair<std::string, RequestedValue> parse_setting(std::string_view name_equals_value);

// The shortest text of at most width characters with a decimal point that
// the program reads back as exactly value: fixed (0.95, 2000.0) or with a D
// exponent (1.989D30, 1.0D-13), a digit on each side of the point where that
// fits, else the compact forms (.5, 5., 1.D5). Empty when no such text exists
// (more significant digits than the width holds, or not finite).
std::optional<std::string> exact_real_text(double value, std::size_t width);

// The value nearest to value whose exact_real_text exists, and that text.
// Never empty for a finite value.
std::pair<double, std::string> nearest_fitting_real(double value, std::size_t width);

// The text of a parameter file: the records of template_file (or, without
// one, of the bundled example: the table's labels and example values) with
// every field of settings replaced by a record of its label (columns 1-59)
// and its value from column 60 (integers and reals left-aligned, names
// left-aligned in 12 characters, reals by exact_real_text). A value that no
// text of its width holds exactly is replaced by the nearest that fits when
// round is true (with a message in rounded), else refused. Other records of
// the template are kept byte for byte, as are its line ends. Throws
// ParameterWriteError on an unknown or repeated name, a value of the wrong
// kind, an integer outside 32 bits or outside a narrow field's range (without
// round), a name longer than 12 characters or holding a line end, and a
// template that cannot be read or has fewer than 17 records.
ComposedFile compose_parameter_file(const std::vector<std::pair<std::string, RequestedValue>>& settings,
                                    const std::optional<std::filesystem::path>& template_file, bool round);

// The same over the bytes of a template (template_name names it in the
// messages), or over the bundled example when template_text is empty.
ComposedFile compose_parameter_text(const std::vector<std::pair<std::string, RequestedValue>>& settings,
                                    std::optional<std::string_view> template_text, const std::string& template_name,
                                    bool round);

// Writes composed.text to file through a temporary file in the same folder
// and a rename, so that file is either complete or as it was. Throws
// ParameterWriteError naming file when that fails.
void write_parameter_file(const std::filesystem::path& file, const ComposedFile& composed);

}  // namespace tembrix::params
