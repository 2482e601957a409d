// A total by request: the omtot tembrix2-params names for a total mass M gives
// a real run whose trailer holds M to the omtot field's precision, and totals
// no omtot can give are refused with the file left as it was.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "params/total_request.h"
#include "solve/solve_input.h"
#include "statefile/initial_state.h"

namespace {

using tembrix::test::RunResult;
using tembrix::test::ScratchDir;

RunResult params(const ScratchDir& dir, const std::vector<std::string>& args) {
  return tembrix::test::run_in(dir.path(), PARAMS_BINARY, args);
}

// The omtot field holds 7 significant digits (D11.5 with a two-digit
// exponent): the nearest value it holds is within half a unit of the 7th digit.
constexpr double field_precision = 0.5e-6;

TEST(TotalRequest, ARunOfTheNamedOmtotHasTheTotalAskedFor) {
  // Totals far below, near and far above the example's own (8.18e33 kg), and other set-ups.
  const struct {
    std::vector<std::string> settings;
    double total;
  } cases[] = {
      {{}, 1.989e30}, {{}, 8.18e33}, {{}, 7.3e40}, {{"ncirc=5", "nbc=30", "fcen=0.5"}, 3.0e29},
      {{"ncirc=12", "nbc=40", "iphase=1", "tilt=0.0"}, 2.0e31},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<std::string> args = {"write", "-o", "Tembrix2.dat", "--total", std::to_string(c.total)};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const RunResult written = params(dir, args);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.err.find("set omtot = "), std::string::npos) << written.err;
    const double asked = std::stod(std::to_string(c.total));
    // What show names for the written file is what write wrote: the same omtot.
    const tembrix::params::TotalRequest r =
        tembrix::params::request_total(tembrix::solve::read_solve_input(dir.path() / "Tembrix2.dat"), asked);
    EXPECT_NE(dir.read("Tembrix2.dat").find(r.omtot_text), std::string::npos) << r.omtot_text;

    const RunResult run = tembrix::test::run_in(dir.path(), TEMBRIX2_BINARY);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto state = tembrix::statefile::read_initial_state((dir.path() / "rings.dat").string());
    const double mtot = state.trailer.mtot;
    EXPECT_LE(std::fabs(mtot - asked) / asked, field_precision) << mtot << " for " << asked;
    EXPECT_LE(std::fabs(mtot - r.total) / r.total, 1e-13) << mtot << " against the solve's " << r.total;
  }
}

TEST(TotalRequest, TotalsNoOmtotGivesAreRefused) {
  ScratchDir dir;
  ASSERT_EQ(params(dir, {"write", "-o", "Tembrix2.dat"}).status, 0);
  const std::string before = dir.read("Tembrix2.dat");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"write", "-o", "Tembrix2.dat", "--total", "-1"}, "a total mass must be a positive number of kg, not -1"},
      {{"write", "-o", "Tembrix2.dat", "--total", "0"}, "a total mass must be a positive number of kg, not 0"},
      {{"write", "-o", "Tembrix2.dat", "--total", "1e300"}, "kg, where the solve ends in fault"},
      {{"write", "-o", "Tembrix2.dat", "--total", "5e-324"}, "which no parameter file holds"},
      {{"write", "-o", "Tembrix2.dat", "--total", "1e31", "omtot=2e30"}, "omtot=VALUE and --total both set omtot"},
      // Too few bodies a circle: a negative mass whatever omtot is.
      {{"write", "-o", "Tembrix2.dat", "--total", "1e31", "nbc=10"}, "no omtot gives this set-up a total: it ends in negative-mass"},
  };
  for (const auto& c : cases) {
    const RunResult r = params(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("Tembrix2.dat"), before) << c.message;
  }
  // show prints its report and still says that the total was not found.
  ASSERT_EQ(params(dir, {"write", "-o", "few.dat", "nbc=10"}).status, 0);
  const RunResult shown = params(dir, {"show", "few.dat", "--total", "1e31"});
  EXPECT_EQ(shown.status, 2);
  EXPECT_NE(shown.out.find("errors,"), std::string::npos);
  EXPECT_NE(shown.err.find("no omtot gives this set-up a total: it ends in negative-mass"), std::string::npos) << shown.err;
}

TEST(TotalRequest, ShowNamesTheOmtotAmongTheNotesInLineOrder) {
  ScratchDir dir;
  ASSERT_EQ(params(dir, {"write", "-o", "Tembrix2.dat"}).status, 0);
  const RunResult shown = params(dir, {"show", "--total", "1e31"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::size_t named = shown.out.find("note    line 6 (omtot): for a total mass of 1e+31 kg set omtot = ");
  ASSERT_NE(named, std::string::npos) << shown.out;
  EXPECT_LT(shown.out.find("note    line 3 (drad)"), named);
  EXPECT_GT(shown.out.find("note    line 7 (fcen)"), named);
}

}  // namespace
