#include "equilibrium/dense_solver.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "textio/work_pool.h"

namespace tembrix {

namespace {

// y(t) = y(t) - (s * x(t)) for t = 0..count-1: one elimination step on one
// column. The entries are independent, so the compiler may vectorise; with
// contraction off every entry is still one product and one difference.
void subtract_multiple(double* __restrict y, const double* __restrict x, double s, int count) {
  for (int t = 0; t < count; ++t) y[t] = y[t] - (s * x[t]);
}

// Step k of the elimination on a column cj right of column ck = column k:
// rows k and r change places, row k's entry is divided by the pivot (which
// the step left on the diagonal, ck[k - 1]) and that multiple of column k is
// subtracted below row k.
void step_on_column(double* cj, const double* ck, int k, int r, int n) {
  if (r != k) std::swap(cj[k - 1], cj[r - 1]);
  cj[k - 1] = cj[k - 1] / ck[k - 1];
  subtract_multiple(cj + k, ck + k, cj[k - 1], n - k);
}

// Steps are taken a panel of columns at a time: the pivots of a panel's steps
// come from its own columns, and only then do the columns to its right take
// those steps, each column all of them while it stays in the core's cache
// (a panel of 32 columns of a 1000-order system is 256 KiB, within a core's
// second-level cache). Every entry still gets its steps one at a time in
// ascending order, with the operations of the step-by-step elimination.
constexpr int panel_width = 32;

// Columns to the right of a panel are handed to the pool in groups of this
// many: work of a few hundred thousand multiply-subtracts an index.
constexpr int columns_per_index = 8;

// A panel's update of the columns to its right runs on one thread below this
// many multiply-subtracts: starting the pool's threads costs about as much.
constexpr double min_parallel_update = 4.0e6;

// Reduces the augmented system of order n in a (entry (i, j) at
// (i-1) + ld*(j-1)) in place: the pivot of each step on the diagonal, the
// normalised upper triangle to its right, the multipliers left below it.
// pivot receives the pivot of each step; pivot_rows (1-based, may be null)
// receives the row chosen at each step. Returns 0 when all n steps were done,
// else the step whose pivot was exactly 0.0 (nothing after it ran, and every
// column holds what the step-by-step elimination leaves). threads: as
// solve_system.
int eliminate_in_columns(int n, double* a, std::size_t ld, double& pivot, int* pivot_rows, unsigned threads) {
  // Column j (1-based) starts at a + ld*(j-1); row i of it is element i-1.
  auto column = [a, ld](int j) { return a + ld * static_cast<std::size_t>(j - 1); };
  int rows[panel_width];  // the row chosen at each step of the panel
  for (int k0 = 1; k0 <= n; k0 += panel_width) {
    const int k1 = std::min(n, k0 + panel_width - 1);
    int stopped = 0;
    int last = k1;  // the last step of the panel taken
    for (int k = k0; k <= k1; ++k) {
      double* ck = column(k);
      // Strictly greater: on a tie the lowest row keeps the pivot.
      pivot = ck[k - 1];
      int r = k;
      for (int i = k + 1; i <= n; ++i) {
        if (std::fabs(ck[i - 1]) > std::fabs(pivot)) {
          pivot = ck[i - 1];
          r = i;
        }
      }
      if (pivot_rows) pivot_rows[k] = r;
      if (pivot == 0.0) {
        stopped = k;
        last = k - 1;
        break;
      }
      // Rows k and r change places in columns k..n+1 only; the multipliers of
      // earlier steps stay with their rows.
      if (r != k) std::swap(ck[k - 1], ck[r - 1]);
      rows[k - k0] = r;
      for (int j = k + 1; j <= k1; ++j) step_on_column(column(j), ck, k, r, n);
    }
    // The columns right of the panel take its steps k0..last.
    const auto take_steps = [&](int from, int to) {
      for (int j = from; j <= to; ++j) {
        double* cj = column(j);
        for (int k = k0; k <= last; ++k) step_on_column(cj, column(k), k, rows[k - k0], n);
      }
    };
    const int right = n + 1 - k1;  // columns k1+1..n+1
    const double updates = static_cast<double>(right) * static_cast<double>(last - k0 + 1) * static_cast<double>(n - k0);
    if (threads != 1 && updates >= min_parallel_update) {
      const auto groups = static_cast<std::size_t>((right + columns_per_index - 1) / columns_per_index);
      run_indexed(groups, {threads, nullptr}, [&](std::size_t g, unsigned) {
        const int from = k1 + 1 + static_cast<int>(g) * columns_per_index;
        take_steps(from, std::min(n + 1, from + columns_per_index - 1));
      });
    } else {
      take_steps(k1 + 1, n + 1);
    }
    if (stopped != 0) return stopped;
  }
  return 0;
}

// Back substitution on a reduced block: x(n) = a(n, n+1), then upwards, each
// row subtracting its terms in ascending column order (no division: the
// reduced diagonal is 1). x is 1-based.
void back_substitute(int n, const double* a, std::size_t ld, double* x) {
  auto at = [a, ld](int i, int j) { return a[static_cast<std::size_t>(i - 1) + ld * static_cast<std::size_t>(j - 1)]; };
  x[n] = at(n, n + 1);
  for (int i = n - 1; i >= 1; --i) {
    double s = at(i, n + 1);
    for (int j = i + 1; j <= n; ++j) s = s - (at(i, j) * x[j]);
    x[i] = s;
  }
}

// Packs the multipliers column by column and the normalised upper triangle row
// by row, so that the replay walks both contiguously.
void keep_triangles(int n, const double* a, std::size_t ld, EliminationRecord& record) {
  auto at = [a, ld](int i, int j) { return a[static_cast<std::size_t>(i - 1) + ld * static_cast<std::size_t>(j - 1)]; };
  const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
  record.offset.assign(static_cast<std::size_t>(n) + 1, 0);
  record.lower.assign(count, 0.0);
  record.upper.assign(count, 0.0);
  std::size_t start = 0;
  for (int k = 1; k <= n; ++k) {
    record.offset(k) = start;
    for (int i = k + 1; i <= n; ++i) {
      record.lower[start + static_cast<std::size_t>(i - k - 1)] = at(i, k);
      record.upper[start + static_cast<std::size_t>(i - k - 1)] = at(k, i);
    }
    start += static_cast<std::size_t>(n - k);
  }
}

}  // namespace

void solve_system(int n, double* a, double* x, double& pivot, int ld, unsigned threads) {
  if (n < 1) return;  // nothing to solve; x is left alone
  if (eliminate_in_columns(n, a, static_cast<std::size_t>(ld), pivot, nullptr, threads) != 0) return;
  back_substitute(n, a, static_cast<std::size_t>(ld), x);
}

void solve_and_record(int n, double* a, double* x, double& pivot, int ld, EliminationRecord& record,
                      unsigned threads) {
  record = EliminationRecord{};
  record.n = n;
  if (n < 1) return;
  const auto lead = static_cast<std::size_t>(ld);
  record.pivot_row.assign(static_cast<std::size_t>(n) + 1, 0);
  record.stop_step = eliminate_in_columns(n, a, lead, pivot, record.pivot_row.data(), threads);
  record.last_pivot = pivot;
  if (record.stop_step != 0) return;
  record.pivots.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int k = 1; k <= n; ++k) {
    // The pivot stays on the diagonal after its step.
    record.pivots(k) = a[static_cast<std::size_t>(k - 1) * (lead + 1)];
  }
  keep_triangles(n, a, lead, record);
  back_substitute(n, a, lead, x);
}

void replay_elimination(const EliminationRecord& record, double* rhs, double* x, double& pivot) {
  const int n = record.n;
  pivot = record.last_pivot;
  if (n < 1 || record.stop_step != 0) return;
  for (int k = 1; k <= n; ++k) {
    const int r = record.pivot_row(k);
    if (r != k) std::swap(rhs[k], rhs[r]);
    rhs[k] = rhs[k] / record.pivots(k);
    const double bk = rhs[k];
    const double* m = record.lower.data() + record.offset(k);
    double* below = rhs + k + 1;
    for (int t = 0; t < n - k; ++t) below[t] = below[t] - (bk * m[t]);
  }
  x[n] = rhs[n];
  for (int i = n - 1; i >= 1; --i) {
    const double* u = record.upper.data() + record.offset(i);
    const double* later = x + i + 1;
    double s = rhs[i];
    for (int t = 0; t < n - i; ++t) s = s - (u[t] * later[t]);
    x[i] = s;
  }
}

}  // namespace tembrix
