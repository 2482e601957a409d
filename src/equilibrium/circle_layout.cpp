#include "equilibrium/circle_layout.h"

#include <cstdint>
#include <string_view>

#include "mathfn/program_math.h"
#include "textio/free_format_input.h"
#include "textio/item.h"
#include "textio/units.h"

namespace tembrix {

namespace {

std::string_view name_of(const NameField& field) { return {field.data(), field.size()}; }

// Replaces every offset by the real of record k of the phase input file; the
// integer of each record is read and discarded, whatever number it holds.
void read_phase_file(RunState& state) {
  open_unit(unit_phase_in, name_of(state.fphin), OpenMode::create_or_open);
  std::int32_t ignored = 0;
  for (int k = 1; k <= state.params.ncirc; ++k) {
    read_values(unit_phase_in, {&ignored, &state.circles.phi(k, 1)});
  }
  close_unit(unit_phase_in);
}

// Writes one record (k, offset) per circle to the phase output file.
void write_phase_file(const RunState& state) {
  open_unit(unit_phase_out, name_of(state.fphout), OpenMode::create_or_open);
  for (int k = 1; k <= state.params.ncirc; ++k) {
    write_record(unit_phase_out, {int_item(k), real_item(state.circles.phi(k, 1))});
  }
  close_unit(unit_phase_out);
}

// Reads rad(k) from record k of the radii file, discarding each record's integer.
void read_radii_file(RunState& state) {
  open_unit(unit_radii, name_of(state.params.fradii), OpenMode::create_or_open);
  std::int32_t ignored = 0;
  for (int k = 1; k <= state.params.ncirc; ++k) {
    read_values(unit_radii, {&ignored, &state.circles.rad(k)});
  }
  close_unit(unit_radii);
}

// Records 1 to 3 of the set-up report (opened here): the mass split, the
// heading, and the first radius behind a fixed label (its 1 is text, not an
// integer item).
void write_report_head(const RunState& state) {
  open_unit(unit_report, name_of(state.frep), OpenMode::create_or_open);
  write_record(unit_report, {char_item("Initial masses of the central and the body of the"),
                             char_item(" 1-st circle "), real_item(state.m0),
                             real_item(state.circles.cmass(1))});
  write_record(unit_report, {char_item("Radii of the circles")});
  write_record(unit_report, {char_item("           1   "), real_item(state.circles.rad(1))});
}

void write_radius_record(const RunState& state, int k) {
  write_record(unit_report, {int_item(k), real_item(state.circles.rad(k))});
}

// The set-up report as the radii are formed: the head with rad(1), then one record per radius.
void report_radius(const RunState& state, int k) {
  if (k == 1) {
    write_report_head(state);
  } else {
    write_radius_record(state, k);
  }
}

}  // namespace

MassSplit split_mass(const RunParameters& p) {
  MassSplit split{};
  split.m0 = p.fcen * p.omtot;
  split.mring = p.omtot - split.m0;
  split.cmass1 = split.mring / static_cast<double>(p.nbc);
  return split;
}

// The cube root is the general power with exponent third, as every cube root
// of the system.
double first_circle_radius(double cmass1, double m0, const ReferenceScales& s) {
  double p = cmass1 * s.sring;
  p = p + m0;
  p = p * s.grav;
  p = p / s.omega2;
  return pmath::pow_third(p);
}

void set_phase_pattern(RunState& state) {
  CircleTables& c = state.circles;
  const RunParameters& p = state.params;
  for (int k = 1; k <= p.ncirc; ++k) {
    const bool shifted = p.iphase != 1 && k % 2 == 0;
    c.phi(k, 1) = shifted ? state.scales.dphi * 0.5 : 0.0;
  }
}

void set_mass_split(RunState& state) {
  const MassSplit split = split_mass(state.params);
  state.m0 = split.m0;
  state.mring = split.mring;
  state.circles.cmass(1) = split.cmass1;  // first estimate, overwritten by the ring masses
}

void compute_radii(RunState& state, RadiusRecords records) {
  CircleTables& c = state.circles;
  c.rad(1) = first_circle_radius(c.cmass(1), state.m0, state.scales);
  if (records != nullptr) records(state, 1);
  for (int k = 2; k <= state.params.ncirc; ++k) {
    // k times rad(1) first, then drad: rad(1) itself never meets drad.
    c.rad(k) = (c.rad(1) * static_cast<double>(k)) * state.params.drad;
    if (records != nullptr) records(state, k);
  }
}

void lay_out_circles(RunState& state) {
  const RunParameters& p = state.params;
  set_phase_pattern(state);
  if (p.iphf == 1) {
    read_phase_file(state);
  } else {
    write_phase_file(state);
  }
  set_mass_split(state);
  if (p.iradf == 1) {
    read_radii_file(state);
    write_report_head(state);
    for (int k = 2; k <= p.ncirc; ++k) write_radius_record(state, k);
  } else {
    compute_radii(state, report_radius);
  }
  close_unit(unit_report);
}

}  // namespace tembrix
