// The report of a body whose mass came out negative.
#pragma once

#include <string>

#include "model/run_state.h"

namespace tembrix {

// The negative-mass record of body b as the report file receives it (its
// lines each ended by CR LF).
std::string negative_mass_record(const RunState& state, int b);

// Writes the negative-mass record of body b to the report file (replacing
// what it held) and to the console, then closes the report file.
void report_negative_mass(const RunState& state, int b);

}  // namespace tembrix
