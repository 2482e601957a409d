/*
 * Computes each target body's direct-sum pull and potential over every other source, and picks
 * which instruction-set kernel runs it. pair_sums turns automatic into the widest path the CPU
 * reports, throws for a path the CPU lacks, and then dispatches. The scalar kernel here is also
 * the one the vector kernels hand their leftover targets to. Outputs are indexed from `first`, so
 * a caller passes output pointers already offset to its block.
 */
#include "inspect/balance_pairs.h"

#include <cmath>
#include <stdexcept>

#include "mathfn/cpu_features.h"

namespace tembrix::inspect {

namespace {

// One target's sums over sources [from, to), none of them the target.
struct Sums {
  double ax = 0.0, ay = 0.0, az = 0.0, phi = 0.0;
};

// A source at exactly the target's position gives d2 = 0, so sc and all four sums become infinite
// or NaN; the target itself is kept out by the caller's split.
void add_range(const PairSources& s, double xi, double yi, double zi, std::size_t from, std::size_t to, Sums& a) {
  for (std::size_t j = from; j < to; ++j) {
    const double dx = s.x[j] - xi;
    const double dy = s.y[j] - yi;
    const double dz = s.z[j] - zi;
    // The grouping (dx*dx + dy*dy) + dz*dz is the one the vector kernels use; another grouping
    // could change the last bit.
    const double d2 = (dx * dx + dy * dy) + dz * dz;
    const double sc = s.m[j] / (d2 * std::sqrt(d2));
    a.ax = a.ax + sc * dx;
    a.ay = a.ay + sc * dy;
    a.az = a.az + sc * dz;
    // sc * d2 is m/r: m = 2 at r = 2 gives d2 = 4, sc = 2 / (4 * 2) = 0.25, and a phi term of 1.
    a.phi = a.phi + sc * d2;
  }
}

}  // namespace

namespace detail {

void pair_sums_scalar(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out) {
  for (std::size_t i = first; i < last; ++i) {
    Sums a;
    // Two ranges, below i and above i, keep ascending source order while skipping the target.
    add_range(src, src.x[i], src.y[i], src.z[i], 0, i, a);
    add_range(src, src.x[i], src.y[i], src.z[i], i + 1, src.n, a);
    // Target `first` lands at out[0].
    const std::size_t k = i - first;
    out.ax[k] = a.ax;
    out.ay[k] = a.ay;
    out.az[k] = a.az;
    out.phi[k] = a.phi;
  }
}

}  // namespace detail

PairPath widest_pair_path() {
#if TEMBRIX_X86_PATHS
  // Tested widest first, so a CPU with both instruction sets gets avx512.
  if (pmath::cpu::has_avx512()) return PairPath::avx512;
  if (pmath::cpu::has_avx2_fma()) return PairPath::avx2;
#endif
  return PairPath::scalar;
}

bool pair_path_available(PairPath path) {
#if TEMBRIX_X86_PATHS
  if (path == PairPath::avx512) return pmath::cpu::has_avx512();
  if (path == PairPath::avx2) return pmath::cpu::has_avx2_fma();
#else
  // Builds without the x86 kernels can only run the scalar path.
  if (path == PairPath::avx512 || path == PairPath::avx2) return false;
#endif
  return true;
}

void pair_sums(const PairSources& src, std::size_t first, std::size_t last, const PairSums& out, PairPath path) {
  if (path == PairPath::automatic) path = widest_pair_path();
  if (!pair_path_available(path)) throw std::invalid_argument("this CPU lacks the instruction set of the pair path asked for");
  switch (path) {
#if TEMBRIX_X86_PATHS
    case PairPath::avx512:
      detail::pair_sums_avx512(src, first, last, out);
      return;
    case PairPath::avx2:
      detail::pair_sums_avx2(src, first, last, out);
      return;
#endif
    // Past the availability check, only scalar reaches here.
    default:
      detail::pair_sums_scalar(src, first, last, out);
  }
}

}  // namespace tembrix::inspect
