#include "initstate/placement.h"

#include <cstddef>

#include "mathfn/program_math.h"
#include "textio/work_pool.h"

namespace tembrix {

namespace {

// Below this many bodies the circles are placed on the calling thread:
// starting the pool's threads costs about as much as a sine and a cosine of
// this many angles.
constexpr double min_parallel_bodies = 20000.0;

}  // namespace

// Puts every circle body on its circle in the ring plane (z = 0), moving with
// the rigid rotation omegau about +z. The central body keeps 0.0 everywhere.
// Each circle writes its own bodies and its own rrel only, so the circles may
// be placed in any order, on any thread.
void place_bodies(RunState& state, unsigned threads) {
  CircleTables& circles = state.circles;
  BodyTables& bodies = state.bodies;
  const double rad1 = circles.rad(1);
  const double lunit = state.scales.lunit;
  const double omegau = state.scales.omegau;
  const double mtot = state.mtot;
  const int nbc = state.params.nbc;
  const auto place_circle = [&](int k) {
    const double r = (circles.rrel(k) * rad1) / lunit;
    circles.rrel(k) = r;
    const double mass = circles.cmass(k) / mtot;
    int b = 1 + ((k - 1) * nbc);  // the body before the circle's first
    for (int j = 1; j <= nbc; ++j) {
      ++b;
      const double a = circles.phi(k, j);
      const double sin_a = pmath::sin(a);
      const double cos_a = pmath::cos(a);
      bodies.omo(b) = mass;
      bodies.pos[0](b) = cos_a * r;
      bodies.pos[1](b) = sin_a * r;
      bodies.pos[2](b) = 0.0;
      bodies.vel[0](b) = -((sin_a * r) * omegau);
      bodies.vel[1](b) = (cos_a * r) * omegau;
      bodies.vel[2](b) = 0.0;
    }
  };
  const int ncirc = state.params.ncirc;
  if (threads != 1 && static_cast<double>(ncirc) * static_cast<double>(nbc) >= min_parallel_bodies) {
    run_indexed(static_cast<std::size_t>(ncirc), {threads, nullptr},
                [&](std::size_t k, unsigned) { place_circle(static_cast<int>(k) + 1); });
  } else {
    for (int k = 1; k <= ncirc; ++k) place_circle(k);
  }
}

}  // namespace tembrix
