// The warnings on a set-up that do not depend on how its parameter file is
// written: values that make no sense for the run, and computed circles on or
// inside the one before. tembrix2-params show gives them beside the traps of
// the file's columns; the scan and the sweep's summary give them per case.
#pragma once

#include <string>
#include <vector>

#include "model/run_parameters.h"
#include "solve/solution.h"

namespace tembrix::solve {

struct SetUpWarning {
  std::string field;    // the parameter it is about ("drad", "fcen", ...)
  std::string message;  // what the run does with it, one sentence
};

// The warnings on params, in record order of their fields. solution is a
// solve of params at least up to the circle layout (for the radii); a
// solution without the layout gives no warning on the circles.
std::vector<SetUpWarning> setup_warnings(const RunParameters& params, const Solution& solution);

// The warnings as one line: "field: message | field: message" (messages hold
// semicolons, never a bar), empty when none.
std::string warnings_line(const std::vector<SetUpWarning>& warnings);

}  // namespace tembrix::solve
