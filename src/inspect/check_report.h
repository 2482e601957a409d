// The text that `tembrix2-inspect check` prints: the rotation, the rings (a
// summary, or one line per ring), one line per check, and the verdict.
#pragma once

#include <string>

#include "inspect/state_check.h"

namespace tembrix::inspect {

// `state_name` and `rings_name` are the file names as given; `bodies` the
// number of bodies of the state.
// With per_ring a row for every ring (radius, body mass, residual); without,
// one line of their ranges, so that a state of hundreds of rings reads in a screen.
std::string check_report(const CheckResult& result, const std::string& state_name, const std::string& rings_name,
                         std::size_t bodies, double tolerance, bool per_ring = false);

}  // namespace tembrix::inspect
