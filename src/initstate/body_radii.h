// Body radii, largest mass, momentum, and the negative-mass check.
#pragma once

#include "model/run_state.h"

namespace tembrix {

// How the pass over the bodies ended.
enum class RadiiResult { completed, negative_mass };

// Gives bodies ibfirst..nbtot the radius of a sphere of their mass at the
// density densu, forms omax and the momentum pmom of the barycentric set.
// Stops at the first body of negative mass: its number is left in
// bodies.negative and negative_mass is returned, with the later bodies
// untouched; the run then reports it (report_negative_mass). Touches no file. A zero densu ends the run as an arithmetic fault. Follows
// move_to_barycentre.
RadiiResult set_body_radii(RunState& state);

}  // namespace tembrix
