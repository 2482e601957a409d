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

// Cosines per call of the batch cosine: its span of 64 arguments.
constexpr int cosine_span = 64;

// Adds to s[m] the terms term[m * n + k] of circles m = 0..G-1, k = 0..n-1 in
// ascending k: the k-th terms of the G sums in turn, so that their chains of
// additions overlap.
template <int G>
void add_runs(const double* term, int n, double* s) {
  for (int k = 0; k < n; ++k) {
    for (int m = 0; m < G; ++m) s[m] = term[(m * n) + k] + s[m];
  }
}

// For circles m = 0..G-1 at radius ratios rho[m], whose cosines of the angle
// differences are cosines[m][j] for body j, the sum over bodies j = from..nbc
// of the inward radial pull t = (1 - c) / b^threehalf, c = cos(delta)*rho,
// b = ((rho*rho) + 1) - (c*2), added in ascending j from 0.0, into pull[m].
// The powers and quotients of a batch are taken together; then the j-th terms
// of the G sums are added in turn, so the G chains of additions overlap.
template <int G>
void circle_pulls(const double* const* cosines, const double* rho, int from, int nbc, double* pull) {
  constexpr auto room = static_cast<std::size_t>(pull_batch * G);
  constexpr auto lanes = static_cast<std::size_t>(G);
  double b[room];
  double numerator[room];
  double term[room];
  double bias[lanes];
  double s[lanes];
  bool shared = true;
  for (int m = 0; m < G; ++m) {
    bias[m] = (rho[m] * rho[m]) + 1.0;
    s[m] = 0.0;
    shared = shared && cosines[m] == cosines[0];
  }
  for (int j0 = from; j0 <= nbc; j0 += pull_batch) {
    const int n = std::min(pull_batch, nbc - j0 + 1);
    // Circles of one class (aligned offsets) share one cosine a body: read
    // once, the G lanes are one vector, so body j0 + k of circle m goes to
    // k * G + m and the j-th terms of the G sums are added as one vector.
    // The lanes of one body are stored together (unrolled, g++ transposes
    // the loop over bodies instead, with a shuffle for every value).
    // Circles of different classes (distinct offsets) read G arrays: body
    // j0 + k of circle m goes to m * n + k, each circle a contiguous run that
    // takes the vector steps, and the sums gather their terms a body at a time.
    if (shared) {
      const double* cs = cosines[0] + j0;
      for (int k = 0; k < n; ++k) {
        const double cosine = cs[k];
        double* bk = b + (k * G);
        double* nk = numerator + (k * G);
#pragma GCC unroll 1
        for (int m = 0; m < G; ++m) {
          const double c = cosine * rho[m];
          bk[m] = bias[m] - (c * 2.0);
          nk[m] = 1.0 - c;
        }
      }
    } else {
      for (int m = 0; m < G; ++m) {
        const double* cs = cosines[m] + j0;
        const double r = rho[m];
        const double bias_m = bias[m];
        double* bm = b + (m * n);
        double* nm = numerator + (m * n);
        for (int k = 0; k < n; ++k) {
          const double c = cs[k] * r;
          bm[k] = bias_m - (c * 2.0);
          nm[k] = 1.0 - c;
        }
      }
    }
    pmath::pow_threehalf_n(b, term, n * G);
    pmath::quotients_n(numerator, term, term, n * G);
    if (shared) {
      for (int k = 0; k < n; ++k) {
        for (int m = 0; m < G; ++m) s[m] = term[(k * G) + m] + s[m];
      }
    } else {
      add_runs<G>(term, n, s);
    }
  }
  for (int m = 0; m < G; ++m) pull[m] = s[m];
}

// circle_pulls for circles each alone in its class (distinct offsets), from
// their angles angles[m][j - 1] of body j less the angle own: a batch's terms
// come from the angles in one pass (pmath::pull_terms_n), a circle at a time.
template <int G>
void angle_pulls(const double* const* angles, const double* rho, double own, int from, int nbc, double* pull) {
  constexpr auto lanes = static_cast<std::size_t>(G);
  double term[static_cast<std::size_t>(pull_batch * G)];
  double bias[lanes];
  double s[lanes];
  for (int m = 0; m < G; ++m) {
    bias[m] = (rho[m] * rho[m]) + 1.0;
    s[m] = 0.0;
  }
  for (int j0 = from; j0 <= nbc; j0 += pull_batch) {
    const int n = std::min(pull_batch, nbc - j0 + 1);
    for (int m = 0; m < G; ++m) pmath::pull_terms_n(angles[m] + (j0 - 1), own, rho[m], bias[m], term + (m * n), n);
    add_runs<G>(term, n, s);
  }
  for (int m = 0; m < G; ++m) pull[m] = s[m];
}

// The circles of a row waiting to be summed together, each with the cosines of
// its class (a slot of the row's scratch space).
struct PendingCircles {
  int count = 0;
  int circle[row_pull_group];
  double rho[row_pull_group];
  const double* cosines[row_pull_group];

  bool reads(const double* slot) const { return std::find(cosines, cosines + count, slot) != cosines + count; }

  // Sums the pending circles into row[circle] and empties the list. A list
  // short of a group is padded with copies of its first circle, whose sums
  // (the same value, raising the same flags) are dropped.
  void flush(int nbc, double* row) {
    if (count == 0) return;
    for (int m = count; m < row_pull_group; ++m) {
      rho[m] = rho[0];
      cosines[m] = cosines[0];
    }
    double pull[row_pull_group];
    circle_pulls<row_pull_group>(cosines, rho, 1, nbc, pull);
    for (int m = 0; m < count; ++m) row[circle[m]] = pull[m];
    count = 0;
  }
};

// The circles of a row alone in their classes, waiting to be summed together
// from their angles.
struct PendingAngles {
  int count = 0;
  int circle[row_pull_group];
  double rho[row_pull_group];
  const double* angles[row_pull_group];

  // As PendingCircles::flush, the bodies' angles taken less own.
  void flush(double own, int nbc, double* row) {
    if (count == 0) return;
    for (int m = count; m < row_pull_group; ++m) {
      rho[m] = rho[0];
      angles[m] = angles[0];
    }
    double pull[row_pull_group];
    angle_pulls<row_pull_group>(angles, rho, own, 1, nbc, pull);
    for (int m = 0; m < count; ++m) row[circle[m]] = pull[m];
    count = 0;
  }
};

}  // namespace

RowScratch::RowScratch(int bodies)
    : nbc(bodies), cosines(static_cast<std::size_t>(row_pull_group) * (static_cast<std::size_t>(bodies) + 1), 0.0) {}

void build_matrix_row(const RunState& state, const PhaseClasses& classes, int i, RowScratch& scratch, double* row) {
  const CircleTables& c = state.circles;
  const int nbc = state.params.nbc;
  const double own = c.phi(i, 1);
  const double radius = c.rad(i);

  // The circles are summed a group at a time, across classes, so that
  // circles alone in their class (distinct offsets) overlap their sums as
  // much as the circles of one class do. A circle alone in its class needs its
  // cosines once: they are not stored, its terms come from its angles in one
  // pass, and it waits in a list of its own. The cosines of a larger class go
  // to a slot that no pending circle reads: at most row_pull_group - 1
  // circles are pending when a class starts, so one of the slots is free.
  PendingCircles pending;
  PendingAngles alone;
  for (int cls = 0; cls < classes.count(); ++cls) {
    const int* first = classes.members.data() + classes.start[static_cast<std::size_t>(cls)];
    const int size = classes.start[static_cast<std::size_t>(cls) + 1] - classes.start[static_cast<std::size_t>(cls)];
    if (size == 1) {
      const double* angle = classes.angles_of(cls);
      const double rho = c.rad(first[0]) / radius;  // radii in metres
      if (first[0] == i) {
        // Circle i's own sum leaves out its own body (zero distance): alone.
        angle_pulls<1>(&angle, &rho, own, 2, nbc, row + i);
        continue;
      }
      alone.circle[alone.count] = first[0];
      alone.rho[alone.count] = rho;
      alone.angles[alone.count] = angle;
      if (++alone.count == row_pull_group) alone.flush(own, nbc, row);
      continue;
    }
    int free_slot = 0;
    while (pending.reads(scratch.slot(free_slot))) ++free_slot;
    double* cosines = scratch.slot(free_slot);
    const double* angle = classes.angles_of(cls);
    // The angle table holds a row per class, more than a core's cache when
    // the classes are many: the next class's row is fetched while this
    // class's cosines are computed, a span at a time, one request per 64-byte
    // line (a burst of them would stall on the core's few outstanding misses).
    const double* next = cls + 1 < classes.count() ? classes.angles_of(cls + 1) : nullptr;
    for (int j0 = 1; j0 <= nbc; j0 += cosine_span) {
      const int n = std::min(cosine_span, nbc - j0 + 1);
      if (next != nullptr) {
        for (int j = j0 - 1; j < j0 - 1 + n; j += 8) __builtin_prefetch(next + j);
      }
      pmath::cos_of_differences_n(angle + (j0 - 1), own, cosines + j0, n);
    }
    for (int m = 0; m < size; ++m) {
      if (first[m] == i) {
        // Circle i's own sum leaves out its own body: alone.
        const double own_rho = c.rad(i) / radius;
        const double* own_cosines = cosines;
        circle_pulls<1>(&own_cosines, &own_rho, 2, nbc, row + i);
        continue;
      }
      pending.circle[pending.count] = first[m];
      pending.rho[pending.count] = c.rad(first[m]) / radius;  // radii in metres
      pending.cosines[pending.count] = cosines;
      if (++pending.count == row_pull_group) pending.flush(nbc, row);
    }
  }
  pending.flush(nbc, row);
  alone.flush(own, nbc, row);

  const double rrel = c.rrel(i);
  const double q = rrel * rrel;
  row[state.params.ncirc + 1] = ((rrel * state.scales.gfac) * q) - state.params.fcen;
}

}  // namespace tembrix
