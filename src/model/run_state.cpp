/*
 * Sizes and zero-fills the run's circle, equilibrium-system and body tables from params.ncirc and
 * params.nbc, and sets the fixed file names. Both allocation parts read params, so the parameters
 * must be read before either runs.
 */
#include "model/run_state.h"

#include <cstddef>
#include <cstring>

namespace tembrix {

void RunState::allocate_tables() {
  allocate_circle_tables();
  allocate_body_tables();
}

void RunState::allocate_circle_tables() {
  const auto n = static_cast<std::size_t>(params.ncirc);
  const auto m = static_cast<std::size_t>(params.nbc);
  circles.ncirc = params.ncirc;
  circles.nbc = params.nbc;
  // n + 1 entries, so that circle ncirc is a valid index and entry 0 stays unused.
  for (auto* table : {&circles.rad, &circles.rrel, &circles.cmass, &circles.xm, &circles.dxm}) {
    table->assign(n + 1, 0.0);
  }
  circles.phi_table.assign(n * m, 0.0);
  system.amat.allocate(params.ncirc);
  system.bmat.allocate(params.ncirc);
}

void RunState::allocate_body_tables() {
  const auto n = static_cast<std::size_t>(params.ncirc);
  const auto m = static_cast<std::size_t>(params.nbc);
  // nbtot = n*m + 1 bodies plus entry 0; e.g. 2 circles of 3 bodies gives 8 entries, bodies 1..7.
  const std::size_t count = n * m + 2;  // bodies 1..nbtot, entry 0 unused
  bodies.omo.assign(count, 0.0);
  bodies.radb.assign(count, 0.0);
  for (std::size_t c = 0; c < 3; ++c) {
    bodies.pos[c].assign(count, 0.0);
    bodies.vel[c].assign(count, 0.0);
  }
}

void set_fixed_names(RunState& state) {
  // Copies exactly the twelve characters, with no terminating code 0.
  std::memcpy(state.fpar.data(), "Tembrix2.dat", 12);
  std::memcpy(state.frep.data(), "ErTembri.dat", 12);
  std::memcpy(state.fring.data(), "QxNcRMEr.dat", 12);
  std::memcpy(state.fphin.data(), "QxStrfi0.dat", 12);
  std::memcpy(state.fphout.data(), "QxStrfi1.dat", 12);
}

}  // namespace tembrix
