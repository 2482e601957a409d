/*
 * Solves amat once into xm, then iterates: amat is refilled from bmat with the residual of bmat
 * times xm in column n + 1, and a mean residual below eps ends the run; otherwise a second solve
 * gives dxm, whose mean relative size goes into hist and can also end it, and xm moves a tenth of
 * dxm.
 */
#include "oracles/refinement_reference.h"

#include <cmath>
#include <cstdint>

#include "equilibrium/convergence_history.h"
#include "oracles/solver_reference.h"

namespace tembrix {

void refine_solution_reference(RunState& state) { refine_solution_reference_to(state, flush_history); }

void refine_solution_reference_to(RunState& state, const HistoryFlush& flush) {
  const int n = state.params.ncirc;
  const double eps = state.params.eps;
  const std::int64_t maxit = state.params.maxit;
  EquilibriumSystem& sys = state.system;
  CircleTables& c = state.circles;
  ColumnMatrix& amat = sys.amat;
  const ColumnMatrix& bmat = sys.bmat;

  double pivot = 0.0;
  solve_system_reference(n, amat.data.data(), c.xm.data(), pivot, amat.ld);
  for (std::int64_t it = 1; it <= maxit; ++it) {
    for (int i = 1; i <= n; ++i) {
      double a = 0.0;
      for (int k = 1; k <= n; ++k) {
        a = (bmat(i, k) * c.xm(k)) + a;
        amat(i, k) = bmat(i, k);
      }
      amat(i, n + 1) = bmat(i, n + 1) - a;
      sys.resmean = std::fabs(amat(i, n + 1)) + sys.resmean;
    }
    sys.resmean = sys.resmean / static_cast<double>(n);
    if (sys.resmean < eps) {
      flush(state, sys.ihist);
      return;
    }
    solve_system_reference(n, amat.data.data(), c.dxm.data(), pivot, amat.ld);
    double dsum = 0.0;
    // A zero xm(k) makes dsum infinite or NaN, which fails the eps test, so iteration continues.
    for (int k = 1; k <= n; ++k) dsum = std::fabs(c.dxm(k) / c.xm(k)) + dsum;
    sys.hist(sys.ihist) = dsum / static_cast<double>(n);
    if (sys.hist(sys.ihist) < eps) {
      flush(state, sys.ihist);
      return;
    }
    for (int k = 1; k <= n; ++k) c.xm(k) = (c.dxm(k) * 0.1) + c.xm(k);
    sys.ihist = sys.ihist + 1;
    // On the last iteration or a full history, flushes the entries so far and starts a new file
    // from slot 1.
    if (it == maxit || sys.ihist > sys.nhist) {
      flush(state, sys.ihist - 1);
      sys.ifile = sys.ifile + 1;
      sys.ihist = 1;
    }
  }
}

}  // namespace tembrix
