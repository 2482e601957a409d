// The circle layout: phase offsets, mass split and radii, and the run's files
// of it (the phase files, the radii file and the set-up report).
#pragma once

#include <optional>
#include <string>

#include "model/run_state.h"
#include "textio/byte_source.h"
#include "textio/io_condition.h"

namespace tembrix {

// The two inputs of the layout: the phase input file (iphf = 1) gives
// phi(k, 1), the radii file (iradf = 1) gives rad(k).
enum class CircleFile { phases, radii };

// Reads record k = 1..ncirc of a free-format input of (integer, real)
// records into phi(k, 1) or rad(k), the integer of each record read and
// discarded: the one reading of the layout's inputs. A null value or a slash
// keeps the value the table held. Returns the condition of the first read
// that fails (the values read before it kept), nothing when all were read.
std::optional<IoCondition> read_circle_values(ByteSource& source, RunState& state, CircleFile which);

// The phase output file's text (QxStrfi1.dat, written when iphf is not 1):
// one record (k, phi(k, 1)) per circle, laid out by the run's records.
std::string phase_output_text(const RunState& state);

// What the layout does with files, beside its arithmetic: the run reads and
// writes them through its units, a solve reads its inputs on its own and
// writes nothing.
class LayoutFiles {
 public:
  // Fills the table of which from its input file (read_circle_values);
  // false ends the layout there (the run never returns: it ends on a failure).
  virtual bool read_input(RunState& state, CircleFile which) = 0;
  // The phase offsets of the pattern, formed when iphf is not 1.
  virtual void offsets_formed(const RunState& state) = 0;
  // Radius k formed (k = 1 first, then 2..ncirc in order), or read (all at
  // once, k = 1..ncirc in order, after the input).
  virtual void radius_formed(const RunState& state, int k) = 0;
  // The layout complete.
  virtual void layout_done() = 0;

 protected:
  ~LayoutFiles() = default;
};

// The layout: gives every circle its phase offset (the built-in pattern,
// then the phase input file over it when iphf = 1), splits omtot into m0,
// mring and the first estimate cmass(1), and gives every circle its radius
// (read from fradii when iradf = 1, else computed from the rotation), with
// files told of each step. Needs dphi, sring, grav, omega2 and third of the
// constants. False when files ended it.
bool lay_out_circles(RunState& state, LayoutFiles& files);

// The run's files of the layout, through its units: the input read (a
// failure ends the run), the phase output file written, the set-up report
// opened at radius 1 and closed with the layout.
class RunLayoutFiles final : public LayoutFiles {
 public:
  bool read_input(RunState& state, CircleFile which) override;
  void offsets_formed(const RunState& state) override;
  void radius_formed(const RunState& state, int k) override;
  void layout_done() override;
};

// The run's layout: lay_out_circles with the run's files. The phase offsets
// are written to the phase output file when they are not read, the set-up
// report takes the mass split and every radius as soon as it is formed (so a
// fault in a later radius leaves it holding exactly the records formed before
// it). A short or unreadable input file ends the run through the unit
// layer's failure path.
void lay_out_circles(RunState& state);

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
