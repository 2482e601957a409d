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

// The fields of the results below, each listed once with its unit and its
// meaning: X(type, field, unit, doc). Unit "" for a count, an index or a
// record, "1" for a ratio; the Python binding and its docstrings are made
// from these lists. All values are in the state's code units (G = 1).

// The body whose residual is largest in magnitude (the first one on a tie; a
// NaN is larger than any number), its signed residual and its ring.
#define TEMBRIX_WORST_BODY_FIELDS(X)                                                                   \
  X(double, value, "1", "Its signed relative residual.")                                             \
  X(std::size_t, body, "", "Its index in file order, 0-based (the central body is 0).")             \
  X(std::size_t, ring, "", "Its ring, 1-based; 0 for the central body and when the rings are not known.")

// One ring's row: the distance of its first body from the axis and the worst
// residuals among its bodies.
#define TEMBRIX_RING_BALANCE_ROW_FIELDS(X)                                                            \
  X(double, radius, "code length", "The distance of the ring's first body from the rotation axis.") \
  X(WorstBody, radial, "", "The largest radial residual of the ring's bodies in magnitude.")        \
  X(WorstBody, tangential, "", "The largest tangential residual of the ring's bodies in magnitude.")

// The whole state's figures and records (ints, reals, WorstBody, rows).
#define TEMBRIX_BALANCE_SCALARS(X)                                                                              \
  X(std::size_t, rings, "", "The number of rings; 0 when not known (no ring count given).")                    \
  X(std::size_t, bodies_per_ring, "", "The bodies of each ring; 0 when not known.")                           \
  X(double, rate, "radian / code time", "The angular rate of the rotation, ``|L| / I``.")                         \
  X(double, kinetic, "code energy",                                                                             \
    "The kinetic energy ``K = 1/2 sum m |v - V|^2``, V the barycentre's velocity (its rest frame).")              \
  X(double, potential, "code energy", "The potential energy ``W = -1/2 sum over i != j of m_i m_j / r_ij``.")     \
  X(double, virial_ratio, "1", "``2K / |W|``: 1 when every radial balance is exact.")                              \
  X(WorstBody, worst_radial, "", "The largest radial residual in magnitude, with its body and ring.")         \
  X(WorstBody, worst_tangential, "", "The largest tangential residual in magnitude, with its body and ring.") \
  X(std::vector<RingBalanceRow>, per_ring, "",                                                                 \
    "Per ring, ring k at index k - 1: (radius of its first body, worst radial WorstBody, worst tangential "     \
    "WorstBody); empty when the rings are not known.")

// The whole state's points and directions, each a tuple (x, y, z).
#define TEMBRIX_BALANCE_POINTS(X)                                   \
  X(centre, "code length", "The barycentre.")                       \
  X(axis, "1", "The unit vector of the rotation axis, along the total angular momentum.")

// The per-body figures, index i for body i in file order, and the angular
// momentum: numpy arrays.
#define TEMBRIX_BALANCE_ARRAYS(X)                                                                                \
  X(std::vector<double>, distance, "code length", "Shape (N,): each body's distance from the rotation axis.")   \
  X(std::vector<double>, radial, "1",                                                                            \
    "Shape (N,): each body's radial residual, (inward pull - centripetal acceleration) over the centripetal "     \
    "acceleration ``rate**2 * max(distance, inner)``, inner the least distance from the axis of any body but the "   \
    "first.")                                                                                                     \
  X(std::vector<double>, tangential, "1",                                                                       \
    "Shape (N,): each body's pull along its direction of motion over the same scale.")                          \
  X(Triple, angular_momentum, "code angular momentum",                                         \
    "Shape (3,): the total angular momentum L about the barycentre, in its rest frame.")

// x, y, z in the state's frame.
using Triple = std::array<double, 3>;

#define TEMBRIX_BALANCE_MEMBER(type, field, unit, doc) type field{};

struct WorstBody {
  TEMBRIX_WORST_BODY_FIELDS(TEMBRIX_BALANCE_MEMBER)
};

struct RingBalanceRow {
  TEMBRIX_RING_BALANCE_ROW_FIELDS(TEMBRIX_BALANCE_MEMBER)
};

struct BalanceResult {
  TEMBRIX_BALANCE_SCALARS(TEMBRIX_BALANCE_MEMBER)
#define TEMBRIX_BALANCE_POINT_MEMBER(field, unit, doc) Triple field{};
  TEMBRIX_BALANCE_POINTS(TEMBRIX_BALANCE_POINT_MEMBER)
#undef TEMBRIX_BALANCE_POINT_MEMBER
  TEMBRIX_BALANCE_ARRAYS(TEMBRIX_BALANCE_MEMBER)
};

#undef TEMBRIX_BALANCE_MEMBER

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
