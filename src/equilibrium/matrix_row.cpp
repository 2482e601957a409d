#include "equilibrium/matrix_row.h"

#include <algorithm>
#include <cstddef>

#include "mathfn/program_math.h"
#include "mathfn/quotients.h"

namespace tembrix {

namespace {

// Bodies per batch of powers: small enough for the stack, a multiple of the
// eight (or four) lanes the power takes at once.
constexpr int pull_batch = 64;

// Circles whose sums are formed together. A sum adds one term at a time and
// each addition waits for the one before; the sums of different circles are
// independent, so adding the j-th term to each in turn keeps every sum in its
// own order while their additions overlap.
constexpr int pull_group = 8;

// For circles m = 0..g-1 (1 <= g <= pull_group) at radius ratios rho[m], the
// sum over bodies j = from..nbc of the inward radial pull
// t = (1 - c) / b^threehalf, c = cos(delta)*rho, b = ((rho*rho) + 1) - (c*2),
// added in ascending j from 0.0, into pull[m]. cosines[j] holds cos(delta) of
// body j. The powers and quotients of a batch are taken together.
void circle_pulls(const double* cosines, const double* rho, int g, int from, int nbc, double* pull) {
  constexpr int room = pull_batch * pull_group;
  double b[room];
  double numerator[room];
  double term[room];
  double s[pull_group];
  for (int m = 0; m < g; ++m) s[m] = 0.0;
  for (int j0 = from; j0 <= nbc; j0 += pull_batch) {
    const int n = std::min(pull_batch, nbc - j0 + 1);
    // Body j0 + k of circle m at k * g + m.
    for (int k = 0; k < n; ++k) {
      for (int m = 0; m < g; ++m) {
        const double c = cosines[j0 + k] * rho[m];
        b[(k * g) + m] = ((rho[m] * rho[m]) + 1.0) - (c * 2.0);
        numerator[(k * g) + m] = 1.0 - c;
      }
    }
    pmath::pow_threehalf_n(b, term, n * g);
    pmath::quotients_n(numerator, term, term, n * g);
    for (int k = 0; k < n; ++k) {
      for (int m = 0; m < g; ++m) s[m] = term[(k * g) + m] + s[m];
    }
  }
  for (int m = 0; m < g; ++m) pull[m] = s[m];
}

}  // namespace

void build_matrix_row(const RunState& state, const PhaseClasses& classes, int i, double* cosines, double* row) {
  const CircleTables& c = state.circles;
  const int nbc = state.params.nbc;
  const double own = c.phi(i, 1);
  const double radius = c.rad(i);

  for (int cls = 0; cls < classes.count(); ++cls) {
    const int* first = classes.members.data() + classes.start[static_cast<std::size_t>(cls)];
    const int size = classes.start[static_cast<std::size_t>(cls) + 1] - classes.start[static_cast<std::size_t>(cls)];
    // The body's own term is never evaluated (zero distance); when circle i is
    // alone in its class nobody needs the angle difference of body 1 either.
    const int from = (size == 1 && first[0] == i) ? 2 : 1;
    const double* angle = classes.angles_of(cls);
    for (int j = from; j <= nbc; ++j) cosines[j] = angle[j - 1] - own;
    pmath::cos_n(cosines + from, cosines + from, nbc - from + 1);
    // Circle i's own sum leaves out its own body (zero distance); the others
    // are summed in groups.
    double rho[pull_group];
    int circle[pull_group];
    double pull[pull_group];
    int g = 0;
    for (int m = 0; m <= size; ++m) {
      if (m < size && first[m] != i) {
        circle[g] = first[m];
        rho[g] = c.rad(first[m]) / radius;  // radii in metres
        ++g;
      }
      if (g == pull_group || (m == size && g > 0)) {
        circle_pulls(cosines, rho, g, 1, nbc, pull);
        for (int q = 0; q < g; ++q) row[circle[q]] = pull[q];
        g = 0;
      }
      if (m < size && first[m] == i) {
        const double own_rho = c.rad(i) / radius;
        circle_pulls(cosines, &own_rho, 1, 2, nbc, row + i);
      }
    }
  }

  const double rrel = c.rrel(i);
  const double q = rrel * rrel;
  row[state.params.ncirc + 1] = ((rrel * state.scales.gfac) * q) - state.params.fcen;
}

}  // namespace tembrix
