// The solve against real runs of the same files, and solves in many threads
// at once against each alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "parameter_text.h"
#include "solve/run_outcome.h"
#include "solve/scan_cases.h"
#include "solve/solve.h"
#include "solve/solve_input.h"
#include "textio/fault_flags.h"

namespace tembrix::test {
namespace {

using solve::Outcome;
using solve::Solution;

const std::string binary = TEMBRIX2_BINARY;

// The console's text without its line ends (the console shows a record's lines
// without the blank that starts each in a file).
std::string console_line(const std::string& out) {
  std::string text;
  for (char ch : out) {
    if (ch != '\r' && ch != '\n') text.push_back(ch);
  }
  return text;
}

// The run's diagnostic on standard error as one line: its line ends taken out
// between its lines, and at both ends.
std::string diagnostic_line(const std::string& err) {
  std::string text;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find("\r\n", at), err.size());
    if (end > at) text += (text.empty() ? "" : " ") + err.substr(at, end - at);
    at = end + 2;
  }
  return text;
}

// What a case's folder holds beside the parameter file: a file's text, or a folder in its place.
constexpr const char* a_directory = "<directory>";

struct AgreementCase {
  const char* name;
  Parameters params;
  std::string radii_file;  // written as radii.dat when not empty
  std::string phase_file;  // written as QxStrfi0.dat when not empty
  Outcome expected;        // what the run is meant to show, so that the table covers each outcome
};

// Writes a case's input file: its text, or a folder of that name.
void put(ScratchDir& dir, const std::string& name, const std::string& content) {
  if (content.empty()) return;
  if (content == a_directory) {
    std::filesystem::create_directory(dir.path() / name);
  } else {
    dir.write(name, content);
  }
}

Parameters with(std::initializer_list<std::pair<std::string Parameters::*, std::string>> changes) {
  Parameters p;
  p.ncirc = "20";
  p.nbc = "60";
  p.omtot = "1.989D30";
  p.fcen = "0.95";
  p.eps = "1.0D-13";
  p.maxit = "200";
  p.tilt = "0.1";
  p.dens = "2000.0";
  for (const auto& [member, value] : changes) p.*member = value;
  return p;
}

std::vector<AgreementCase> agreement_cases() {
  using P = Parameters;
  return {
      {"example", with({}), "", "", Outcome::ok},
      {"long_refinement", with({{&P::ncirc, "7"}, {&P::nbc, "13"}, {&P::eps, "1.0D-30"}, {&P::maxit, "3001"}}), "", "",
       Outcome::ok},
      {"negative_mass", with({{&P::ncirc, "3"}, {&P::nbc, "4"}}), "", "", Outcome::negative_mass},
      // A negative density turns every mass's cubed radius negative, the central body's first.
      {"central_body_negative", with({{&P::ncirc, "2"}, {&P::nbc, "5"}, {&P::dens, "-2000.0"}}), "", "",
       Outcome::negative_mass},
      {"negative_total_mass", with({{&P::ncirc, "10"}, {&P::nbc, "10"}}), "", "", Outcome::negative_total_mass},
      {"zero_drad", with({{&P::ncirc, "3"}, {&P::nbc, "3"}, {&P::drad, "0.0"}}), "", "", Outcome::fault},
      {"zero_period", with({{&P::period, "0.0"}}), "", "", Outcome::fault},
      {"radius_overflow", with({{&P::ncirc, "5"}, {&P::drad, "1.0D300"}}), "", "", Outcome::fault},
      {"refused_ncirc", with({{&P::ncirc, "0"}}), "", "", Outcome::refused},
      {"refused_nbc", with({{&P::nbc, "1001"}}), "", "", Outcome::refused},
      {"read_error", with({{&P::drad, "x"}}), "", "", Outcome::read_error},
      {"radii_file", with({{&P::ncirc, "4"}, {&P::iradf, "1"}}),
       "1 1.5D11\r\n2 3.0D11\r\n3 4.5D11\r\n4,6.0D11\r\n", "", Outcome::ok},
      {"short_radii_file", with({{&P::ncirc, "4"}, {&P::iradf, "1"}}), "1 1.5D11\r\n2 3.0D11\r\n", "",
       Outcome::read_error},
      {"phase_file", with({{&P::ncirc, "3"}, {&P::iphf, "1"}}), "", "1 0.1\r\n2 0.2\r\n3 0.3\r\n", Outcome::ok},
      // A slash keeps the value the offset had, the pattern's half step of an even circle.
      {"slash_keeps_the_pattern", with({{&P::ncirc, "3"}, {&P::iphf, "1"}, {&P::iphase, "0"}}), "",
       "1 0.1\r\n2 /\r\n3 0.3\r\n", Outcome::ok},
      // Repeat counts: "1*4" is the integer, "2*" two nulls that keep the pattern; CR LF and LF mixed.
      {"repeats_and_nulls", with({{&P::ncirc, "4"}, {&P::iphf, "1"}}), "", "1 0.1\n1*2 0.2\r\n3 2*\r\n4,,\n",
       Outcome::ok},
      {"radii_repeat_count", with({{&P::ncirc, "2"}, {&P::iradf, "1"}}), "1*1 1.5D11\r\n2 3.0D11", "",
       Outcome::ok},
      {"value_too_long", with({{&P::ncirc, "2"}, {&P::iradf, "1"}}), "1 " + std::string(520, '1') + "\r\n", "",
       Outcome::read_error},
      // 1.5D11 in 519 characters, the longest value text the run reads.
      {"value_of_519_characters", with({{&P::ncirc, "1"}, {&P::iradf, "1"}}),
       "1 " + std::string(507, '0') + "150000000000\n", "", Outcome::ok},
      {"radii_file_a_directory", with({{&P::ncirc, "2"}, {&P::iradf, "1"}}), a_directory, "", Outcome::read_error},
      {"phase_file_a_directory", with({{&P::ncirc, "2"}, {&P::iphf, "1"}}), "", a_directory, Outcome::read_error},
      {"radii_file_missing", with({{&P::ncirc, "2"}, {&P::iradf, "1"}, {&P::fradii, "none.dat"}}), "", "",
       Outcome::read_error},
      {"radii_device_without_end", with({{&P::ncirc, "2"}, {&P::iradf, "1"}, {&P::fradii, "/dev/zero"}}), "", "",
       Outcome::read_error},
      // The run writes the phase output file, then reads it back as its radii.
      {"radii_file_is_the_phase_output",
       with({{&P::ncirc, "3"}, {&P::iradf, "1"}, {&P::fradii, "QxStrfi1.dat"}, {&P::iphase, "0"}}), "", "",
       Outcome::fault},
      // rad(1) divides by an omega^2 that underflows to 0; the run ends at the
      // report's first record with that fault alone, before rad(2) = inf * 0.
      {"fault_of_the_first_check", with({{&P::ncirc, "3"}, {&P::period, "1.0D300"}, {&P::drad, "0.0"}}), "", "",
       Outcome::fault},
      // A negative total over a time unit whose square is 0 is -inf, whose
      // cube root raises nothing: the division is the fault, not the total.
      {"negative_total_over_a_zero_time_unit",
       with({{&P::ncirc, "2"}, {&P::nbc, "14"}, {&P::iradf, "1"}, {&P::omtot, "1D300"}, {&P::period, "1D300"},
             {&P::fcen, "0.5"}}),
       "1 3.0D11\n2 3.0D11\n", "", Outcome::fault},
      {"phase_file_empty_record_then_end", with({{&P::ncirc, "2"}, {&P::iphf, "1"}}), "", "\r\n1 0.1\r\n",
       Outcome::read_error},
  };
}

TEST(Solve, AgreesWithTheRunOfTheSameFiles) {
  for (const AgreementCase& c : agreement_cases()) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.write("Tembrix2.dat", c.params.text());
    put(dir, "radii.dat", c.radii_file);
    put(dir, "QxStrfi0.dat", c.phase_file);
    const Solution s = solve::solve(solve::read_solve_input(dir.path() / "Tembrix2.dat"));
    const RunResult r = run_in(dir.path(), binary);
    // The run's outcome as the program's code names it from what the run showed and left.
    const Solution ran = solve::run_outcome(r.status, r.out, r.err, dir.path());
    EXPECT_EQ(ran.outcome, c.expected) << r.err;
    EXPECT_EQ(s.outcome, ran.outcome) << s.detail << "\n" << r.err;
    // A fault's detail names the phase, which only the solve knows; both name the flags.
    if (s.outcome == Outcome::fault) {
      EXPECT_STREQ(arithmetic_fault_name(s.fault_flags), arithmetic_fault_name(ran.fault_flags));
    } else {
      EXPECT_EQ(s.detail, ran.detail);
    }
    EXPECT_EQ(s.read_error_file, ran.read_error_file);
    if (r.err.empty()) {
      EXPECT_EQ(s.read_error_line, ran.read_error_line);
    }
    EXPECT_EQ(s.negative_body, ran.negative_body);
    EXPECT_EQ(s.negative_ring, ran.negative_ring);
    EXPECT_EQ(solve::as_printed(s.negative_omo), ran.negative_omo);
    const auto files = dir.files();
    if (std::find(files.begin(), files.end(), "QxNcRMEr.dat") != files.end()) {
      EXPECT_EQ(solve::ring_table_text(s), dir.read("QxNcRMEr.dat"));
    } else {
      EXPECT_FALSE(s.equilibrium_done);
    }
    switch (s.outcome) {
      case Outcome::negative_mass: EXPECT_EQ(s.detail, console_line(r.out)); break;
      case Outcome::read_error:
        if (r.err.empty()) {
          EXPECT_EQ(s.detail, console_line(r.out));
        } else {
          EXPECT_EQ(s.detail, diagnostic_line(r.err));
          EXPECT_NE(r.err.find("(" + s.read_error_file + ")"), std::string::npos) << s.read_error_file;
        }
        break;
      case Outcome::refused: EXPECT_EQ(s.detail + "\n", r.err); break;
      case Outcome::fault:
        if (s.fault_flags != 0) {
          EXPECT_NE(r.err.find(arithmetic_fault_name(s.fault_flags)), std::string::npos) << r.err;
        }
        break;
      case Outcome::negative_total_mass: EXPECT_LT(s.mtot, 0.0); break;
      case Outcome::ok: break;
    }
  }
}

TEST(Solve, ShortRealsNameTotals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{-3.14e31, "-3.1e31"}, {8.18e33, "8.2e33"}, {2.0e-5, "2.0e-5"}, {1.0, "1.0e0"}, {-0.0, "-0.0e0"}};
  for (const auto& c : cases) EXPECT_EQ(solve::short_real(c.value), c.text) << c.value;
}

// Every bit of what two solves found.
void expect_same(const Solution& a, const Solution& b) {
  EXPECT_EQ(a.outcome, b.outcome);
  EXPECT_EQ(a.detail, b.detail);
  EXPECT_EQ(a.iterations, b.iterations);
  for (const auto member : {&Solution::radius, &Solution::body_mass, &Solution::correction, &Solution::xm}) {
    ASSERT_EQ((a.*member).size(), (b.*member).size());
    // An empty table (a refused set-up) has no data to compare: memcmp takes no null pointer.
    if (!(a.*member).empty()) {
      EXPECT_EQ(0, std::memcmp((a.*member).data(), (b.*member).data(), (a.*member).size() * sizeof(double)));
    }
  }
  for (const auto member : {&Solution::mtot, &Solution::lunit, &Solution::last_change, &Solution::resmean}) {
    EXPECT_EQ(0, std::memcmp(&(a.*member), &(b.*member), sizeof(double)));
  }
}

std::vector<solve::SolveInput> mixed_inputs() {
  // The folders stay for the whole test program: the solves read their files.
  static std::vector<std::unique_ptr<ScratchDir>> folders;
  std::vector<solve::SolveInput> inputs;
  for (const AgreementCase& c : agreement_cases()) {
    folders.push_back(std::make_unique<ScratchDir>());
    put(*folders.back(), "radii.dat", c.radii_file);
    put(*folders.back(), "QxStrfi0.dat", c.phase_file);
    inputs.push_back(solve::input_from_text(c.params.text(), folders.back()->path()));
  }
  // One large enough for the interaction matrix to take several threads of its own.
  inputs.push_back(solve::input_from_text(with({{&Parameters::ncirc, "60"}, {&Parameters::nbc, "200"}}).text(), "."));
  return inputs;
}

TEST(Solve, ManyAtOnceGiveWhatEachGivesAlone) {
  const std::vector<solve::SolveInput> inputs = mixed_inputs();
  std::vector<Solution> alone;
  for (const auto& in : inputs) alone.push_back(solve::solve(in));
  constexpr int threads = 8;  // more than the cores: solves interleave on every one
  std::vector<std::vector<Solution>> found(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      // Each thread starts at another case, so different phases overlap.
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::size_t at = (i + static_cast<std::size_t>(t)) % inputs.size();
        found[static_cast<std::size_t>(t)].push_back(solve::solve(inputs[at], 0));
      }
    });
  }
  for (auto& t : pool) t.join();
  for (int t = 0; t < threads; ++t) {
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE("thread " + std::to_string(t) + " case " + std::to_string(i));
      expect_same(found[static_cast<std::size_t>(t)][i], alone[(i + static_cast<std::size_t>(t)) % inputs.size()]);
    }
  }
}

// The pool below, at and above one case per thread, and with no case at all.
TEST(Solve, CasesOnAPoolOfThreads) {
  const std::vector<solve::SolveInput> all = mixed_inputs();
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, all.size()}) {
    const std::vector<solve::SolveInput> inputs(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    for (const int threads : {1, 3, 16}) {
      SCOPED_TRACE(std::to_string(count) + " cases on " + std::to_string(threads) + " threads");
      std::atomic<std::size_t> done{0};
      const std::vector<Solution> found = solve::solve_cases(inputs, threads, &done);
      ASSERT_EQ(found.size(), count);
      EXPECT_EQ(done.load(), count);
      for (std::size_t i = 0; i < count; ++i) expect_same(found[i], solve::solve(inputs[i]));
    }
  }
}

// A solve starts clean of the caller's flags and hands them back as they were.
TEST(Solve, KeepsTheCallersFaultFlags) {
  const std::vector<solve::SolveInput> inputs = mixed_inputs();
  for (const int before : {0, static_cast<int>(FE_OVERFLOW), static_cast<int>(FE_INVALID | FE_DIVBYZERO)}) {
    for (const auto& in : inputs) {
      clear_arithmetic_faults();
      if (before != 0) std::feraiseexcept(before);
      const Solution s = solve::solve(in);
      EXPECT_EQ(raised_arithmetic_faults(), before);
      clear_arithmetic_faults();
      expect_same(s, solve::solve(in));
    }
  }
  clear_arithmetic_faults();
}

}  // namespace
}  // namespace tembrix::test
