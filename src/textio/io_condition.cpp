// The one message of an input/output failure.
#include "textio/io_condition.h"

#include <cstdio>

namespace tembrix {

namespace {

// Gives the operation's word together with the separator and opening parenthesis that sit between
// the error code and the file name in the heading.
const char* operation_text(IoOperation operation) {
  switch (operation) {
    case IoOperation::open: return ": OPEN(";
    case IoOperation::read: return ": READ(";
    case IoOperation::write: return ": WRITE(";
    case IoOperation::close: return ": CLOSE(";
  }
  // Reached only for a value outside the enumerators, since each named operation returns inside
  // the switch.
  return ": ?(";
}

// Gives the reason text that follows "- " on the second line of the diagnostic.
const char* condition_text(IoCondition condition) {
  switch (condition) {
    case IoCondition::file_not_found: return "file not found";
    case IoCondition::open_failed: return "file cannot be opened or created";
    case IoCondition::write_failed: return "file cannot be written (device full or write refused)";
    case IoCondition::close_failed: return "file cannot be closed";
    case IoCondition::read_failed: return "file cannot be read";
    case IoCondition::end_of_file: return "end of file reached before all values were read";
    case IoCondition::bad_integer: return "invalid integer value";
    case IoCondition::bad_real: return "invalid real value";
    case IoCondition::bad_repeat: return "invalid repeat count";
    case IoCondition::bad_constant: return "character or complex constant where a number is expected";
    case IoCondition::value_too_long: return "value text longer than 519 characters";
    case IoCondition::name_missing: return "standard input ended before a file name was given";
    case IoCondition::unit_not_open: return "unit is not connected to a file";
  }
  // Like the fallback above, reached only for a condition value that no case names.
  return "input/output failure";
}

}  // namespace

// Builds both lines from the condition's numeric value and the two texts; io_error_text and
// io_error_line only join these lines in different ways.
IoErrorLines io_error_lines(IoOperation operation, std::string_view name, IoCondition condition) {
  char number[16];
  // The code is the condition's value, zero-padded to four digits and kept within four by the
  // remainder: bad_real, 9, gives "F0009".
  std::snprintf(number, sizeof number, "F%04d", static_cast<int>(condition) % 10000);
  IoErrorLines lines;
  lines.heading = std::string("run-time error ") + number + operation_text(operation);
  lines.heading += name;
  lines.heading += ")";
  lines.reason = std::string("- ") + condition_text(condition);
  return lines;
}

std::string io_error_text(IoOperation operation, std::string_view name, IoCondition condition) {
  const IoErrorLines lines = io_error_lines(operation, name, condition);
  return "\r\n" + lines.heading + "\r\n" + lines.reason + "\r\n";
}

std::string io_error_line(IoOperation operation, std::string_view name, IoCondition condition) {
  const IoErrorLines lines = io_error_lines(operation, name, condition);
  // The lines are joined by one blank and no line ends, so the message stays on a single line.
  return lines.heading + " " + lines.reason;
}

}  // namespace tembrix
