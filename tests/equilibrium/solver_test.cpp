// The dense solver: the worked examples bit for bit, the zero-pivot stop, and
// the column-wise solver and the replayed elimination against the plain
// row-wise loops on random systems.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "equilibrium/dense_solver.h"
#include "model/one_based.h"
#include "oracles/solver_reference.h"

namespace tembrix {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// An augmented block of order n in a block of ld rows, every unused entry a
// sentinel so that a stray write shows.
struct Block {
  int n, ld;
  std::vector<double> a;
  Block(int order, int lead)
      : n(order), ld(lead), a(static_cast<std::size_t>(lead) * static_cast<std::size_t>(lead + 1), -777.0) {}
  double& at(int i, int j) {
    return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ld) * static_cast<std::size_t>(j - 1)];
  }
};

Block from_rows(const std::vector<std::vector<double>>& rows, const std::vector<double>& rhs, int ld) {
  const int n = static_cast<int>(rows.size());
  Block b(n, ld);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) b.at(i, j) = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    b.at(i, n + 1) = rhs[static_cast<std::size_t>(i - 1)];
  }
  return b;
}

using Solver = void (*)(int, double*, double*, double&, int);

// solve_and_record followed by a replay on the original right-hand side: the
// replay must give what the recording solve gave.
void record_then_replay(int n, double* a, double* x, double& pivot, int ld) {
  OneBasedVector<double> rhs(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) rhs(i) = a[(i - 1) + ld * n];
  EliminationRecord record;
  OneBasedVector<double> first(x, x + n + 1);
  solve_and_record(n, a, first.data(), pivot, ld, record);
  replay_elimination(record, rhs.data(), x, pivot);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(bits(x[i]), bits(first(i))) << i;
}

void column_wise(int n, double* a, double* x, double& pivot, int ld) { solve_system(n, a, x, pivot, ld); }

const std::pair<const char*, Solver> solvers[] = {
    {"column-wise", column_wise}, {"row-wise", solve_system_reference}, {"replayed", record_then_replay}};

TEST(Solver, WorkedExamples) {
  const double untouched = 99.0;
  const struct {
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<double> x;  // empty: the solve stops on a zero pivot
    double pivot;
  } cases[] = {
      {{{4.0}}, {2.0}, {0.5}, 4.0},
      {{{0.0}}, {2.0}, {}, 0.0},
      {{{0.0, 1.0}, {1.0, 0.0}}, {2.0, 3.0}, {3.0, 2.0}, 1.0},          // rows exchanged in step 1
      {{{1.0, 2.0}, {2.0, 4.0}}, {1.0, 1.0}, {}, 0.0},                  // row 2 chosen, then 0.0
      {{{1.0, 5.0}, {-1.0, 7.0}}, {1.0, 1.0}, {0.16666666666666674, 0.16666666666666666}, 12.0},
      {{{-3.0, 1.0}, {3.0, 1.0}}, {1.0, 2.0}, {0.16666666666666669, 1.5}, 2.0},  // tie: row 1 keeps the pivot
  };
  for (const auto& [name, solve] : solvers) {
    for (const auto& c : cases) {
      for (int ld : {static_cast<int>(c.rows.size()), static_cast<int>(c.rows.size()) + 2}) {
        Block b = from_rows(c.rows, c.rhs, ld);
        OneBasedVector<double> x(static_cast<std::size_t>(ld) + 1, untouched);
        double pivot = -1.0;
        solve(b.n, b.a.data(), x.data(), pivot, ld);
        SCOPED_TRACE(std::string(name) + " n=" + std::to_string(b.n) + " ld=" + std::to_string(ld));
        EXPECT_EQ(pivot, c.pivot);
        for (int i = 1; i <= b.n; ++i) EXPECT_EQ(x(i), c.x.empty() ? untouched : c.x[static_cast<std::size_t>(i - 1)]) << i;
        for (int i = b.n + 1; i <= ld; ++i) EXPECT_EQ(x(i), untouched);
        for (int j = 1; j <= ld + 1; ++j) {
          for (int i = 1; i <= ld; ++i) {
            if (i > b.n || j > b.n + 1) {
              EXPECT_EQ(b.at(i, j), -777.0) << i << "," << j;
            }
          }
        }
      }
    }
  }
}

TEST(Solver, ZeroPivotKeepsItsSign) {
  // Column 1 all -0.0: the first pivot is a(1,1) = -0.0 and the solve stops.
  for (const auto& [name, solve] : solvers) {
    Block b = from_rows({{-0.0, 1.0}, {0.0, 2.0}}, {1.0, 1.0}, 2);
    std::vector<double> x(3, 5.0);
    double pivot = 1.0;
    solve(2, b.a.data(), x.data(), pivot, 2);
    EXPECT_EQ(bits(pivot), bits(-0.0)) << name;
    EXPECT_EQ(x[1], 5.0) << name;
  }
}

// A random system with repeated magnitudes (ties), zeros and a wide range of
// scales; singular when a whole column is zero.
Block random_block(int n, int ld, std::mt19937_64& rng, int zero_column) {
  Block b(n, ld);
  std::uniform_int_distribution<int> small(-4, 4);
  std::uniform_real_distribution<double> real(-1.0, 1.0);
  std::uniform_int_distribution<int> scale(-30, 30);
  for (int j = 1; j <= n + 1; ++j) {
    for (int i = 1; i <= n; ++i) {
      const bool tie_prone = (i + j) % 3 == 0;
      b.at(i, j) = tie_prone ? static_cast<double>(small(rng)) : std::ldexp(real(rng), scale(rng));
      if (j == zero_column) b.at(i, j) = 0.0;
    }
  }
  return b;
}

// Same bits in x, pivot and the whole reduced block, complete or stopped: the
// steps are taken a panel of 32 columns at a time, so orders and stops fall
// below, at and above a panel's edges; the columns right of a panel go to two
// threads (or every usable CPU) once its update is large, as in the first
// panels of the largest order, and the flags raised on those threads reach
// the caller (a right-hand side near the largest double overflows).
TEST(Solver, ColumnWiseMatchesRowWiseBitForBit) {
  std::mt19937_64 rng(20240611);
  struct Case {
    int n;
    std::vector<int> zero_columns;  // 0: none
    unsigned threads;
    bool huge_rhs = false;
  };
  const Case cases[] = {{1, {0, 1}, 1},           {2, {0, 1, 2}, 1},         {3, {0, 1, 2, 3}, 1},
                        {5, {0, 1, 3, 5}, 1},     {8, {0, 1, 5, 8}, 1},      {17, {0, 1, 9, 17}, 1},
                        {31, {0, 31}, 1},         {32, {0, 31, 32}, 1},      {33, {0, 32, 33}, 1},
                        {64, {0, 1, 33, 64}, 1},  {65, {0, 64, 65}, 1},      {129, {0, 1, 65, 129}, 1},
                        {300, {0, 151, 300}, 1},  {300, {0, 40}, 2},         {1000, {0}, 1},
                        {1000, {0, 33, 500}, 2},  {1000, {0}, 0},          {1000, {0}, 2, true}};
  for (const Case& c : cases) {
    for (int zero_column : c.zero_columns) {
      const int n = c.n;
      const int ld = n + (n % 3);
      Block fast = random_block(n, ld, rng, zero_column);
      if (c.huge_rhs) {
        for (int i = 1; i <= n; ++i) fast.at(i, n + 1) = i % 2 == 0 ? 1.7e308 : -1.7e308;
      }
      Block plain = fast;
      std::vector<double> xf(static_cast<std::size_t>(ld) + 1, 3.0), xp = xf;
      double pf = 0.0, pp = 0.0;
      std::feclearexcept(FE_ALL_EXCEPT);
      solve_system(n, fast.a.data(), xf.data(), pf, ld, c.threads);
      const int fast_flags = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
      std::feclearexcept(FE_ALL_EXCEPT);
      solve_system_reference(n, plain.a.data(), xp.data(), pp, ld);
      const int plain_flags = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO);
      SCOPED_TRACE("n=" + std::to_string(n) + " zero column " + std::to_string(zero_column) + ", threads " +
                   std::to_string(c.threads));
      EXPECT_EQ(bits(pf), bits(pp));
      EXPECT_EQ(fast_flags, plain_flags);
      if (c.huge_rhs) {
        EXPECT_NE(plain_flags & FE_OVERFLOW, 0);
      }
      for (std::size_t t = 0; t < xf.size(); ++t) ASSERT_EQ(bits(xf[t]), bits(xp[t])) << t;
      for (std::size_t t = 0; t < fast.a.size(); ++t) ASSERT_EQ(bits(fast.a[t]), bits(plain.a[t])) << t;
      if (zero_column != 0) {
        EXPECT_EQ(pf, 0.0);
      }
    }
  }
}

// Replaying the recorded elimination on new right-hand sides gives the bits of
// a full solve of the same coefficients with that right-hand side.
TEST(Solver, ReplayMatchesFullSolveOnNewRightHandSides) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> real(-1.0e3, 1.0e3);
  for (int n : {1, 2, 4, 31, 200}) {
    for (int zero_column : {0, n}) {
      Block original = random_block(n, n, rng, zero_column);
      Block work = original;
      std::vector<double> x0(static_cast<std::size_t>(n) + 1, 0.0);
      double pivot = 0.0;
      EliminationRecord record;
      solve_and_record(n, work.a.data(), x0.data(), pivot, n, record);
      for (int round = 0; round < 4; ++round) {
        Block full = original;
        OneBasedVector<double> rhs(static_cast<std::size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) full.at(i, n + 1) = rhs(i) = real(rng);
        OneBasedVector<double> xr(static_cast<std::size_t>(n) + 1, -2.0), xs = xr;
        double pr = 1.0, ps = 1.0;
        replay_elimination(record, rhs.data(), xr.data(), pr);
        solve_system_reference(n, full.a.data(), xs.data(), ps, n);
        SCOPED_TRACE("n=" + std::to_string(n) + " zero column " + std::to_string(zero_column));
        EXPECT_EQ(bits(pr), bits(ps));
        for (int i = 0; i <= n; ++i) ASSERT_EQ(bits(xr(i)), bits(xs(i))) << i;
      }
    }
  }
}

}  // namespace
}  // namespace tembrix
