// Body mass per circle, total mass, and the ring table file.
#pragma once

#include "model/run_state.h"

namespace tembrix {

// Sets cmass(1..ncirc) = xm(k) * omtot and the total mass mtot (the central
// body first, then nbc times each circle in ascending order). Touches no file.
void set_ring_masses(RunState& state);

// Writes the ring table file, one record per circle: k, rad(k), cmass(k),
// dxm(k); leaves it open until the end of the run.
void write_ring_table(const RunState& state);

}  // namespace tembrix
