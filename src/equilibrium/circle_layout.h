// The circle layout: phase offsets, mass split and radii, and the run's files
// of it (the phase files, the radii file and the set-up report).
#pragma once

#include "model/run_state.h"

namespace tembrix {

// The run's layout: gives every circle its phase offset (the built-in
// pattern, or the phase input file when iphf = 1; otherwise the offsets are
// written to the phase output file), splits omtot into m0, mring and the
// first estimate cmass(1), and gives every circle its radius (read from
// fradii when iradf = 1, else computed from the rotation) while writing the
// set-up report. Needs dphi, sring, grav, omega2 and third of the constants.
// A short or unreadable input file ends the run through the unit layer's
// failure path.
void lay_out_circles(RunState& state);

// The phase offsets of the built-in pattern, phi(k, 1): all 0.0 when
// iphase = 1, otherwise even circles sit half an angular step ahead of their
// odd neighbours. Touches no file.
void set_phase_pattern(RunState& state);

// Sets m0, mring and the first estimate cmass(1) from split_mass. Touches no file.
void set_mass_split(RunState& state);

// Receives each computed radius as soon as it is formed: k = 1 once rad(1) is
// known, then k = 2..ncirc in order. The run writes the set-up report record
// by record this way, so that a fault in a later radius leaves the report
// holding exactly the records formed before it.
using RadiusRecords = void (*)(const RunState& state, int k);

// Computes rad(1) from the rotation and rad(k) = (rad(1) * k) * drad for
// k = 2..ncirc, handing each to records (none when null). Needs the mass
// split and sring, grav, omega2 and third of the constants. Touches no file.
void compute_radii(RunState& state, RadiusRecords records);

// The split of the total mass, kg: the central body m0 = fcen * omtot, the
// rest mring = omtot - m0 for the circles, and the first estimate of one body's
// mass cmass1 = mring / nbc, as if every circle body sat on circle 1.
struct MassSplit {
  double m0;
  double mring;
  double cmass1;
};
MassSplit split_mass(const RunParameters& p);

// Radius of circle 1 of computed radii, metres: where a body of circle 1,
// rotating at omega, balances the pull of the central body (m0) and of all
// circle bodies counted on circle 1 (cmass1 each). Needs sring, grav, omega2
// and third of the constants; touches no file (the caller checks the faults).
double first_circle_radius(double cmass1, double m0, const ReferenceScales& s);

}  // namespace tembrix
