// The two forms tembrix2-params show prints a report in.
#pragma once

#include <string>

#include "params/parameter_report.h"

namespace tembrix::params {

// A table of the fields (line, name, the value columns in [brackets] with
// blanks shown as a middle dot, value, unit, meaning), then one line per
// finding and a count of each severity.
std::string report_text(const ParameterReport& report);

// One JSON object {"fields": [{"line", "name", "raw", "value", "unit",
// "meaning"}...], "findings": [{"line", "name", "severity", "message"}...]},
// ended by a line feed. Raw text keeps every byte: control characters and
// code 0 are escaped, and each byte of 128 or more stands for the character
// of that code (Latin-1), so any file gives valid JSON. Integers and reals are
// JSON numbers (reals in their shortest round-trip form), names strings, a
// field not read null.
std::string report_json(const ParameterReport& report);

// The shortest decimal text that reads back to exactly value (std::to_chars).
std::string shortest_text(double value);

}  // namespace tembrix::params
