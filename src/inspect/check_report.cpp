/*
 * Formats a CheckResult as the text printed for a state's ring checks: the header with its ring
 * table, the rotation, the ring rows or their ranges, one row per check, and the verdict. The ring
 * table name is always printed, so this report assumes the rings are known. The first check
 * doubles as the headline worst residual, so r.checks must hold at least one entry.
 */
#include "inspect/check_report.h"

#include <algorithm>
#include <cmath>

#include "inspect/report_line.h"

namespace tembrix::inspect {

std::string check_report(const CheckResult& r, const std::string& state_name, const std::string& rings_name,
                         std::size_t bodies, double tolerance, bool per_ring) {
  std::string out = "state " + state_name + ": " + std::to_string(bodies) + " bodies, " + std::to_string(r.rings) +
                    (r.rings == 1 ? " ring of " : " rings of ") + std::to_string(r.bodies_per_ring) +
                    (r.bodies_per_ring == 1 ? " body" : " bodies") + " (ring table " + rings_name + ")\n";
  // Components below the printed precision show as 0, not as -0.
  const auto shown = [](double v) { return std::fabs(v) < 5e-10 ? 0.0 : v; };
  // The axis components go through `shown`, so -3e-10 prints as 0.000000000 rather than
  // -0.000000000.
  out += format("rotation: rate %.9e about the axis (%.9f, %.9f, %.9f)\n", r.rate, shown(r.axis[0]),
                shown(r.axis[1]), shown(r.axis[2]));
  if (per_ring) {
    out += format("\n%6s  %15s  %15s  %10s\n", "ring", "radius", "body mass", "residual");
    for (std::size_t k = 0; k < r.balance.size(); ++k) {
      const RingBalance& b = r.balance[k];
      out += format("%6zu  %15.9e  %15.9e  %10.2e\n", k + 1, b.radius, b.body_mass, b.residual);
    }
  } else if (!r.balance.empty()) {
    // The ranges start from the front ring, so min and max need no sentinel; the empty test above
    // guards front().
    double rmin = r.balance.front().radius, rmax = rmin, mmin = r.balance.front().body_mass, mmax = mmin;
    for (const RingBalance& b : r.balance) {
      rmin = std::min(rmin, b.radius);
      rmax = std::max(rmax, b.radius);
      mmin = std::min(mmin, b.body_mass);
      mmax = std::max(mmax, b.body_mass);
    }
    out += format("\nrings: radius %.6e to %.6e, body mass %.6e to %.6e (--per-ring: a row a ring)\n", rmin, rmax,
                  mmin, mmax);
  }
  out += format("\n  %-16s  %8s  %-13s  within %.1e\n", "check", "worst", "where", tolerance);
  std::string failed;
  for (const CheckLine& c : r.checks) {
    out += format("  %-16s  %8.2e  %-13s  %s\n", c.name.c_str(), c.value, c.where.c_str(), c.holds ? "yes" : "NO");
    // Every failing check is collected, so two failures print as "FAILED: a, b".
    if (!c.holds) failed += (failed.empty() ? "" : ", ") + c.name;
  }
  // front() is read without a test for emptiness, so a result with no checks must not reach this
  // point.
  const CheckLine& balance = r.checks.front();
  out += format("\nworst residual %.2e at %s\n", balance.value, balance.where.c_str());
  // The verdict comes from each check's own holds flag, not from `tolerance`, which is only
  // printed.
  out += failed.empty() ? "all checks hold\n" : "FAILED: " + failed + "\n";
  return out;
}

}  // namespace tembrix::inspect
