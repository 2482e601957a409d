#include "equilibrium/circle_layout.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "mathfn/program_math.h"
#include "textio/free_format_input.h"
#include "textio/free_format_scanner.h"
#include "textio/item.h"
#include "textio/record_layout.h"
#include "textio/units.h"

namespace tembrix {

namespace {

std::string_view name_of(const NameField& field) { return {field.data(), field.size()}; }

// Writes the phase output file.
void write_phase_file(const RunState& state) {
  open_unit(unit_phase_out, name_of(state.fphout), OpenMode::create_or_open);
  write_laid_out(unit_phase_out, phase_output_text(state));
  close_unit(unit_phase_out);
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

}  // namespace

std::string phase_output_text(const RunState& state) {
  std::string text;
  for (int k = 1; k <= state.params.ncirc; ++k) {
    const Item items[] = {int_item(k), real_item(state.circles.phi(k, 1))};
    lay_out_record(items, text);
  }
  return text;
}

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

namespace {

// The phase offsets of the built-in pattern, phi(k, 1): all 0.0 when
// iphase = 1, otherwise even circles sit half an angular step ahead of their
// odd neighbours.
void set_phase_pattern(RunState& state) {
  CircleTables& c = state.circles;
  const RunParameters& p = state.params;
  for (int k = 1; k <= p.ncirc; ++k) {
    const bool shifted = p.iphase != 1 && k % 2 == 0;
    c.phi(k, 1) = shifted ? state.scales.dphi * 0.5 : 0.0;
  }
}

// Sets m0, mring and the first estimate cmass(1) from split_mass.
void set_mass_split(RunState& state) {
  const MassSplit split = split_mass(state.params);
  state.m0 = split.m0;
  state.mring = split.mring;
  state.circles.cmass(1) = split.cmass1;  // first estimate, overwritten by the ring masses
}

// Computes rad(1) from the rotation and rad(k) = (rad(1) * k) * drad for
// k = 2..ncirc, telling files of each.
void compute_radii(RunState& state, LayoutFiles& files) {
  CircleTables& c = state.circles;
  c.rad(1) = first_circle_radius(c.cmass(1), state.m0, state.scales);
  files.radius_formed(state, 1);
  for (int k = 2; k <= state.params.ncirc; ++k) {
    // k times rad(1) first, then drad: rad(1) itself never meets drad.
    c.rad(k) = (c.rad(1) * static_cast<double>(k)) * state.params.drad;
    files.radius_formed(state, k);
  }
}

}  // namespace

std::optional<IoCondition> read_circle_values(ByteSource& source, RunState& state, CircleFile which) {
  std::int32_t ignored = 0;
  for (int k = 1; k <= state.params.ncirc; ++k) {
    double& value = which == CircleFile::phases ? state.circles.phi(k, 1) : state.circles.rad(k);
    const ReadTarget targets[] = {&ignored, &value};
    if (const auto fault = scan_values(source, targets)) return fault;
  }
  return std::nullopt;
}

bool RunLayoutFiles::read_input(RunState& state, CircleFile which) {
  const bool phases = which == CircleFile::phases;
  const int unit = phases ? unit_phase_in : unit_radii;
  open_unit(unit, phases ? name_of(state.fphin) : name_of(state.params.fradii), OpenMode::create_or_open);
  UnitSource source(unit);
  if (const auto fault = read_circle_values(source, state, which)) fatal_io_error(IoOperation::read, unit, *fault);
  close_unit(unit);
  return true;
}

void RunLayoutFiles::offsets_formed(const RunState& state) { write_phase_file(state); }

void RunLayoutFiles::radius_formed(const RunState& state, int k) {
  if (k == 1) {
    write_report_head(state);
  } else {
    write_radius_record(state, k);
  }
}

void RunLayoutFiles::layout_done() { close_unit(unit_report); }

bool lay_out_circles(RunState& state, LayoutFiles& files) {
  const RunParameters& p = state.params;
  set_phase_pattern(state);
  if (p.iphf == 1) {
    if (!files.read_input(state, CircleFile::phases)) return false;
  } else {
    files.offsets_formed(state);
  }
  set_mass_split(state);
  if (p.iradf == 1) {
    if (!files.read_input(state, CircleFile::radii)) return false;
    for (int k = 1; k <= p.ncirc; ++k) files.radius_formed(state, k);
  } else {
    compute_radii(state, files);
  }
  files.layout_done();
  return true;
}

void lay_out_circles(RunState& state) {
  RunLayoutFiles files;
  lay_out_circles(state, files);
}

}  // namespace tembrix
