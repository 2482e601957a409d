// What a run in a folder would read, for a solve of the same files: the
// parameter file through the run's own record reader, streamed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "solve/solve.h"

namespace tembrix::solve {

// The parameters of a parameter file's text; the radii and phase files are
// read from folder when the solve comes to them. A read error names the
// parameter file file_name, as the run names its parameter file.
SolveInput input_from_text(std::string_view parameter_text, const std::filesystem::path& folder,
                           const std::string& file_name = "Tembrix2.dat");

// The parameter file, read record by record as the run reads Tembrix2.dat
// (a file that does not open is the run's OPEN message naming it), its folder
// the run's folder.
SolveInput read_solve_input(const std::filesystem::path& parameter_file);

}  // namespace tembrix::solve
