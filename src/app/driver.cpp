// The run: the phase sequence with the run's files, each phase exactly once.
// Every phase evaluates each formula with its operands and brackets as
// written and adds every sum one term at a time in its stated order, starting
// from 0.0 (the README's "Arithmetic" section); the compiler flags keep it
// from contracting or reordering any of it. That is what makes every output
// byte reproducible.
#include "app/driver.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/phase_sequence.h"
#include "equilibrium/convergence_history.h"
#include "equilibrium/ring_table.h"
#include "initstate/initial_state_file.h"
#include "initstate/negative_mass_report.h"
#include "model/run_state.h"
#include "parameters/parameter_file.h"
#include "textio/arith_fault.h"
#include "textio/units.h"

namespace tembrix {

namespace {

// The tables hold 1..max_circles circles of 1..max_bodies_per_circle bodies;
// a count outside that range is refused before any file other than the
// parameter file is touched.
bool counts_in_range(const RunParameters& p) {
  const std::string refusal = count_refusal(p);
  if (refusal.empty()) return true;
  const std::string line = refusal + "\n";
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  return false;
}

// The end of every run: files closed, console line ended.
int end_run(int status) {
  close_all_units();
  return status;
}

// The run's files: the layout's through its units, the history chunks, the
// ring table and the initial state; a raised fault ends the process after
// every phase (and the unit layer ends it before any file is opened or
// written after one).
class RunFiles final : public PhaseFiles {
 public:
  bool finished(Phase phase, RunState& state) override {
    check_arithmetic();
    if (phase == Phase::ring_table) {
      write_ring_table(state);
      check_arithmetic();
    } else if (phase == Phase::body_radii) {
      write_initial_state(state);
      check_arithmetic();
    }
    return true;
  }
  HistoryChunks history_chunks() override { return flush_history; }
  bool negative_mass(const RunState& state, int b) override {
    // A fault raised by the bodies before it still ends the run first, at
    // the report's opening; the report replaces the set-up report.
    report_negative_mass(state, b);
    return true;
  }
  bool read_input(RunState& state, CircleFile which) override { return layout_.read_input(state, which); }
  void offsets_formed(const RunState& state) override { layout_.offsets_formed(state); }
  void radius_formed(const RunState& state, int k) override { layout_.radius_formed(state, k); }
  void layout_done() override { layout_.layout_done(); }

 private:
  RunLayoutFiles layout_;
};

}  // namespace

int run(int argc, char** argv) {
  set_command_line(argc, argv);
  clear_arithmetic_faults();
  RunState state;
  set_fixed_names(state);

  if (!read_parameters(state)) {
    report_read_error(state);
    // No initial state was made: a batch script must see the failure.
    return end_run(1);
  }
  if (!counts_in_range(state.params)) return end_run(1);
  state.allocate_tables();

  RunFiles files;
  const SequenceEnd end = run_phase_sequence(state, files);
  return end_run(end.how == SequenceEnd::How::completed ? 0 : 1);
}

}  // namespace tembrix
