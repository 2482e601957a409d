// The solve: the run's phases, in the run's order and on the run's code, with
// nothing written. Reentrant: a solve takes no file unit, no command line and
// no fault flag of its caller, so solves may run in many threads at once and
// each gives what it gives alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/run_parameters.h"
#include "solve/solution.h"
#include "textio/work_pool.h"

namespace tembrix::solve {

// What the run would read: its parameters (or the read error of its parameter
// file) and, when iradf = 1 or iphf = 1, the values of its radii and phase files.
struct SolveInput {
  RunParameters params;
  // Set when the parameter file does not read: the run's read-error record,
  // its lines joined. params then holds the values read before the failure.
  std::optional<std::string> read_error;
  // The reals of records 1, 2, ... of the radii file (used when iradf = 1) and
  // of the phase input file (used when iphf = 1); fewer than ncirc values end
  // the solve as the run ends on a short file, with the reason in *_fault
  // when the file broke off on a value the run cannot read.
  std::vector<double> radii;
  std::vector<double> phases;
  std::string radii_fault;
  std::string phase_fault;
};

// Runs the phases from the constants to the body radii. matrix_threads is the
// number of threads of the interaction matrix; 0 takes the run's choice
// (one for a small set-up). The calling thread's fault flags are as they were
// when it returns. A stop requested through `stop` (may be null) ends the
// solve in its interaction matrix or refinement with WorkStopped.
Solution solve(const SolveInput& input, int matrix_threads = 0, const StopToken* stop = nullptr);

// The read-error record of params as one line (the run's message of the
// read_error outcome).
std::string read_error_line(const RunParameters& params);

// "-3.1e31": a real with two significant digits, as the outcomes' details give totals.
std::string short_real(double value);

}  // namespace tembrix::solve
