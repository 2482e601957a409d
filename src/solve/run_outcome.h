// The outcome of a finished run of the program, named and detailed as a
// solve of the same files names it, from what the run showed and left.
#pragma once

#include <filesystem>
#include <string_view>

#include "solve/solution.h"

namespace tembrix::solve {

// How a run in folder ended, from its exit status (negative: the signal that
// ended it), its console and its standard error: outcome, detail (the solve's
// detail of the same outcome), and the details of each outcome the run shows
// (the first negative body, its ring and mass; the read error's file, and
// its line for the parameter file; the fault's flags; the negative total of
// the ring table the run wrote, read back through the program's reader).
// An input failure of the run (its OPEN or READ diagnostic) is read-error,
// as the solve names it; a failed write or close is a fault. The values of
// the phases are not filled.
Solution run_outcome(int status, std::string_view console, std::string_view errors,
                     const std::filesystem::path& folder);

}  // namespace tembrix::solve
