// The balance of every body of an initial state, by direct summation over all
// pairs (G = 1, code units, no softening, the central body one source among
// the others), assuming no symmetry of the set.
//
// The rotation is read from the state. The written set is a rigid rotation
// about an axis through its barycentre: the run places every body at rest
// about the central body at the origin, rotating at omega, and the shift to
// the barycentric frame subtracts the centre of mass c and the momentum
// P = omega x c (the masses sum to 1), so that v - P = omega x (r - c) for
// every body. The centre is therefore the barycentre (c, formed again from
// the state), the axis the direction of the total angular momentum L about it
// in its own rest frame, the rate |L| / I, I the moment of inertia about that
// axis. When every ring has two or more bodies the barycentre and the central
// body coincide up to rounding; with one body a ring they do not, and the
// balance is judged about the barycentre, about which the velocities are a
// rotation.
//
// For body i at distance R from the axis, with a its pull and e_R, e_T the
// outward and the forward unit vectors of its circle (e_T = axis x e_R), the
// miss is a + omega^2 R e_R (zero in exact balance) and
//   radial     = -(miss . e_R) / (omega^2 S)   (the inward pull over the
//                 centripetal acceleration, less 1, when S = R)
//   tangential =  (miss . e_T) / (omega^2 S)
// with S = max(R, Rin), Rin the least distance from the axis of any body but
// the first: a body on or next to the axis (the central body) is measured on
// the scale of the innermost ring. A body exactly on the axis has radial
// |miss across the axis| / (omega^2 S) and tangential 0.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

#include "inspect/balance_pairs.h"
#include "statefile/initial_state.h"
#include "textio/work_pool.h"

namespace tembrix::inspect {

// Bodies per piece of work handed to a thread: many pieces for every core on
// the smallest states worth threads, few enough that handing them out costs
// nothing against a piece's n pair terms; a multiple of every path's lanes.
inline constexpr std::size_t balance_block = 64;

struct BalanceOptions {
  unsigned threads = 0;                              // as pool_threads takes them; 0: every usable CPU
  const StopToken* stop = nullptr;                   // polled between blocks; may be null
  std::atomic<std::size_t>* bodies_done = nullptr;   // progress: bodies whose sums are done; may be null
  PairPath path = PairPath::automatic;               // instruction-set path (all give the same bits)
  std::size_t block = balance_block;                 // bodies per block, at least 1 (tests vary it)
};

// The body whose residual is largest in magnitude (the first one on a tie; a
// NaN is larger than any number), its signed residual and its ring.
struct WorstBody {
  double value = 0.0;     // signed relative residual
  std::size_t body = 0;   // 0-based index in file order
  std::size_t ring = 0;   // 1-based ring, 0 for the central body (and when rings are unknown)
};

// One ring's row: the distance of its first body from the axis and the
// worst residuals among its bodies.
struct RingBalanceRow {
  double radius = 0.0;  // code lengths
  WorstBody radial;
  WorstBody tangential;
};

struct BalanceResult {
  std::size_t rings = 0;            // number of rings; 0 when not known (no ring count given)
  std::size_t bodies_per_ring = 0;  // 0 when not known
  std::array<double, 3> centre{};   // barycentre, code lengths
  std::array<double, 3> axis{};     // unit vector along the angular momentum
  double rate = 0.0;                // angular rate, radians per code time unit
  std::array<double, 3> angular_momentum{};  // about the barycentre, in its rest frame, code units
  double kinetic = 0.0;             // K = 1/2 sum m |v - V|^2, V the barycentre's velocity
  double potential = 0.0;           // W = -1/2 sum over i != j of m_i m_j / r_ij
  double virial_ratio = 0.0;        // 2K / |W|
  std::vector<double> distance;     // per body: distance from the axis, code lengths
  std::vector<double> radial;       // per body: relative radial residual (see above)
  std::vector<double> tangential;   // per body: relative tangential residual
  WorstBody worst_radial;
  WorstBody worst_tangential;
  std::vector<RingBalanceRow> per_ring;  // ring k at index k - 1; empty when rings are unknown
};

// The balance of every body of `state`, whose bodies after the first form
// `rings` rings of equal size (0: not known; the residuals are the same, only
// the ring numbers and per_ring are left out). Every sum runs in a fixed order
// (pair terms per body in source index order, per-body figures combined in
// body order), so the result has the same bits for every thread count, block
// size and path. Throws std::invalid_argument when `rings` does not divide the
// bodies after the first or the bodies' masses sum to zero; WorkStopped when
// options.stop is set before the end.
BalanceResult body_balance(const statefile::InitialState& state, std::size_t rings, const BalanceOptions& options);

}  // namespace tembrix::inspect
