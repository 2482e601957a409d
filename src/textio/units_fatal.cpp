// The failure path of the run (input and output failures, arithmetic faults,
// memory running out): a diagnostic on standard error, every unit closed,
// exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "textio/fault_flags.h"
#include "textio/units_state.h"

namespace tembrix {

namespace units_detail {

namespace {

bool failure_started = false;

const char* operation_text(IoOperation operation) {
  switch (operation) {
    case IoOperation::open: return ": OPEN(";
    case IoOperation::read: return ": READ(";
    case IoOperation::write: return ": WRITE(";
    case IoOperation::close: return ": CLOSE(";
  }
  return ": ?(";
}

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
  return "input/output failure";
}

}  // namespace

bool failure_path_started() { return failure_started; }

void fatal_named(IoOperation operation, std::string_view name, IoCondition condition) {
  failure_started = true;
  char number[16];
  std::snprintf(number, sizeof number, "F%04d", static_cast<int>(condition) % 10000);
  std::string text = "\r\nrun-time error ";
  text += number;
  text += operation_text(operation);
  text += name;
  text += ")\r\n- ";
  text += condition_text(condition);
  text += "\r\n";
  // Standard error is unbuffered; one write keeps the diagnostic in one piece.
  write_all(2, text.data(), text.size());
  close_all_units();
  std::_Exit(1);
}

}  // namespace units_detail

void fatal_io_error(IoOperation operation, int unit, IoCondition condition) {
  units_detail::fatal_named(operation, unit_name(unit), condition);
}

void fatal_out_of_memory() {
  units_detail::failure_started = true;
  // A fixed text: there may be no memory left to build one.
  static constexpr char text[] =
      "\r\nrun-time error: memory ran out\r\n- the run needs more memory than the system gives it\r\n";
  units_detail::write_all(2, text, sizeof text - 1);
  units_detail::remove_unfinished_files();
  close_all_units();
  std::_Exit(1);
}

void fatal_arithmetic_fault(int flags) {
  const char* name = arithmetic_fault_name(flags);
  std::string text = "\r\nrun-time error: arithmetic fault\r\n- ";
  text += name;
  text += "\r\n";
  // Standard error is unbuffered; one write keeps the diagnostic in one piece.
  [[maybe_unused]] ssize_t n = ::write(2, text.data(), text.size());
  close_all_units();
  std::_Exit(1);
}

}  // namespace tembrix
