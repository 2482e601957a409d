/*
 * Reads free-format values from a unit into the given targets, passing any fault of the scan to
 * fatal_io_error.
 */
#include "textio/free_format_input.h"

#include "textio/free_format_scanner.h"
#include "textio/units.h"

namespace tembrix {

void read_values(int unit, std::initializer_list<ReadTarget> targets) {
  UnitSource source(unit);
  const auto fault = scan_values(source, std::span<const ReadTarget>(targets.begin(), targets.size()));
  if (fault) fatal_io_error(IoOperation::read, unit, *fault);
}

}  // namespace tembrix
