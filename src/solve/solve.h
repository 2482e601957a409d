// The solve: the run's phase sequence on the run's code, with nothing
// written. Reentrant: a solve takes no file unit, no command line and no
// fault flag of its caller, so solves may run in many threads at once and
// each gives what it gives alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/phase_sequence.h"
#include "model/run_parameters.h"
#include "solve/solution.h"
#include "textio/work_pool.h"

namespace tembrix::solve {

// A read the run cannot complete: the file as the run names it, the line the
// read failed on (0: the file did not open), and the run's message.
struct ReadFailure {
  std::string file;
  int line = 0;
  std::string message;
};

// What the run would read: its parameters (or the read error of its
// parameter file), the folder it runs in, where its radii file (iradf = 1)
// and phase input file QxStrfi0.dat (iphf = 1) are read when the solve comes
// to them, as the run reads them, or values given in their place.
struct SolveInput {
  RunParameters params;
  // Set when the parameter file does not open or read: the run's message on
  // one line. params then holds the values read before the failure.
  std::optional<ReadFailure> read_error;
  std::filesystem::path folder = ".";
  // The reals of records 1..ncirc of the radii file (iradf = 1) and of the
  // phase input file (iphf = 1) given in place of the files; fewer than
  // ncirc values end the solve as the run ends at the end of a short file.
  std::optional<std::vector<double>> radii;
  std::optional<std::vector<double>> phases;
};

// Runs the phase sequence from the constants to the body radii.
// matrix_threads is the number of threads of the interaction matrix, the
// elimination and the placement; 0 takes the run's choice (one for a small
// set-up). The calling thread's fault flags are as they were when it
// returns. A stop requested through `stop` (may be null) ends the solve in
// its interaction matrix or refinement with WorkStopped.
Solution solve(const SolveInput& input, int matrix_threads = 0, const StopToken* stop = nullptr);

// The same, ending after phase last (ok when no fault rose up to there):
// the set-up of the layout alone, for instance, costs no matrix.
Solution solve_until(const SolveInput& input, Phase last, int matrix_threads = 0, const StopToken* stop = nullptr);

// The read-error record of params as one line (the run's message of the
// read-error outcome of the parameter file).
std::string read_error_message(const RunParameters& params);

// "-3.1e31": a real with two significant digits, as the outcomes' details give totals.
std::string short_real(double value);

}  // namespace tembrix::solve
