#include "solve/solve.h"

#include <cstdio>
#include <memory>
#include <string>

#include "equilibrium/circle_layout.h"
#include "equilibrium/constants.h"
#include "equilibrium/matrix_build.h"
#include "equilibrium/refinement.h"
#include "equilibrium/ring_table.h"
#include "equilibrium/scales.h"
#include "initstate/barycentre.h"
#include "initstate/body_radii.h"
#include "initstate/code_units.h"
#include "initstate/negative_mass_report.h"
#include "initstate/placement.h"
#include "initstate/tilt.h"
#include "model/run_state.h"
#include "parameters/parameter_file.h"
#include "textio/fault_flags.h"

namespace tembrix::solve {

namespace {

// A record's text as one line: its line ends, and the blank that starts each
// line of a record, taken out.
std::string one_line(const std::string& record) {
  std::string text;
  bool line_start = true;
  for (char ch : record) {
    if (ch == '\r' || ch == '\n') {
      line_start = true;
      continue;
    }
    if (line_start && ch == ' ') {
      line_start = false;
      continue;
    }
    line_start = false;
    text.push_back(ch);
  }
  return text;
}

class Phases {
 public:
  Phases(RunState& state, Solution& out) : state_(state), out_(out) {}

  // True when no fault flag is raised; otherwise records the fault of phase.
  bool clean(const char* phase) {
    const int flags = raised_arithmetic_faults();
    if (flags == 0) return true;
    out_.outcome = Outcome::fault;
    out_.phase = phase;
    out_.fault_flags = flags;
    out_.detail = std::string("arithmetic fault in the ") + phase + ": " + arithmetic_fault_name(flags);
    return false;
  }

  // An input file the run cannot read to its end ends the run before later phases.
  bool file_gives(const std::vector<double>& values, const std::string& fault, const char* what) {
    if (values.size() >= static_cast<std::size_t>(state_.params.ncirc)) return true;
    out_.outcome = Outcome::fault;
    out_.phase = "circle layout";
    out_.detail = std::string("the ") + what + " ends after " + std::to_string(values.size()) + " of " +
                  std::to_string(state_.params.ncirc) + " values" + (fault.empty() ? "" : ": " + fault);
    return false;
  }

  void keep_equilibrium() {
    const CircleTables& c = state_.circles;
    const auto n = static_cast<std::size_t>(state_.params.ncirc);
    out_.radius.assign(c.rad.begin() + 1, c.rad.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    out_.body_mass.assign(c.cmass.begin() + 1, c.cmass.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    out_.correction.assign(c.dxm.begin() + 1, c.dxm.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    out_.xm.assign(c.xm.begin() + 1, c.xm.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    out_.resmean = state_.system.resmean;
    out_.m0 = state_.m0;
    out_.mtot = state_.mtot;
    out_.central_share = state_.m0 / state_.mtot;
    out_.lightest_ring = 1;
    out_.min_body_mass = c.cmass(1);
    for (int k = 2; k <= state_.params.ncirc; ++k) {
      if (c.cmass(k) < out_.min_body_mass) {
        out_.min_body_mass = c.cmass(k);
        out_.lightest_ring = k;
      }
    }
    out_.equilibrium_done = true;
  }

  void keep_scales() {
    const ReferenceScales& s = state_.scales;
    out_.tunit = s.tunit;
    out_.runit = s.runit;
    out_.gfac = s.gfac;
  }

 private:
  RunState& state_;
  Solution& out_;
};

void run_phases(const SolveInput& in, int matrix_threads, RunState& state, Solution& out) {
  Phases phases(state, out);
  const RunParameters& p = state.params;
  CircleTables& c = state.circles;

  set_constants(state);
  if (!phases.clean("constants")) return;

  set_phase_pattern(state);
  if (p.iphf == 1) {
    if (!phases.file_gives(in.phases, in.phase_fault, "phase file")) return;
    for (int k = 1; k <= p.ncirc; ++k) c.phi(k, 1) = in.phases[static_cast<std::size_t>(k - 1)];
  }
  set_mass_split(state);
  if (p.iradf == 1) {
    // The run opens the radii file only after the split: a fault there comes first.
    if (!phases.clean("circle layout")) return;
    if (!phases.file_gives(in.radii, in.radii_fault, "radii file")) return;
    for (int k = 1; k <= p.ncirc; ++k) c.rad(k) = in.radii[static_cast<std::size_t>(k - 1)];
  } else {
    compute_radii(state, nullptr);
  }
  if (!phases.clean("circle layout")) return;

  set_scales(state);
  phases.keep_scales();
  if (!phases.clean("scales")) return;
  const int threads = matrix_threads > 0 ? matrix_threads : matrix_thread_count(p.ncirc, p.nbc);
  build_interaction_matrix_threads(state, threads);
  if (!phases.clean("interaction matrix")) return;
  const RefinementEnd end = refine_solution(state, nullptr);
  out.iterations = end.iterations;
  out.last_change = end.last_change;
  out.last_record = end.last_record;
  out.last_record_change = end.last_record_change;
  if (!phases.clean("refinement")) return;
  set_ring_masses(state);
  if (!phases.clean("ring table")) return;
  phases.keep_equilibrium();

  // No later phase reads the system: its memory goes before the bodies take theirs,
  // so that a solve never holds more than a run.
  state.system.amat = ColumnMatrix{};
  state.system.bmat = ColumnMatrix{};
  state.allocate_body_tables();
  set_code_units(state);
  out.lunit = state.scales.lunit;
  out.vunit = state.scales.vunit;
  out.densu = state.scales.densu;
  if (!phases.clean("code units")) {
    if (state.mtot < 0.0) {
      // The cube root of the negative total is the run's arithmetic fault.
      out.outcome = Outcome::negative_total_mass;
      out.detail = short_real(state.mtot) + " kg";
    }
    return;
  }
  place_bodies(state);
  if (!phases.clean("placement")) return;
  tilt_bodies(state);
  if (!phases.clean("tilt")) return;
  move_to_barycentre(state);
  if (!phases.clean("barycentre")) return;
  if (set_body_radii(state) == RadiiResult::negative_mass) {
    // The run's report opens only if no fault rose on the bodies before it.
    if (!phases.clean("body radii")) return;
    const int b = state.bodies.negative;
    out.outcome = Outcome::negative_mass;
    out.negative_body = b;
    out.negative_ring = b < 2 ? 0 : (b - 2) / p.nbc + 1;
    out.negative_omo = state.bodies.omo(b);
    out.detail = one_line(negative_mass_record(state, b));
    return;
  }
  if (!phases.clean("body radii")) return;
  out.outcome = Outcome::ok;
}

}  // namespace

std::string short_real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1e", value);
  // "-3.1e+31" becomes "-3.1e31", "2.0e-05" becomes "2.0e-5".
  std::string s(text);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  std::string exponent = s.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return mantissa + "e" + sign + exponent;
}

Solution solve(const SolveInput& input, int matrix_threads, const StopToken* stop) {
  // The caller's flags come back when the solve ends; the solve starts clean.
  const FaultFlagsGuard callers_flags;
  clear_arithmetic_faults();
  Solution out;
  if (input.read_error) {
    out.outcome = Outcome::read_error;
    out.detail = *input.read_error;
    return out;
  }
  if (const std::string refusal = count_refusal(input.params); !refusal.empty()) {
    out.outcome = Outcome::refused;
    out.detail = refusal;
    return out;
  }
  // The tables of a large set-up are too big for a thread's stack.
  auto state = std::make_unique<RunState>();
  state->params = input.params;
  state->stop = stop;
  state->allocate_circle_tables();
  run_phases(input, matrix_threads, *state, out);
  return out;
}

std::string read_error_line(const RunParameters& params) { return one_line(read_error_record(params)); }

}  // namespace tembrix::solve
