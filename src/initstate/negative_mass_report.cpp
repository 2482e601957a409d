/*
 * Builds the six-item negative-mass record of a body, then either lays it out into a string or
 * writes it to the report file and the console. Both paths share the single item list from
 * record_items, so they always carry the same texts.
 */
#include "initstate/negative_mass_report.h"

#include <array>
#include <span>
#include <string_view>

#include "textio/item.h"
#include "textio/record_layout.h"
#include "textio/units.h"

namespace tembrix {

namespace {

// The six items of the record of body b.
std::array<Item, 6> record_items(const RunState& state, int b) {
  return {
      char_item(negative_mass_title),
      char_item(negative_mass_body_label),
      int_item(b),
      char_item(negative_mass_omo_label),
      real_item(state.bodies.omo(b)),
      char_item(" is negative."),
  };
}

}  // namespace

std::string negative_mass_record(const RunState& state, int b) {
  const auto items = record_items(state, b);
  std::string text;
  // Produces the text without opening any unit, so the record can be formed without touching a
  // file.
  lay_out_record(std::span<const Item>(items), text);
  return text;
}

void report_negative_mass(const RunState& state, int b) {
  const auto items = record_items(state, b);
  const std::span<const Item> record(items);
  open_unit(unit_report, std::string_view(state.frep.data(), state.frep.size()),
            OpenMode::create_or_open);
  write_record(unit_report, record);
  // The console receives the same span right after the report file.
  write_record(console, record);
  close_unit(unit_report);
}

}  // namespace tembrix
