#include "equilibrium/interaction_matrix.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "equilibrium/matrix_build.h"
#include "equilibrium/matrix_row.h"
#include "equilibrium/phase_classes.h"
#include "textio/usable_cpus.h"
#include "textio/work_pool.h"

namespace tembrix {

namespace {

// Below this many terms a second thread costs more than it saves.
constexpr double min_terms_per_thread = 50000.0;

// Rows are handed out in blocks so that neighbouring rows, whose entries
// share cache lines in every column, mostly stay with one thread.
int rows_per_block(int ncirc, int threads) { return std::clamp(ncirc / (threads * 8), 1, 8); }

// One worker's space for a row: the cosines of the phase classes it sums
// together and the row itself, sized at the worker's first block on its own thread.
struct WorkerSpace {
  std::optional<RowScratch> scratch;
  OneBasedVector<double> row;
};

}  // namespace

void fill_angle_table(RunState& state) {
  CircleTables& c = state.circles;
  const double dphi = state.scales.dphi;
  for (int k = 1; k <= state.params.ncirc; ++k) {
    // One addition per body: phi(k,1) + (j-1)*dphi would round differently.
    for (int j = 2; j <= state.params.nbc; ++j) c.phi(k, j) = c.phi(k, j - 1) + dphi;
  }
}

int matrix_thread_count(int ncirc, int nbc) {
  const double terms = static_cast<double>(ncirc) * static_cast<double>(ncirc) * static_cast<double>(nbc);
  if (terms < 2.0 * min_terms_per_thread) return 1;
  const int cores = static_cast<int>(usable_cpu_count());
  return std::max(1, std::min(cores, ncirc));
}

void build_interaction_matrix_threads(RunState& state, int threads) {
  fill_angle_table(state);
  const PhaseClasses classes = group_by_phase(state.circles, state.params.ncirc);
  const int n = state.params.ncirc;
  const auto requested = static_cast<unsigned>(std::max(1, threads));
  const int block = rows_per_block(n, static_cast<int>(pool_threads(requested, static_cast<std::size_t>(n))));
  const auto blocks = static_cast<std::size_t>((n + block - 1) / block);
  // Each worker sizes its own scratch at its first block, on its own thread.
  std::vector<WorkerSpace> space(pool_threads(requested, blocks));
  // The pool raises every worker's fault flags on this thread, so a fault in
  // any row reaches the driver's check.
  run_indexed(blocks, {requested, state.stop}, [&](std::size_t b, unsigned worker) {
    WorkerSpace& s = space[worker];
    if (!s.scratch) {
      s.scratch.emplace(state.params.nbc);
      s.row.assign(static_cast<std::size_t>(n) + 2, 0.0);
    }
    const int first = static_cast<int>(b) * block + 1;
    const int last = std::min(n, first + block - 1);
    for (int i = first; i <= last; ++i) {
      build_matrix_row(state, classes, i, *s.scratch, s.row.data());
      for (int k = 1; k <= n + 1; ++k) {
        state.system.amat(i, k) = s.row(k);
        state.system.bmat(i, k) = s.row(k);
      }
    }
  });
}

// Completes the angle table and builds amat and bmat, in parallel over rows.
void build_interaction_matrix(RunState& state) {
  build_interaction_matrix_threads(state, matrix_thread_count(state.params.ncirc, state.params.nbc));
}

}  // namespace tembrix
