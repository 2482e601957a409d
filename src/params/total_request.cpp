#include "params/total_request.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "params/parameter_writer.h"
#include "params/report_format.h"
#include "solve/solution.h"

namespace tembrix::params {

namespace {

// The solve of input, which must end ok for its total to mean anything;
// otherwise the refusal is `why` followed by the outcome and its cause.
solve::Solution solved_ok(const solve::SolveInput& input, const std::string& why, const StopToken* stop) {
  solve::Solution s = solve::solve(input, 0, stop);
  if (s.outcome != solve::Outcome::ok) {
    throw TotalRequestError(why + solve::outcome_name(s.outcome) + (s.detail.empty() ? "" : " (" + s.detail + ")"));
  }
  return s;
}

const ParameterField& omtot_field() {
  const ParameterField* f = find_parameter("omtot");
  return *f;  // one of the table's fields: never null
}

}  // namespace

TotalRequest request_total(const solve::SolveInput& input, double wanted, const StopToken* stop) {
  if (!std::isfinite(wanted) || !(wanted > 0.0)) {
    throw TotalRequestError("a total mass must be a positive number of kg, not " + shortest_text(wanted));
  }
  // The outcome does not depend on omtot: a set-up that fails fails at every total.
  const solve::Solution first = solved_ok(input, "no omtot gives this set-up a total: it ends in ", stop);
  TotalRequest r;
  r.wanted = wanted;
  // The ring masses scale with omtot: the omtot of the wanted total, then the
  // nearest value the field's digits hold exactly.
  const double exact_omtot = input.params.omtot * (wanted / first.mtot);
  if (!std::isfinite(exact_omtot) || !(exact_omtot > 0.0)) {
    throw TotalRequestError("a total of " + shortest_text(wanted) + " kg asks for omtot = " +
                            shortest_text(exact_omtot) + " kg, which no parameter file holds");
  }
  auto [omtot, text] = nearest_fitting_real(exact_omtot, omtot_field().width);
  r.omtot = omtot;
  r.omtot_text = std::move(text);
  solve::SolveInput scaled = input;
  scaled.params.omtot = r.omtot;
  r.solution = solved_ok(scaled,
                         "a total of " + shortest_text(wanted) + " kg asks for omtot = " + r.omtot_text +
                             " kg, where the solve ends in ",
                         stop);
  r.total = r.solution.mtot;
  r.central_mass = r.solution.m0;
  r.central_share = r.solution.central_share;
  r.relative_difference = (r.total - wanted) / wanted;
  return r;
}

std::string total_request_text(const TotalRequest& r) {
  char share[32];
  std::snprintf(share, sizeof share, "%.4g", r.central_share * 100.0);
  std::string text = "for a total mass of " + shortest_text(r.wanted) + " kg set omtot = " + r.omtot_text + " (" +
                     shortest_text(r.omtot) + " kg): a run then has mtot = " + shortest_text(r.total) + " kg";
  if (r.relative_difference == 0.0) {
    text += ", exactly the total asked for";
  } else {
    char diff[32];
    std::snprintf(diff, sizeof diff, "%.2e", r.relative_difference);
    text += std::string(", a relative difference of ") + diff +
            " from the total asked for, with the nearest omtot the field's digits hold";
  }
  text += "; the central body weighs " + shortest_text(r.central_mass) + " kg, " + share + " % of it";
  return text;
}

void note_total(ParameterReport& report, const TotalRequest& request) {
  const ParameterField& f = omtot_field();
  auto at = report.findings.begin();
  while (at != report.findings.end() && !(at->severity == Severity::note && at->line > f.line)) ++at;
  report.findings.insert(at, Finding{f.line, std::string(f.name), Severity::note, total_request_text(request)});
}

}  // namespace tembrix::params
