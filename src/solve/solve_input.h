// What a run in a folder would read, for a solve of the same files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "solve/solve.h"

namespace tembrix::solve {

// The reals of the first count records of free-format text (an integer, then
// a real, each record; the integer discarded), read as the run reads its radii
// and phase files. Stops at the first read that fails, naming the condition in fault.
struct RecordReals {
  std::vector<double> values;
  std::string fault;  // empty when count values were read
};
RecordReals read_record_reals(std::string_view text, int count);

// The parameters of a parameter file's text, and the radii file (when
// iradf = 1) and the phase input file QxStrfi0.dat (when iphf = 1) of folder,
// read as a run in that folder reads them.
SolveInput input_from_text(std::string_view parameter_text, const std::filesystem::path& folder);

// The parameter file, and beside it the radii file (when iradf = 1) and the
// phase input file QxStrfi0.dat (when iphf = 1), read as a run in that folder
// reads them. Throws std::runtime_error when the parameter file cannot be
// opened (the run ends with a diagnostic there).
SolveInput read_solve_input(const std::filesystem::path& parameter_file);

}  // namespace tembrix::solve
