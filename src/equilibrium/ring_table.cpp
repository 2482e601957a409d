/*
 * Turns the solved weights xm into body masses per circle and a running total mass, and writes the
 * ring table from rad, cmass and dxm. The table reads cmass as set_ring_masses last stored it.
 */
#include "equilibrium/ring_table.h"

#include <string_view>

#include "textio/item.h"
#include "textio/units.h"

namespace tembrix {

void set_ring_masses(RunState& state) {
  const RunParameters& p = state.params;
  CircleTables& c = state.circles;
  const double bodies = static_cast<double>(p.nbc);

  // The sum starts from the central mass m0, so the central body is counted once and before any
  // circle.
  state.mtot = state.m0;
  for (int k = 1; k <= p.ncirc; ++k) {
    c.cmass(k) = c.xm(k) * p.omtot;
    // Each circle holds nbc bodies of equal mass, so it adds nbc times its body mass.
    state.mtot = (c.cmass(k) * bodies) + state.mtot;
  }
}

void write_ring_table(const RunState& state) {
  const CircleTables& c = state.circles;
  open_unit(unit_ring_table, std::string_view(state.fring.data(), state.fring.size()), OpenMode::create_or_open);
  for (int k = 1; k <= state.params.ncirc; ++k) {
    write_record(unit_ring_table, {int_item(k), real_item(c.rad(k)), real_item(c.cmass(k)), real_item(c.dxm(k))});
  }
  // The ring table stays open: the end of the run closes it.
}

}  // namespace tembrix
