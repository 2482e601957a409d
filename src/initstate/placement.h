// Placement of every circle body in the ring plane.
#pragma once

#include "model/run_state.h"

namespace tembrix {

// Rescales rrel to code lengths and gives every circle body its code mass,
// its position on its circle in the ring plane (z = 0) and the velocity of the
// rigid rotation omegau about +z. The central body keeps 0.0 everywhere.
// Needs the code units (set_code_units) and the complete angle table.
// threads: at most this many threads of the pool (0: every usable CPU) place
// the circles of a large set; the bits do not depend on it, and the
// arithmetic fault flags raised on any thread are raised on the calling one.
void place_bodies(RunState& state, unsigned threads = 1);

}  // namespace tembrix
