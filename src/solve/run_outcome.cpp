#include "solve/run_outcome.h"

#include <algorithm>
#include <cfenv>
#include <string>

#include "initstate/negative_mass_report.h"
#include "parameters/parameter_file.h"
#include "solve/solve.h"
#include "solve/solve_input.h"
#include "textio/fault_flags.h"
#include "textio/free_format_numbers.h"

namespace tembrix::solve {

namespace {

// The text without its line ends: a record wrapped over console lines in one piece.
std::string joined(std::string_view text, std::string_view between) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) out += (out.empty() ? "" : std::string(between)) + std::string(line);
    at = end + 1;
  }
  return out;
}

// The blank-free text after label in text, up to the next blank.
std::string_view token_after(std::string_view text, std::string_view label) {
  const std::size_t at = text.find(label);
  if (at == std::string_view::npos) return {};
  std::string_view rest = text.substr(at + label.size());
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  return rest.substr(0, rest.find(' '));
}

// Fault flags of the name the diagnostic gives (one name stands for several
// sets of flags: the one named first by arithmetic_fault_name's order).
int flags_named(std::string_view errors) {
  int named = 0;
  std::size_t longest = 0;
  for (const int flags : {FE_DIVBYZERO, FE_INVALID, FE_OVERFLOW, FE_DIVBYZERO | FE_INVALID,
                          FE_DIVBYZERO | FE_OVERFLOW, FE_INVALID | FE_OVERFLOW, FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW}) {
    const std::string_view name = arithmetic_fault_name(flags);
    if (errors.find(name) != std::string_view::npos && name.size() > longest) {
      named = flags;
      longest = name.size();
    }
  }
  return named;
}

}  // namespace

Solution run_outcome(int status, std::string_view console, std::string_view errors,
                     const std::filesystem::path& folder) {
  Solution out;
  const std::string record = joined(console, "");
  const std::string diagnostic = joined(errors, " ");
  if (status == 0) return out;
  if (status == 1 && record.find(negative_mass_title) != std::string::npos) {
    out.outcome = Outcome::negative_mass;
    out.detail = record.substr(record.find(negative_mass_title));
    const auto body = integer_from_text(token_after(out.detail, negative_mass_body_label.substr(1)));
    const auto omo = real_from_text(token_after(out.detail, negative_mass_omo_label.substr(1)));
    out.negative_body = body.value_or(0);
    out.negative_omo = omo.value_or(0.0);
    const SolveInput input = read_solve_input(folder / "Tembrix2.dat");
    out.negative_ring = input.read_error ? 0 : ring_of_body(out.negative_body, input.params.nbc);
    return out;
  }
  if (status == 1 && record.find(read_error_title) != std::string::npos) {
    out.outcome = Outcome::read_error;
    out.detail = record.substr(record.find(read_error_title));
    // Which record failed is the reader's to say, reading the same file.
    const SolveInput input = read_solve_input(folder / "Tembrix2.dat");
    out.read_error_file = "Tembrix2.dat";
    if (input.read_error) out.read_error_line = input.read_error->line;
    return out;
  }
  // The run's input failures (an opening or a read); a failed write or close is a fault.
  const std::string heading = diagnostic.substr(0, diagnostic.find(')'));
  if (status == 1 && diagnostic.rfind("run-time error F", 0) == 0 &&
      (heading.find(": READ(") != std::string::npos || heading.find(": OPEN(") != std::string::npos)) {
    out.outcome = Outcome::read_error;
    out.detail = diagnostic;
    const std::size_t open = diagnostic.find('(');
    const std::size_t close = diagnostic.find(')', open);
    if (open != std::string::npos && close != std::string::npos)
      out.read_error_file = diagnostic.substr(open + 1, close - open - 1);
    return out;
  }
  if (status == 1 && diagnostic.rfind("tembrix2: parameter ", 0) == 0) {
    out.outcome = Outcome::refused;
    out.detail = diagnostic;
    return out;
  }
  out.outcome = Outcome::fault;
  out.detail = diagnostic.empty() ? record : diagnostic;
  if (status < 0) out.detail += (out.detail.empty() ? "" : " ") + std::string("ended by signal ") + std::to_string(-status);
  if (out.detail.empty()) out.detail = "exit status " + std::to_string(status) + " without a message";
  out.fault_flags = flags_named(errors);
  if (status == 1 && (out.fault_flags & FE_INVALID) != 0) {
    // The run's diagnostic names no phase: whether the fault is the cube root
    // of a negative total is for the program's own total to say, summed in
    // its order (a total re-summed from the printed ring table can differ
    // in sign when it is near zero).
    const SolveInput input = read_solve_input(folder / "Tembrix2.dat");
    if (!input.read_error && count_refusal(input.params).empty()) {
      const Solution upto = solve_until(input, Phase::code_units);
      if (upto.outcome == Outcome::negative_total_mass) {
        out.outcome = Outcome::negative_total_mass;
        out.mtot = upto.mtot;
        out.detail = upto.detail;
      }
    }
  }
  return out;
}

}  // namespace tembrix::solve
