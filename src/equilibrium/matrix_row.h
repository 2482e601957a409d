// One row of the equilibrium system: the radial pull of every circle on the
// first body of circle i, and the right-hand side of its balance.
#pragma once

#include <vector>

#include "equilibrium/phase_classes.h"
#include "model/run_state.h"

namespace tembrix {

// Circles whose sums a row forms together. A sum adds one term at a time and
// each addition waits for the one before; the sums of different circles are
// independent, so adding the j-th term to each in turn keeps every sum in its
// own order while their additions overlap. Eight fill one AVX-512 register.
inline constexpr int row_pull_group = 8;

// The scratch space of build_matrix_row: one per thread, reused row after row.
struct RowScratch {
  // Room for the cosines of row_pull_group phase classes, nbc + 1 doubles
  // each (body j of a class at j; index 0 unused): the circles summed together
  // may each lie in a class of its own.
  explicit RowScratch(int nbc);

  int nbc;                       // bodies per circle
  std::vector<double> cosines;   // row_pull_group slots of nbc + 1 cosines (dimensionless)
  double* slot(int s) { return cosines.data() + static_cast<std::size_t>(s) * (static_cast<std::size_t>(nbc) + 1); }
};

// Fills row[1..ncirc] with the coefficients of row i and row[ncirc+1] with
// its right-hand side. scratch must have been made for state.params.nbc
// bodies. Needs the complete angle table.
void build_matrix_row(const RunState& state, const PhaseClasses& classes, int i, RowScratch& scratch, double* row);

}  // namespace tembrix
