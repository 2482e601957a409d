/*
 * Fills the first n columns of amat and bmat with the summed pull of each circle k on circle i
 * over its nbc angles, the term (1 - cr) / b^1.5 with rho the radius ratio rad(k)/rad(i), and
 * column n + 1 with rrel^3 * gfac - fcen.
 */
#include "oracles/matrix_reference.h"

#include <cmath>

#include "equilibrium/matrix_build.h"
#include "mathfn/program_math.h"

namespace tembrix {

void build_interaction_matrix_reference(RunState& state) {
  const int n = state.params.ncirc;
  const int nbc = state.params.nbc;
  CircleTables& c = state.circles;
  // The angle table must be filled before phi is read below.
  fill_angle_table(state);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= n; ++k) {
      double s = 0.0;
      const double rho = c.rad(k) / c.rad(i);
      for (int j = 1; j <= nbc; ++j) {
        double t = 0.0;  // the body's pull on itself is never evaluated
        if (j != 1 || k != i) {
          const double delta = c.phi(k, j) - c.phi(i, 1);
          const double cr = tembrix::pmath::cos(delta) * rho;
          const double b = ((rho * rho) + 1.0) - (cr * 2.0);
          t = (1.0 - cr) / tembrix::pmath::pow_threehalf(b);
        }
        s = t + s;
      }
      state.system.amat(i, k) = s;
      state.system.bmat(i, k) = s;
    }
    const double rrel = c.rrel(i);
    const double q = rrel * rrel;
    const double r = ((rrel * state.scales.gfac) * q) - state.params.fcen;
    state.system.amat(i, n + 1) = r;
    state.system.bmat(i, n + 1) = r;
  }
}

}  // namespace tembrix
