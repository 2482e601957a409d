#include "solve/solve.h"

#include <cfenv>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "equilibrium/circle_layout.h"
#include "initstate/negative_mass_report.h"
#include "model/run_state.h"
#include "parameters/parameter_file.h"
#include "textio/fault_flags.h"
#include "textio/free_format_numbers.h"
#include "textio/input_file.h"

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

std::vector<double> first(const OneBasedVector<double>& table, int n) {
  return {table.begin() + 1, table.begin() + 1 + n};
}

// The solve's files: the inputs read outside the unit table, nothing written,
// and after every phase its values kept and its faults turned into the outcome.
class SolveFiles final : public PhaseFiles {
 public:
  SolveFiles(const SolveInput& input, Phase last, Solution& out) : input_(input), last_(last), out_(out) {}

  bool finished(Phase phase, RunState& state) override {
    const CircleTables& c = state.circles;
    const int n = state.params.ncirc;
    if (phase == Phase::scales) {
      out_.tunit = state.scales.tunit;
      out_.runit = state.scales.runit;
      out_.gfac = state.scales.gfac;
    } else if (phase == Phase::code_units) {
      out_.lunit = state.scales.lunit;
      out_.vunit = state.scales.vunit;
      out_.densu = state.scales.densu;
      if ((raised_arithmetic_faults() & FE_INVALID) != 0 && state.mtot < 0.0) {
        // The cube root of the negative total is the run's arithmetic fault
        // (an invalid operation; a total divided by a zero time unit is -inf,
        // whose cube root is no fault: that division is the run's fault).
        clean(phase);
        out_.outcome = Outcome::negative_total_mass;
        out_.detail = short_real(state.mtot) + " kg";
        return false;
      }
    }
    if (!clean(phase)) return false;
    if (phase == Phase::circle_layout) {
      out_.radius = first(c.rad, n);
      keep_split(state);
      out_.layout_done = true;
    } else if (phase == Phase::ring_table) {
      keep_equilibrium(state);
    }
    return phase != last_;
  }

  HistoryChunks history_chunks() override {
    // The run opens each chunk's history file, and checks the flags first.
    return [this](const RunState&, int) { note_check(); };
  }

  bool negative_mass(const RunState& state, int b) override {
    // The run's report opens only if no fault rose on the bodies before it.
    if (!clean(Phase::body_radii)) return false;
    out_.outcome = Outcome::negative_mass;
    out_.negative_body = b;
    out_.negative_ring = ring_of_body(b, state.params.nbc);
    out_.negative_omo = state.bodies.omo(b);
    out_.detail = one_line(negative_mass_record(state, b));
    return true;
  }

  bool read_input(RunState& state, CircleFile which) override {
    // The run opens no file after a fault.
    if (!clean(Phase::circle_layout)) return false;
    const bool phases = which == CircleFile::phases;
    if (!phases) keep_split(state);  // the radii are read after the split
    const NameField& field = phases ? state.fphin : state.params.fradii;
    std::string name = trimmed(std::string_view(field.data(), field.size()));
    if (const auto& given = phases ? input_.phases : input_.radii) return take_given(state, which, *given, name);
    if (name.empty()) {
      // The run takes a blank name from its command line or console, which a solve has not.
      return read_failed(InputFailure{IoOperation::read, IoCondition::name_missing, "", 0, 0});
    }
    if (!phases && state.params.iphf != 1 && same_file(name, trimmed({state.fphout.data(), state.fphout.size()}))) {
      // The run reads back the phase output file it has just written.
      const std::string written = phase_output_text(state);
      TextSource source(written);
      if (const auto fault = read_circle_values(source, state, which)) {
        int line = 1;
        for (char ch : written) line += ch == '\n' ? 1 : 0;
        return read_failed(InputFailure{IoOperation::read, *fault, name, line, 0});
      }
      return true;
    }
    InputFile file(input_.folder / name, name, OpenMode::create_or_open);
    if (file.open_failure()) return read_failed(*file.open_failure());
    if (const auto fault = read_circle_values(file, state, which)) return read_failed(file.failure(*fault));
    return true;
  }
  // The run writes the phase output file and the report's records here,
  // each after a fault check.
  void offsets_formed(const RunState&) override { note_check(); }
  void radius_formed(const RunState&, int) override { note_check(); }
  void layout_done() override {}

 private:
  // A point inside a phase where the run checks the fault flags (before it
  // opens a file or writes a record) and ends with those raised by then: the
  // first such flags are the fault's, whatever the rest of the phase raises.
  void note_check() {
    if (checked_flags_ == 0) checked_flags_ = raised_arithmetic_faults();
  }

  // True when no fault flag is raised; otherwise records the fault of phase.
  bool clean(Phase phase) {
    const int flags = checked_flags_ != 0 ? checked_flags_ : raised_arithmetic_faults();
    if (flags == 0) return true;
    out_.outcome = Outcome::fault;
    out_.phase = phase_name(phase);
    out_.fault_flags = flags;
    out_.detail = std::string("arithmetic fault in the ") + phase_name(phase) + ": " + arithmetic_fault_name(flags);
    return false;
  }

  bool read_failed(const InputFailure& failure) {
    out_.outcome = Outcome::read_error;
    out_.read_error_file = failure.name;
    out_.read_error_line = failure.line;
    out_.detail = failure.message();
    return false;
  }

  // Values given in place of the file: as many as the file's records, the
  // end of a short file after the last.
  bool take_given(RunState& state, CircleFile which, const std::vector<double>& values, const std::string& name) {
    const int n = state.params.ncirc;
    for (int k = 1; k <= n; ++k) {
      if (static_cast<std::size_t>(k) > values.size()) {
        return read_failed(InputFailure{IoOperation::read, IoCondition::end_of_file, name, k, 0});
      }
      const double v = values[static_cast<std::size_t>(k - 1)];
      (which == CircleFile::phases ? state.circles.phi(k, 1) : state.circles.rad(k)) = v;
    }
    return true;
  }

  // True when the names reach one file of the run's folder.
  bool same_file(const std::string& a, const std::string& b) const {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(input_.folder / a, input_.folder / b, ec);
  }

  static std::string trimmed(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    const std::size_t from = name.find_first_not_of(' ');
    if (from == std::string_view::npos) return {};
    return std::string(name.substr(from, name.find_last_not_of(' ') - from + 1));
  }

  void keep_split(const RunState& state) {
    out_.m0 = state.m0;
    out_.first_estimate = state.circles.cmass(1);
    out_.split_done = true;
  }

  void keep_equilibrium(const RunState& state) {
    const CircleTables& c = state.circles;
    const int n = state.params.ncirc;
    out_.body_mass = first(c.cmass, n);
    out_.correction = first(c.dxm, n);
    out_.xm = first(c.xm, n);
    out_.resmean = state.system.resmean;
    out_.mtot = state.mtot;
    out_.central_share = state.m0 / state.mtot;
    out_.lightest_ring = 1;
    out_.min_body_mass = c.cmass(1);
    for (int k = 2; k <= n; ++k) {
      if (c.cmass(k) < out_.min_body_mass) {
        out_.min_body_mass = c.cmass(k);
        out_.lightest_ring = k;
      }
    }
    out_.equilibrium_done = true;
  }

  const SolveInput& input_;
  Phase last_;
  Solution& out_;
  int checked_flags_ = 0;  // the flags of the first check inside a phase that found any (0: none yet)
};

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

Solution solve_until(const SolveInput& input, Phase last, int matrix_threads, const StopToken* stop) {
  // The caller's flags come back when the solve ends; the solve starts clean.
  const FaultFlagsGuard callers_flags;
  clear_arithmetic_faults();
  Solution out;
  if (input.read_error) {
    out.outcome = Outcome::read_error;
    out.detail = input.read_error->message;
    out.read_error_file = input.read_error->file;
    out.read_error_line = input.read_error->line;
    return out;
  }
  if (const std::string refusal = count_refusal(input.params); !refusal.empty()) {
    out.outcome = Outcome::refused;
    out.detail = refusal;
    return out;
  }
  // The tables of a large set-up are too big for a thread's stack.
  auto state = std::make_unique<RunState>();
  set_fixed_names(*state);
  state->params = input.params;
  state->stop = stop;
  state->allocate_circle_tables();
  SolveFiles files(input, last, out);
  const SequenceEnd end = run_phase_sequence(*state, files, matrix_threads);
  out.iterations = end.refinement.iterations;
  out.last_change = end.refinement.last_change;
  out.last_record = end.refinement.last_record;
  out.last_record_change = end.refinement.last_record_change;
  return out;
}

Solution solve(const SolveInput& input, int matrix_threads, const StopToken* stop) {
  return solve_until(input, Phase::body_radii, matrix_threads, stop);
}

std::string read_error_message(const RunParameters& params) { return one_line(read_error_record(params)); }

}  // namespace tembrix::solve
