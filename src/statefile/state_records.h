// The header and trailer records of the initial-state file, read by the token
// scanner for both state readers (the plain one and the split one).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "statefile/initial_state.h"
#include "statefile/number_scanner.h"

namespace tembrix::statefile {

// Numbers in one body record.
inline constexpr std::size_t body_items = 15;

// Each body record holds 15 numbers, each at least one character and one
// separator long: a file of B bytes holds at most B / 30 bodies.
inline constexpr std::uint64_t min_body_bytes = 30;

// Reads the 24 items of the header.
StateHeader read_header(NumberScanner& in);

// The header's body count, checked: at least 1 and, when the file's size
// `size_hint` is known (not 0), no more than the rest of the file can hold.
// Throws ReadError otherwise.
std::size_t body_count(const NumberScanner& in, const StateHeader& header, std::uint64_t size_hint);

// Reads the trailer, checks its nbtot against the header's `nbtot` and that
// nothing but blanks follows it.
StateTrailer read_trailer(NumberScanner& in, std::int32_t nbtot);

// Where each item of a body record goes in `bodies` (sized already): the
// column's first element, or nullptr for a reserved item, read for its form only.
std::array<double*, body_items> body_columns(StateBodies& bodies);

}  // namespace tembrix::statefile
