// The report of a body whose mass came out negative.
#pragma once

#include <string>
#include <string_view>

#include "model/run_state.h"

namespace tembrix {

// The fixed texts of the record, in its order: the title, the label before
// the body's number and the label before its mass (the title has two blanks
// before the program name and one after "***").
inline constexpr std::string_view negative_mass_title = "*05Qx Computing Error of Programm  Tembrix2 *** ";
inline constexpr std::string_view negative_mass_body_label = " after terminal step the mass of body k = ";
inline constexpr std::string_view negative_mass_omo_label = " omo(k) = ";

// The negative-mass record of body b as the report file receives it (its
// lines each ended by CR LF).
std::string negative_mass_record(const RunState& state, int b);

// Writes the negative-mass record of body b to the report file (replacing
// what it held) and to the console, then closes the report file.
void report_negative_mass(const RunState& state, int b);

}  // namespace tembrix
