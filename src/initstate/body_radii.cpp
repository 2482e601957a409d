#include "initstate/body_radii.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "mathfn/program_math.h"

namespace tembrix {

// Gives every body the radius of a sphere of its mass at density densu,
// forms omax and the momentum of the barycentric set, and stops at the first
// body whose cubed radius is negative (a negative mass).
RadiiResult set_body_radii(RunState& state) {
  BodyTables& bodies = state.bodies;
  const ReferenceScales& s = state.scales;
  bodies.omax = 0.0;
  // The bodies of a circle share one mass: a cube root is taken once for each
  // run of equal cubed radii (the same bits give the same root and the same
  // flags, and the flags stay raised).
  std::uint64_t root_of = 0;
  bool have_root = false;
  double root = 0.0;
  for (int b = state.ibfirst; b <= state.nbtot; ++b) {
    const double m = bodies.omo(b);
    // Zero masses are summed too: they add nothing but a signed zero.
    for (std::size_t k = 0; k < 3; ++k) bodies.pmom[k] = bodies.pmom[k] + bodies.vel[k](b) * m;
    // A zero densu divides by zero here, which ends the run before any
    // record is written.
    const double rad3 = (m * 3.0) / ((s.pi * s.densu) * 4.0);
    // Tested on rad3, not on the mass, so no negative base reaches pow.
    if (rad3 < 0.0) {
      bodies.negative = b;
      return RadiiResult::negative_mass;
    }
    if (!have_root || std::bit_cast<std::uint64_t>(rad3) != root_of) {
      root = pmath::pow_third(rad3);
      root_of = std::bit_cast<std::uint64_t>(rad3);
      have_root = true;
    }
    bodies.radb(b) = root;
    if (m >= bodies.omax) bodies.omax = m;
  }
  return RadiiResult::completed;
}

}  // namespace tembrix
