// The text of the check report, for a result given by hand.
#include <gtest/gtest.h>

#include "inspect/check_report.h"

namespace {

using namespace tembrix::inspect;

// The hand-made result has two rings of one body each and nine checks that all hold. The largest
// value is 3e-13, the balance at ring 2, which the worst-residual line must pick.
CheckResult two_rings() {
  CheckResult r;
  r.rings = 2;
  r.bodies_per_ring = 1;
  // The x component -1e-12 is expected as 0.000000000 with no minus sign, so the report prints
  // this tiny negative component without its sign.
  r.axis = {-1e-12, -0.5, 0.8660254037844386};
  // 200π is 628.3185307…, which the head shows as 6.283185307e+02.
  r.rate = 200 * 3.141592653589793;
  // Each balance row is radius, body mass and residual, printed in the ring table's three columns
  // in that order.
  r.balance = {{1.0, 0.25, -1.5e-14}, {2.5, 0.125, 3e-13}};
  // Each check is name, worst value, where and holds. An empty where leaves its column blank but
  // keeps the alignment of the yes/no column.
  r.checks = {{"balance", 3e-13, "ring 2", true}, {"rigid rotation", 2e-16, "body 3", true},
              {"ring plane", 3e-16, "body 2", true}, {"ring masses", 0.0, "body 2", true}, {"ring radii", 1e-16, "body 2", true},
              {"centre of mass", 1e-17, "", true}, {"momentum", 0.0, "", true},
              {"angular momentum", 1e-15, "", true}, {"total mass", 2e-16, "", true}};
  return r;
}

TEST(CheckReport, TableAndVerdict) {
  CheckResult r = two_rings();
  const std::string expected_head =
      "state s.dat: 3 bodies, 2 rings of 1 body (ring table QxNcRMEr.dat)\n"
      "rotation: rate 6.283185307e+02 about the axis (0.000000000, -0.500000000, 0.866025404)\n"
      "\n"
      "  ring           radius        body mass    residual\n"
      "     1  1.000000000e+00  2.500000000e-01   -1.50e-14\n"
      "     2  2.500000000e+00  1.250000000e-01    3.00e-13\n"
      "\n"
      "  check                worst  where          within 1.0e-09\n"
      "  balance           3.00e-13  ring 2         yes\n"
      "  rigid rotation    2.00e-16  body 3         yes\n"
      "  ring plane        3.00e-16  body 2         yes\n"
      "  ring masses       0.00e+00  body 2         yes\n"
      "  ring radii        1.00e-16  body 2         yes\n"
      "  centre of mass    1.00e-17                 yes\n"
      "  momentum          0.00e+00                 yes\n"
      "  angular momentum  1.00e-15                 yes\n"
      "  total mass        2.00e-16                 yes\n"
      "\n"
      "worst residual 3.00e-13 at ring 2\n";
  // The trailing true asks for a row a ring. The 3 appears as "3 bodies", and 1e-9 appears as
  // "within 1.0e-09". When every check holds, "all checks hold" ends the text.
  EXPECT_EQ(check_report(r, "s.dat", "QxNcRMEr.dat", 3, 1e-9, true), expected_head + "all checks hold\n");
  // Without the rows a ring: one line of the rings' ranges in their place, the rest the same.
  std::string summary = expected_head;
  // The replaced span starts at the newline of the blank line before the ring header and ends just
  // before the newline of ring 2's row. The replacement begins with a newline, so blank lines stay
  // above and below the single rings line.
  const std::size_t rows = summary.find("\n  ring ");
  summary.replace(rows, summary.find("\n\n  check") - rows,
                  "\nrings: radius 1.000000e+00 to 2.500000e+00, body mass 1.250000e-01 to 2.500000e-01 "
                  "(--per-ring: a row a ring)");
  // With no per-ring argument, the summary line gives each range smallest first, in six decimals:
  // radius 1 to 2.5 and mass 0.125 to 0.25.
  EXPECT_EQ(check_report(r, "s.dat", "QxNcRMEr.dat", 3, 1e-9), summary + "all checks hold\n");
  // Index 1 is rigid rotation and index 7 is angular momentum. Only their verdicts change, not
  // their values.
  r.checks[1].holds = false;
  r.checks[7].holds = false;
  const std::string failed = check_report(r, "s.dat", "QxNcRMEr.dat", 3, 1e-9);
  // A check that does not hold shows NO in place of yes, with its value and where unchanged.
  EXPECT_NE(failed.find("  rigid rotation    2.00e-16  body 3         NO\n"), std::string::npos) << failed;
  // The worst-residual line still names the balance at ring 2, even though that check holds. The
  // FAILED line lists the failed checks in table order in place of "all checks hold".
  EXPECT_EQ(failed.substr(failed.rfind("worst residual")),
            "worst residual 3.00e-13 at ring 2\nFAILED: rigid rotation, angular momentum\n");
}

}  // namespace
