/*
 * Runs the phases in one fixed order on a shared RunState. After each phase's arithmetic,
 * PhaseFiles::finished is asked whether to go on. SequenceEnd starts as stopped and becomes
 * completed only once the body radii phase is accepted. The layout and the refinement's history
 * use the same PhaseFiles object. After the ring masses, the equilibrium matrices are released
 * before the body tables are allocated, when those tables are still empty.
 */
#include "app/phase_sequence.h"

#include <algorithm>

#include "equilibrium/constants.h"
#include "equilibrium/interaction_matrix.h"
#include "equilibrium/matrix_build.h"
#include "equilibrium/ring_table.h"
#include "equilibrium/scales.h"
#include "initstate/barycentre.h"
#include "initstate/body_radii.h"
#include "initstate/code_units.h"
#include "initstate/placement.h"
#include "initstate/tilt.h"

namespace tembrix {

const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::constants: return "constants";
    case Phase::circle_layout: return "circle layout";
    case Phase::scales: return "scales";
    case Phase::interaction_matrix: return "interaction matrix";
    case Phase::refinement: return "refinement";
    case Phase::ring_table: return "ring table";
    case Phase::code_units: return "code units";
    case Phase::placement: return "placement";
    case Phase::tilt: return "tilt";
    case Phase::barycentre: return "barycentre";
    case Phase::body_radii: return "body radii";
  }
  // Reached only for a value outside the enumerators, since every listed phase returns inside the
  // switch.
  return "?";
}

SequenceEnd run_phase_sequence(RunState& state, PhaseFiles& files, int matrix_threads) {
  SequenceEnd end;
  // The elimination and the placement take as many threads as the matrix was
  // given (0: the pool's every usable CPU, for work large enough).
  const auto threads = static_cast<unsigned>(std::max(0, matrix_threads));
  set_constants(state);
  if (!files.finished(Phase::constants, state)) return end;
  if (!lay_out_circles(state, files) || !files.finished(Phase::circle_layout, state)) return end;
  set_scales(state);
  if (!files.finished(Phase::scales, state)) return end;
  // Only a positive count takes the threaded build; 0 or less takes the default one.
  if (matrix_threads > 0) {
    build_interaction_matrix_threads(state, matrix_threads);
  } else {
    build_interaction_matrix(state);
  }
  if (!files.finished(Phase::interaction_matrix, state)) return end;
  // The refinement's end is stored before finished is asked, so a sequence stopped right after it
  // still reports how the refinement went.
  end.refinement = refine_solution(state, files.history_chunks(), threads);
  if (!files.finished(Phase::refinement, state)) return end;
  set_ring_masses(state);
  if (!files.finished(Phase::ring_table, state)) return end;
  // Empty body tables mean the caller did not allocate them; only then are the matrices dropped
  // and the tables allocated here.
  if (state.bodies.omo.empty()) {
    // No later phase reads the system: its memory goes before the bodies
    // take theirs, so that the sequence never holds both.
    state.system.amat = ColumnMatrix{};
    state.system.bmat = ColumnMatrix{};
    state.allocate_body_tables();
  }
  set_code_units(state);
  if (!files.finished(Phase::code_units, state)) return end;
  place_bodies(state, threads);
  if (!files.finished(Phase::placement, state)) return end;
  tilt_bodies(state);
  if (!files.finished(Phase::tilt, state)) return end;
  move_to_barycentre(state);
  if (!files.finished(Phase::barycentre, state)) return end;
  // A negative mass ends the sequence whatever negative_mass returns; when it returns false, how
  // stays stopped.
  if (set_body_radii(state) == RadiiResult::negative_mass) {
    if (files.negative_mass(state, state.bodies.negative)) end.how = SequenceEnd::How::negative_mass;
    return end;
  }
  if (!files.finished(Phase::body_radii, state)) return end;
  end.how = SequenceEnd::How::completed;
  return end;
}

}  // namespace tembrix
