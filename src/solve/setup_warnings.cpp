/*
 * Checks a set-up's parameters and computed radii, in record order, and returns one warning per
 * value that makes no sense for the run. Each message quotes the offending value in its shortest
 * round-trip text, so the figure shown reads back as exactly the value that was checked.
 * warnings_line joins the warnings into one line for the scan and the sweep.
 */
#include "solve/setup_warnings.h"

#include <charconv>
#include <string_view>

namespace tembrix::solve {

namespace {

// The shortest text that reads back as exactly v.
std::string number(double v) {
  // The longest shortest form of a double, such as -2.2250738585072014e-308, is 24 characters, so
  // 32 always holds it.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

std::vector<SetUpWarning> setup_warnings(const RunParameters& p, const Solution& s) {
  std::vector<SetUpWarning> out;
  const auto add = [&](std::string_view field, std::string message) {
    out.push_back({std::string(field), std::move(message)});
  };
  // Record order: drad (3), omtot (6), fcen (7), period (10), eps (11), maxit (12), dens (14).
  if (p.iradf != 1 && s.layout_done && s.radius.size() >= 2 && s.radius[1] <= s.radius[0]) {
    add("drad", "drad = " + number(p.drad) + " puts circle 2 (rad(2) = (rad(1) * 2) * drad = " + number(s.radius[1]) +
                    " m) " + (s.radius[1] == s.radius[0] ? "on" : "inside") +
                    " circle 1; drad above 0.5 keeps every circle outside the one before");
  }
  const auto positive = [&](std::string_view name, double v, const char* consequence) {
    // Written as !(v > 0) so that a NaN, for which every comparison is false, also warns.
    if (!(v > 0.0)) add(name, std::string(name) + " = " + number(v) + " is not positive: " + consequence);
  };
  positive("omtot", p.omtot, "the masses come out negative or the run ends with an arithmetic fault");
  // The negated range test also flags a NaN fcen.
  if (!(p.fcen >= 0.0 && p.fcen <= 1.0)) {
    add("fcen", "fcen = " + number(p.fcen) +
                    " is outside [0, 1]: the circles get a negative share of omtot and the layout's cube root of a "
                    "negative number ends the run with an arithmetic fault");
  }
  positive("period", p.period, "a zero period divides by zero (an arithmetic fault); a negative one is no rotation period");
  if (!(p.eps > 0.0)) {
    add("eps", "eps = " + number(p.eps) + " is not positive: no change is ever below it, so the refinement runs all maxit = " +
                   std::to_string(p.maxit) + " iterations");
  }
  // maxit is an integer, so a NaN cannot reach this test.
  if (p.maxit <= 0) {
    add("maxit", "maxit = " + std::to_string(p.maxit) +
                     " is not positive: the refinement makes no iteration and the first solution stands");
  }
  positive("dens", p.dens, "a zero density divides by zero (an arithmetic fault); a negative one gives no body radius");
  return out;
}

std::string warnings_line(const std::vector<SetUpWarning>& warnings) {
  std::string line;
  // A separator goes only between entries, so two warnings give "omtot: ... | dens: ..." and none
  // give "".
  for (const SetUpWarning& w : warnings) line += (line.empty() ? "" : " | ") + w.field + ": " + w.message;
  return line;
}

}  // namespace tembrix::solve
