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

}  // namespace

bool failure_path_started() { return failure_started; }

void fatal_named(IoOperation operation, std::string_view name, IoCondition condition) {
  failure_started = true;
  const std::string text = io_error_text(operation, name, condition);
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
