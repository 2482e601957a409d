// The phases of a run in their one order. A run is this sequence with its
// writers and its fault checks that end the process; a solve is the same
// sequence with no file written, each check a return.
#pragma once

#include "equilibrium/circle_layout.h"
#include "equilibrium/refinement.h"
#include "model/run_state.h"

namespace tembrix {

// The phases, in the order they run.
enum class Phase {
  constants,
  circle_layout,
  scales,
  interaction_matrix,
  refinement,
  ring_table,  // the ring masses and the total mass; the run writes the ring table after them
  code_units,
  placement,
  tilt,
  barycentre,
  body_radii,  // the run writes the initial-state file after them
};

// The phase's name in messages: "circle layout", "ring table", ...
const char* phase_name(Phase phase);

// What a sequence does beside the arithmetic of the phases: the files of the
// layout (LayoutFiles), the refinement's history, and after each phase the
// fault check and that phase's files.
class PhaseFiles : public LayoutFiles {
 public:
  // After phase (its values in state): checks the fault flags and writes
  // the phase's files; false ends the sequence there.
  virtual bool finished(Phase phase, RunState& state) = 0;
  // Where the refinement's history chunks go (null: nowhere).
  virtual HistoryChunks history_chunks() = 0;
  // Body b came out with a negative mass: reports it; false when a fault
  // raised before it ends the sequence instead.
  virtual bool negative_mass(const RunState& state, int b) = 0;

 protected:
  ~PhaseFiles() = default;
};

// How a sequence ended, and how its refinement did (when it ran).
struct SequenceEnd {
  enum class How { completed, negative_mass, stopped } how = How::stopped;
  RefinementEnd refinement;
};

// Runs the phases from the constants to the body radii on state, whose
// parameters are read and counts checked and whose circle tables are
// allocated (the body tables too, or they are allocated, in place of the
// equilibrium system, once the ring table is formed). matrix_threads is the
// number of threads of the interaction matrix, the elimination and the
// placement; 0 takes the run's choice.
SequenceEnd run_phase_sequence(RunState& state, PhaseFiles& files, int matrix_threads = 0);

}  // namespace tembrix
