// Which ring a body of an initial state belongs to. The state holds the
// central body first and then the rings one after the other, each of the
// same number of bodies, ring 1 innermost: body index b (0-based, file order)
// is the central body for b = 0 and otherwise belongs to ring
// (b - 1) / bodies_per_ring + 1. Every reader of a state that names rings
// asks here.
#pragma once

#include <cstddef>

namespace tembrix::statefile {

// The ring (1-based) of the body at 0-based index `body`, 0 for the central
// body; bodies_per_ring must be at least 1.
constexpr std::size_t ring_of_body(std::size_t body, std::size_t bodies_per_ring) {
  return body == 0 ? 0 : (body - 1) / bodies_per_ring + 1;
}

}  // namespace tembrix::statefile
