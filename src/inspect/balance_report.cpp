/*
 * Turns a BalanceResult into the printed summary and decides pass or fail against a tolerance.
 * Both the verdict and the report's closing line judge only the radial residuals and the virial
 * ratio's distance from 1. Tangential residuals are printed but never judged. Ring counts, ring
 * names and per-ring rows appear only when the result knows its rings (rings > 0).
 */
#include "inspect/balance_report.h"

#include <cmath>

#include "inspect/report_line.h"

namespace tembrix::inspect {

namespace {

// A tolerance of 0 passes only exact zeros of either sign.
bool within(double value, double tolerance) { return std::fabs(value) <= tolerance; }  // a NaN never is

// Index 0 prints as "body 1 (central body)". Index 5 in ring 2 prints as "body 6 (ring 2)".
// Without rings only the number is shown.
std::string where(const WorstBody& w, bool rings_known) {
  std::string text = "body " + std::to_string(w.body + 1);
  if (!rings_known) return text;
  return text + (w.ring == 0 ? " (central body)" : " (ring " + std::to_string(w.ring) + ")");
}

}  // namespace

bool balance_holds(const BalanceResult& r, double tolerance) {
  for (double v : r.radial) {
    if (!within(v, tolerance)) return false;
  }
  // The virial ratio is judged by its distance from 1, so a ratio of 0.999 passes a tolerance of
  // 1e-3.
  return within(r.virial_ratio - 1.0, tolerance);
}

std::string balance_report(const BalanceResult& r, const std::string& state_name, const std::string& rings_name,
                           double tolerance, bool per_ring) {
  // A zero ring count means the ring table was not given, so ring numbers in the result are all 0
  // and carry no meaning.
  const bool known = r.rings > 0;
  std::string out = "state " + state_name + ": " + std::to_string(r.radial.size()) + " bodies";
  if (known) {
    out += ", " + std::to_string(r.rings) + (r.rings == 1 ? " ring of " : " rings of ") +
           std::to_string(r.bodies_per_ring) + (r.bodies_per_ring == 1 ? " body" : " bodies") + " (ring table " +
           rings_name + ")\n";
  } else {
    out += ", rings not named (no ring table)\n";
  }
  // Components below the printed precision show as 0, not as -0.
  const auto shown = [](double v) { return std::fabs(v) < 5e-10 ? 0.0 : v; };
  out += format("rotation: rate %.9e about the axis (%.9f, %.9f, %.9f)\n", r.rate, shown(r.axis[0]),
                shown(r.axis[1]), shown(r.axis[2]));
  out += format("axis through the barycentre (%.3e, %.3e, %.3e)\n", r.centre[0], r.centre[1], r.centre[2]);
  out += format("\n  %-22s  %10s  %s\n", "residual", "worst", "where");
  out += format("  %-22s  %10.2e  %s\n", "radial", r.worst_radial.value, where(r.worst_radial, known).c_str());
  out += format("  %-22s  %10.2e  %s\n", "tangential", r.worst_tangential.value,
                where(r.worst_tangential, known).c_str());
  out += format("\nkinetic energy K      %.15e\n", r.kinetic);
  out += format("potential energy W    %.15e\n", r.potential);
  out += format("virial ratio 2K/|W|   %.15f  (2K/|W| - 1 = %.2e)\n", r.virial_ratio, r.virial_ratio - 1.0);
  out += format("angular momentum      (%.15e, %.15e, %.15e)\n", r.angular_momentum[0], r.angular_momentum[1],
                r.angular_momentum[2]);
  // per_ring without known rings is ignored, as per_ring is then empty.
  if (per_ring && known) {
    out += format("\n%6s  %15s  %10s  %8s  %10s  %8s\n", "ring", "radius", "radial", "body", "tangential", "body");
    for (std::size_t k = 0; k < r.per_ring.size(); ++k) {
      const RingBalanceRow& row = r.per_ring[k];
      // Ring and body numbers print 1-based: row index 0 is ring 1.
      out += format("%6zu  %15.9e  %10.2e  %8zu  %10.2e  %8zu\n", k + 1, row.radius, row.radial.value,
                    row.radial.body + 1, row.tangential.value, row.tangential.body + 1);
    }
  }
  std::string failed;
  // Testing only the worst radial residual gives balance_holds' answer, because the worst has the
  // largest magnitude and a NaN outranks any number.
  if (!within(r.worst_radial.value, tolerance)) failed = "radial residual";
  // Names are joined with ", " so a double failure reads "radial residual, virial ratio".
  if (!within(r.virial_ratio - 1.0, tolerance)) failed += std::string(failed.empty() ? "" : ", ") + "virial ratio";
  out += format("\nwithin %.1e: ", tolerance);
  out += failed.empty() ? "every radial residual and 2K/|W| - 1\n" : "NO: " + failed + "\n";
  return out;
}

}  // namespace tembrix::inspect
