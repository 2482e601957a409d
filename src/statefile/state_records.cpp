/*
 * Reads the header and trailer records of the initial-state file through a NumberScanner, checks
 * the header's body count, and maps each body item to its column in StateBodies. read_header comes
 * first, and body_count checks its nbtot against the scanner's position and the file size.
 * read_trailer is read after the bodies and checks its own nbtot against the header's. Every
 * failure is thrown as the scanner's in.error.
 */
#include "statefile/state_records.h"

#include <string>

#include "statefile/read_error.h"

namespace tembrix::statefile {

namespace {

// Message names for the 24 header items, indexed by item number minus one.
const char* const header_items[24] = {
    "header item 1",  "header item 2 (omax)", "header item 3",  "header item 4",  "header item 5",
    "header item 6",  "header item 7",        "header item 8",  "header item 9",  "header item 10",
    "header item 11", "header item 12",       "header item 13", "header item 14", "header item 15",
    "header item 16", "header item 17 (hval)", "header item 18", "header item 19", "header item 20 (nbtot)",
    "header item 21", "header item 22",       "header item 23", "header item 24 (ncube)"};
const char* const trailer_items[15] = {
    "trailer item 1 (itag)", "trailer item 2 (nbtot)", "trailer item 3 (mtot)", "trailer item 4 (lunit)",
    "trailer item 5 (vunit)", "trailer item 6", "trailer item 7", "trailer item 8", "trailer item 9",
    "trailer item 10", "trailer item 11", "trailer item 12", "trailer item 13", "trailer item 14",
    "trailer item 15"};

}  // namespace

StateHeader read_header(NumberScanner& in) {
  StateHeader h;
  int real = 0;
  int integer = 0;
  for (int item = 1; item <= 24; ++item) {
    // The integers fill h.integers in file order and the reals fill h.reals, so items 1 to 17 go
    // to reals[0..16], items 18 to 20 to integers[0..2], items 21 to 23 to reals[17..19] and item
    // 24 to integers[3].
    const bool is_integer = item == 18 || item == 19 || item == 20 || item == 24;
    const What what{header_items[item - 1]};
    if (is_integer) {
      h.integers[static_cast<std::size_t>(integer++)] = in.integer(what);
    } else {
      h.reals[static_cast<std::size_t>(real++)] = in.real(what);
    }
  }
  return h;
}

std::size_t body_count(const NumberScanner& in, const StateHeader& header, std::uint64_t size_hint) {
  const std::int32_t nbtot = header.nbtot();
  // Checked before the unsigned conversion below, so a negative count can never turn into a huge
  // one.
  if (nbtot < 1) throw in.error("header item 20 (nbtot) is " + std::to_string(nbtot) + ", expected at least 1");
  const auto count = static_cast<std::uint64_t>(nbtot);
  if (size_hint != 0) {
    // left counts the bytes after the scanner's position, or 0 once the hint is passed. room is
    // the most bodies those bytes can hold: 3000 bytes left give a room of 100, so an nbtot of 101
    // is refused.
    const std::uint64_t left = size_hint > in.offset() ? size_hint - in.offset() : 0;
    const std::uint64_t room = left / min_body_bytes;
    if (count > room) {
      throw in.error("header item 20 (nbtot) is " + std::to_string(nbtot) + ", but the file's " +
                     std::to_string(size_hint) + " bytes hold at most " + std::to_string(room) + " bodies");
    }
  }
  return static_cast<std::size_t>(count);
}

StateTrailer read_trailer(NumberScanner& in, std::int32_t nbtot) {
  StateTrailer t;
  t.itag = in.integer({trailer_items[0]});
  t.nbtot = in.integer({trailer_items[1]});
  // The trailer must repeat the header's body count exactly.
  if (t.nbtot != nbtot) {
    throw in.error("trailer item 2 (nbtot) is " + std::to_string(t.nbtot) + ", expected the header's " +
                   std::to_string(nbtot));
  }
  t.mtot = in.real({trailer_items[2]});
  t.lunit = in.real({trailer_items[3]});
  t.vunit = in.real({trailer_items[4]});
  // Items 6 to 15 are integers and fill t.fixed[0..9].
  for (int item = 6; item <= 15; ++item) {
    t.fixed[static_cast<std::size_t>(item - 6)] = in.integer({trailer_items[item - 1]});
  }
  in.expect_end("the trailer");
  return t;
}

std::array<double*, body_items> body_columns(StateBodies& bodies) {
  // Value-initialized, so the items not assigned below (7 to 12 and 14) stay null; only data()
  // pointers are taken, so the columns must already be sized.
  std::array<double*, body_items> columns{};
  columns[0] = bodies.mass.data();
  for (std::size_t c = 0; c < 3; ++c) {
    columns[1 + c] = bodies.pos[c].data();
    columns[4 + c] = bodies.vel[c].data();
  }
  // Item 0 is the mass, items 1 to 3 the position and 4 to 6 the velocity in component order, and
  // item 13 the radius.
  columns[13] = bodies.radius.data();
  return columns;
}

}  // namespace tembrix::statefile
