// The input/output failures of the run and their one message: the run prints
// it on standard error before it ends, a solve returns it as its read error.
#pragma once

#include <string>
#include <string_view>

namespace tembrix {

enum class IoOperation { open, read, write, close };

// Failure conditions named in the diagnostic of an input/output failure.
enum class IoCondition : int {
  file_not_found = 2,        // must_exist on a missing file
  open_failed = 3,           // the file system refused the name or the file
  write_failed = 4,          // a write or flush failed (disk full, ...)
  close_failed = 5,
  read_failed = 6,           // the file system failed a read
  end_of_file = 7,           // a free-format read met the end of the file
  bad_integer = 8,           // an integer value text breaks the syntax or range
  bad_real = 9,              // a real value text breaks the syntax or overflows
  bad_repeat = 10,           // repeat count 0, not an integer, or while one is pending
  bad_constant = 11,         // a character or complex constant for a numeric target
  value_too_long = 12,       // a value text of more than 519 characters
  name_missing = 13,         // standard input ended before a non-blank file name came
  unit_not_open = 14,        // a write or read on a unit that no file is connected to
};

// The two lines of the diagnostic of a failure of operation on the file
// called name: "run-time error F0012: READ(radii.dat)" and
// "- value text longer than 519 characters".
struct IoErrorLines {
  std::string heading;
  std::string reason;
};
IoErrorLines io_error_lines(IoOperation operation, std::string_view name, IoCondition condition);

// The diagnostic as the run writes it on standard error: a line end, then
// both lines, each ended by CR LF.
std::string io_error_text(IoOperation operation, std::string_view name, IoCondition condition);

// The diagnostic on one line, its two lines joined by a blank: the message a
// solve gives for the failure the run would report.
std::string io_error_line(IoOperation operation, std::string_view name, IoCondition condition);

}  // namespace tembrix
