// Direct-sum diagnostics of an initial state in its own code units (G = 1):
// is it the rigidly rotating, radially balanced ring set it claims to be?
//
// The rotation is read from the state itself: its axis is the direction of
// the total angular momentum L, its rate |L| / I, I being the moment of
// inertia about that axis. The rings' centre is the central body when it has
// mass (the body the rings were balanced around) and the centre of mass when
// it has none.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "statefile/initial_state.h"
#include "statefile/ring_table.h"

namespace tembrix::inspect {

struct CheckOptions {
  double tolerance = 1e-9;  // relative; every check must stay within it
  unsigned threads = 0;     // 0: every core
};

// The fields of the results below, each listed once with its unit and its
// meaning: X(type, field, unit, doc). Unit "" for a count, a name or a flag,
// "1" for a ratio; the Python binding and its docstrings are made from these
// lists. All values are in the state's code units (G = 1).

// One ring's first body: its distance from the rotation axis, its mass, and
// its relative residual.
#define TEMBRIX_RING_BALANCE_FIELDS(X)                                                                  \
  X(double, radius, "code length", "The distance of the ring's first body from the rotation axis.") \
  X(double, body_mass, "code mass", "The mass of each body of the ring, from the ring table.")      \
  X(double, residual, "1", "(inward pull - centripetal acceleration) / centripetal acceleration.")

// One check over the whole state: its worst relative deviation, where that
// is and whether it stays within the tolerance.
#define TEMBRIX_CHECK_LINE_FIELDS(X)                                                                      \
  X(std::string, name, "", "The check: \"balance\", \"rigid rotation\", \"ring plane\", ...")          \
  X(double, value, "1", "Its worst relative deviation.")                                              \
  X(std::string, where, "", "Where that is: \"ring 3\", \"body 121\", or \"\" for a check of totals.") \
  X(bool, holds, "", "Whether the deviation stays within the tolerance (a NaN never does).")

// The whole state's figures and checks.
#define TEMBRIX_CHECK_SCALARS(X)                                                                              \
  X(std::size_t, rings, "", "The number of rings, from the ring table.")                                     \
  X(std::size_t, bodies_per_ring, "", "The bodies of each ring.")                                           \
  X(double, rate, "radian / code time", "The angular rate of the rotation, ``|L| / I``.")                       \
  X(std::vector<RingBalance>, balance, "",                                                                   \
    "Per ring, ring k at index k - 1: (radius, body mass, relative residual) of its first body.")          \
  X(std::vector<CheckLine>, checks, "",                                                                      \
    "Every check, in the report's order: balance, rigid rotation, ring plane, ring masses, ring radii, "     \
    "centre of mass, momentum, angular momentum, total mass.")

// The whole state's directions, each a tuple (x, y, z).
#define TEMBRIX_CHECK_POINTS(X) \
  X(axis, "1", "The unit vector of the rotation axis, along the total angular momentum.")

#define TEMBRIX_CHECK_MEMBER(type, field, unit, doc) type field{};

struct RingBalance {
  TEMBRIX_RING_BALANCE_FIELDS(TEMBRIX_CHECK_MEMBER)
};

struct CheckLine {
  TEMBRIX_CHECK_LINE_FIELDS(TEMBRIX_CHECK_MEMBER)
};

struct CheckResult {
  TEMBRIX_CHECK_SCALARS(TEMBRIX_CHECK_MEMBER)
#define TEMBRIX_CHECK_POINT_MEMBER(field, unit, doc) std::array<double, 3> field{};
  TEMBRIX_CHECK_POINTS(TEMBRIX_CHECK_POINT_MEMBER)
#undef TEMBRIX_CHECK_POINT_MEMBER
  // Every check holds.
  bool holds() const;
};

#undef TEMBRIX_CHECK_MEMBER

// Checks `state` against the ring table `rings` (the table's radii in metres
// and body masses in kilograms, turned into code units with the trailer's
// lunit and mtot). Throws std::invalid_argument when the two do not describe
// the same ring set (the circle bodies not a multiple of the rings) or the
// trailer's units are not positive.
CheckResult check_state(const statefile::InitialState& state, const std::vector<statefile::RingRow>& rings,
                        const CheckOptions& options);

// Bodies per chunk of the passes over all bodies; a size that keeps a chunk's
// arrays in the cache and gives every core many chunks of the largest state.
inline constexpr std::size_t body_chunk = 1u << 14;

}  // namespace tembrix::inspect
