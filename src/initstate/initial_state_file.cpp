/*
 * Writes the initial-state file in three parts: a header record, the body records, and a trailer
 * record. The unit is opened first and closed last. The header carries omax, the momentum pmom,
 * the angular momentum angm, hval, nbtot and ncube. The trailer carries itag, nbtot, mtot and the
 * length and velocity units. write_body_records formats the body records and may use worker
 * threads, but it still writes them in ascending body order.
 */
#include "initstate/initial_state_file.h"

#include <cstddef>
#include <string_view>

#include "initstate/body_record_writer.h"
#include "mathfn/program_math.h"
#include "textio/item.h"
#include "textio/units.h"

namespace tembrix {

namespace {

void write_header(const RunState& state, int ncube) {
  const BodyTables& bodies = state.bodies;
  // The item order fixes the header layout. The zero and constant entries hold their own
  // positions, so removing one would shift every later field.
  const Item header[] = {
      real_item(0.0),           real_item(bodies.omax),    real_item(0.0),
      real_item(0.0),           real_item(bodies.pmom[0]), real_item(bodies.pmom[1]),
      real_item(bodies.pmom[2]), real_item(bodies.angm[0]), real_item(bodies.angm[1]),
      real_item(bodies.angm[2]), real_item(0.0),           real_item(0.0),
      real_item(0.0),           real_item(0.0),            real_item(0.0),
      real_item(0.0),           real_item(state.params.hval),
      int_item(1),              int_item(1),               int_item(state.nbtot),
      real_item(1.0),           real_item(0.5),            real_item(0.25),
      int_item(ncube),
  };
  write_record(unit_state, header);
}

void write_trailer(const RunState& state) {
  const ReferenceScales& s = state.scales;
  // The integer zeros after vunit keep the trailer at its fixed count of fifteen items.
  const Item trailer[] = {
      int_item(state.params.itag), int_item(state.nbtot), real_item(state.mtot),
      real_item(s.lunit),          real_item(s.vunit),    int_item(0),
      int_item(0),                 int_item(0),           int_item(0),
      int_item(0),                 int_item(0),           int_item(0),
      int_item(0),                 int_item(0),           int_item(0),
  };
  write_record(unit_state, trailer);
}

}  // namespace

// x = (nbtot+1)^third by the power function, rounded half away from zero by
// truncating x +- 0.5 (so 1000^third = 9.999999999999998 gives 10).
int ncube_of(int nbtot) {
  const double x = pmath::pow_third(static_cast<double>(nbtot) + 1.0);
  // For nbtot >= 0 the argument is at least 1, so x is positive and only the x + 0.5 branch is
  // taken.
  return static_cast<int>(x >= 0.0 ? x + 0.5 : x - 0.5);
}

// Header, the record of every body b = ibfirst..nbtot, trailer.
void write_initial_state(RunState& state) {
  const int ncube = ncube_of(state.nbtot);
  const NameField& name = state.params.fstate;
  open_unit(unit_state, std::string_view(name.data(), name.size()), OpenMode::create_or_open);
  write_header(state, ncube);
  // The default thread count of 0 lets the writer pick one or two threads from the usable CPUs.
  write_body_records(state.bodies, static_cast<std::size_t>(state.ibfirst),
                     static_cast<std::size_t>(state.nbtot), unit_state);
  write_trailer(state);
  // Unlike the ring table, this unit is closed as soon as its trailer is written.
  close_unit(unit_state);
}

}  // namespace tembrix
