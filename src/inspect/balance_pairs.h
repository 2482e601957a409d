// The pair sums of the balance: for each target body the gravitational pull
// of every other body and its potential, G = 1, no softening.
//
// Each target's sums run over the sources j = 0..n-1 in index order, skipping
// the target itself, one term at a time:
//   dx = x[j] - x[i], dy = y[j] - y[i], dz = z[j] - z[i]
//   d2 = (dx*dx + dy*dy) + dz*dz
//   s  = m[j] / (d2 * sqrt(d2))
//   ax = ax + s*dx, ay = ay + s*dy, az = az + s*dz, phi = phi + s*d2
// (phi is the sum of m[j]/r, formed as s*d2 so that a term costs one square
// root and one division). Every operation is a correctly rounded IEEE double
// operation in this order, so the vector paths, which put one target in each
// lane and leave the order over j as it is, give the scalar path's bits.
#pragma once

#include <cstddef>

namespace tembrix::inspect {

// The sources: n bodies, one array per quantity.
struct PairSources {
  const double* x = nullptr;
  const double* y = nullptr;
  const double* z = nullptr;
  const double* m = nullptr;
  std::size_t n = 0;
};

// The sums of targets first..last-1 (0-based indices into the sources), each
// written to out[0..last-first) of ax, ay, az, phi.
struct PairSums {
  double* ax = nullptr;
  double* ay = nullptr;
  double* az = nullptr;
  double* phi = nullptr;
};

// The instruction-set paths of the pair sums; every path gives the same bits.
enum class PairPath { automatic, scalar, avx2, avx512 };

// The widest path this CPU runs (never automatic).
PairPath widest_pair_path();

// True when `path` can run on this CPU (automatic and scalar always can).
bool pair_path_available(PairPath path);

// The sums of targets first..last-1 on `path` (automatic: the widest). A path
// the CPU lacks throws std::invalid_argument.
void pair_sums(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out,
               PairPath path = PairPath::automatic);

namespace detail {
// One kernel per instruction set; each handles every target of its range
// (whole vectors in lanes, the rest through the scalar kernel).
void pair_sums_scalar(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out);
void pair_sums_avx2(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out);
void pair_sums_avx512(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out);
}  // namespace detail

}  // namespace tembrix::inspect
