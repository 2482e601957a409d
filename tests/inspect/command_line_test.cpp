// The command line of tembrix2-inspect, and convert writing its output
// completely or not at all.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inspect_support.h"

namespace {

using namespace tembrix::test;

// Help may come before or after the subcommand, or after the state. Each form exits 0 and writes
// the matching usage to standard output, with nothing on standard error.
TEST(InspectCommandLine, HelpGoesToStandardOutput) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    const char* usage;
  } cases[] = {
      {{"--help"}, "Usage: tembrix2-inspect [OPTIONS] SUBCOMMAND\n"},
      {{"-h"}, "Usage: tembrix2-inspect [OPTIONS] SUBCOMMAND\n"},
      {{"check", "--help"}, "Usage: tembrix2-inspect check [OPTIONS] STATE\n"},
      {{"--help", "check"}, "Usage: tembrix2-inspect check [OPTIONS] STATE\n"},
      {{"convert", "s.dat", "-h"}, "Usage: tembrix2-inspect convert [OPTIONS] STATE\n"},
      {{"balance", "--help"}, "Usage: tembrix2-inspect balance [OPTIONS] STATE\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = inspect(dir, c.args);
    EXPECT_EQ(r.status, 0) << c.usage;
    // The usage only has to appear somewhere in the output, so the text around it may change.
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // Only the top-level help is checked for the list of exit statuses.
  EXPECT_NE(inspect(dir, {"--help"}).out.find("Exit status: 0 all is well, 1 a check failed, 2 bad command line or "
                                              "unreadable input, 130 stopped by Ctrl-C.\n"),
            std::string::npos);
  // Asking for help creates no file in the scratch folder.
  EXPECT_TRUE(dir.files().empty());
}

// Each bad command line ends with status 2 and one line that names the bad
// argument, then a pointer to --help; nothing on standard output.
TEST(InspectCommandLine, BadCommandLinesGiveStatusTwoAndNameTheArgument) {
  ScratchDir dir;
  const struct {
    std::vector<std::string> args;
    // Each reason is a part of the message, searched for after the program's prefix. For "check
    // s.dat --to csv", check has no --to, so both leftover words are reported, as "csv --to".
    const char* reason;
  } cases[] = {
      {{}, "A subcommand is required"},
      {{"inspect", "s.dat"}, "unknown command 'inspect'"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"check"}, "STATE is required"},
      {{"check", ""}, "STATE is empty; check needs the initial-state file"},
      {{"check", "s.dat", "t.dat"}, "not expected: t.dat"},
      {{"check", "s.dat", "--rings"}, "--rings: 1 required TEXT missing"},
      {{"check", "s.dat", "--tolerance", "0"}, "--tolerance: needs a positive number, not '0'"},
      {{"check", "s.dat", "--tolerance", "-1e-9"}, "--tolerance: needs a positive number, not '-1e-9'"},
      {{"check", "s.dat", "--tolerance", "1e-9x"}, "--tolerance: needs a positive number, not '1e-9x'"},
      {{"check", "s.dat", "--tolerance", "inf"}, "--tolerance: needs a positive number, not 'inf'"},
      {{"check", "s.dat", "--tolerance", "1", "--tolerance", "2"}, "--tolerance: At Most 1 required but received 2"},
      {{"check", "s.dat", "--to", "csv"}, "not expected: csv --to"},
      {{"balance"}, "STATE is required"},
      {{"balance", ""}, "STATE is empty; balance needs the initial-state file"},
      {{"balance", "s.dat", "--tolerance", "0"}, "--tolerance: needs a positive number, not '0'"},
      {{"balance", "s.dat", "--per-ring", "--per-ring"}, "--per-ring"},
      {{"check", "s.dat", "--per-ring", "--per-ring"}, "--per-ring"},
      {{"convert", "s.dat", "-o", "out.csv"}, "--to is required"},
      {{"convert", "s.dat", "--to", "fits", "-o", "out"}, "--to: fits not in {hdf5,csv}"},
      {{"convert", "s.dat", "--to", "csv"}, "--output is required"},
      {{"convert", "s.dat", "--to", "csv", "-o", ""}, "-o is empty; convert needs the output file"},
      {{"convert", "s.dat", "--to", "csv", "-o", "x", "--units", "cgs"}, "--units: cgs not in {code,si}"},
      {{"convert", "s.dat", "--to", "hdf5", "-o", "x", "--units", "si"}, "--units si is for CSV"},
      {{"convert", "s.dat", "--to", "csv", "-o", "x", "--box"}, "--box is for HDF5"},
      {{"convert", "s.dat", "--to", "hdf5", "-o", "x", "--box", "--box"}, "--box: At Most 1 required but received 2"},
      {{"convert", "s.dat", "--to", "csv", "-o", "x", "-o", "y"}, "--output: At Most 1 required but received 2"},
      {{"convert", "--to", "csv", "-o", "x"}, "STATE is required"},
  };
  for (const auto& c : cases) {
    const RunResult r = inspect(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.reason;
    // rfind with position 0 only matches at the start, so this tests that standard error begins
    // with the prefix.
    EXPECT_EQ(r.err.rfind("tembrix2-inspect: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // Everything from the first newline on must be exactly the help pointer. This makes the
    // message itself a single line and the pointer the last line.
    EXPECT_EQ(r.err.substr(r.err.find('\n')), "\nRun 'tembrix2-inspect --help' for the usage.\n") << r.err;
    EXPECT_EQ(r.out, "");
  }
  // None of the refused command lines may leave a file behind.
  EXPECT_TRUE(dir.files().empty());
}

// A check whose report cannot be written (standard output on a full device)
// has failed: a message on standard error and status 2, whether the checks
// hold or not.
TEST(InspectCommandLine, ReportThatCannotBeWrittenIsAFailure) {
  // Every write to /dev/full fails for lack of space, so the test cannot run where it is absent.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  Parameters p;
  p.ncirc = "3";
  p.nbc = "5";
  dir.write("Tembrix2.dat", p.text());
  // The run writes state.dat, the file checked below.
  run_tembrix2(dir);
  // Two tolerances are tried so that the write failure is seen whether the checks hold or not. The
  // plain run must end with 0 or 1, so only the redirection makes the difference.
  for (const char* tolerance : {"1e-9", "1e-30"}) {
    const RunResult shown = inspect(dir, {"check", "state.dat", "--tolerance", tolerance});
    ASSERT_LE(shown.status, 1) << shown.err;
    // The shell replaces itself with the binary, given as $0, with the remaining words as its
    // arguments and standard output sent to /dev/full.
    const RunResult full = run_in(dir.path(), "/bin/sh",
                                  {"-c", "exec \"$0\" \"$@\" > /dev/full", INSPECT_BINARY, "check", "state.dat",
                                   "--tolerance", tolerance});
    EXPECT_EQ(full.status, 2) << tolerance;
    // The whole of standard error is this one line, with no help pointer.
    EXPECT_EQ(full.err, "tembrix2-inspect: cannot write the report to standard output\n");
  }
  // Help that cannot be written is a failure too.
  const RunResult help = run_in(dir.path(), "/bin/sh", {"-c", "exec \"$0\" \"$@\" > /dev/full", INSPECT_BINARY, "--help"});
  EXPECT_EQ(help.status, 2);
  // The help gets its own wording, without "the report".
  EXPECT_EQ(help.err, "tembrix2-inspect: cannot write to standard output\n");
}

// A convert that fails leaves an existing output as it was and no temporary
// behind; one that succeeds replaces it.
TEST(InspectConvert, OutputIsWrittenCompletelyOrNotAtAll) {
  ScratchDir dir;
  Parameters p;
  p.ncirc = "4";
  p.nbc = "12";
  dir.write("Tembrix2.dat", p.text());
  run_tembrix2(dir);
  const std::string state = dir.read("state.dat");
  // Cutting the last 40 characters leaves a state file that convert must fail to read.
  dir.write("bad.dat", state.substr(0, state.size() - 40));
  for (const char* format : {"csv", "hdf5"}) {
    // Earlier contents are written each round, so a failed convert can be seen to leave them
    // untouched.
    dir.write("out", "earlier contents");
    const RunResult bad = inspect(dir, {"convert", "bad.dat", "--to", format, "-o", "out"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("tembrix2-inspect: bad.dat:", 0), 0u) << bad.err;
    EXPECT_EQ(dir.read("out"), "earlier contents");
    // The output's folder does not exist, so even the temporary beside it cannot be created.
    const RunResult nowhere = inspect(dir, {"convert", "state.dat", "--to", format, "-o", "no/such/folder/out"});
    EXPECT_EQ(nowhere.status, 2);
    EXPECT_EQ(nowhere.err.rfind("tembrix2-inspect: no/such/folder/out: cannot create a file beside it", 0), 0u)
        << nowhere.err;
    // No name containing ".tmp-" may remain after either failure.
    for (const std::string& name : dir.files()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    const RunResult good = inspect(dir, {"convert", "state.dat", "--to", format, "-o", "out"});
    EXPECT_EQ(good.status, 0) << good.err;
    // A successful convert is silent on both streams.
    EXPECT_EQ(good.out + good.err, "");
    EXPECT_NE(dir.read("out"), "earlier contents");
    for (const std::string& name : dir.files()) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  }
  // The loop ends with hdf5, so out now holds the HDF5 signature in its first eight bytes.
  EXPECT_EQ(dir.read("out").substr(0, 8), "\x89HDF\r\n\x1a\n");
  // The state file itself is never the output.
  const RunResult self = inspect(dir, {"convert", "state.dat", "--to", "csv", "-o", "./state.dat"});
  EXPECT_EQ(self.status, 2);
  EXPECT_EQ(self.err, "tembrix2-inspect: ./state.dat: is the state file itself; choose another output\n");
  EXPECT_EQ(dir.read("state.dat"), state);
}

// The CSV of a state whose numbers are given: the header row, then each body
// with its id and the shortest texts of its numbers.
TEST(InspectConvert, CsvRowsOfAHandMadeState) {
  ScratchDir dir;
  StateContent s;
  // Each body is mass, position, velocity and radius, in the CSV's column order. The -0.0 is
  // expected as "0", and 1/3 as its shortest round-trip text.
  s.bodies = {{0.5, {0.0, -0.0, 1.5}, {1e-300, 0.1, -2.0}, 0.25}, {0.5, {1.0 / 3.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, 7e22}};
  // These units are the ones the --units si run below uses.
  s.mtot = 2.0;
  s.lunit = 10.0;
  s.vunit = 0.5;
  dir.write("s.dat", state_text(s));
  ASSERT_EQ(inspect(dir, {"convert", "s.dat", "--to", "csv", "-o", "code.csv"}).status, 0);
  EXPECT_EQ(dir.read("code.csv"),
            "id,mass,x,y,z,vx,vy,vz,radius\n"
            "1,0.5,0,0,1.5,1e-300,0.1,-2,0.25\n"
            "2,0.5,0.3333333333333333,2,3,4,5,6,7e+22\n");
  // In SI, masses and velocities double and positions and radii grow tenfold, as the expected rows
  // show: 0.5 becomes 1, 0.1 becomes 0.2, 1.5 becomes 15, and 7e22 becomes 7e23.
  ASSERT_EQ(inspect(dir, {"convert", "s.dat", "--to", "csv", "-o", "si.csv", "--units", "si"}).status, 0);
  EXPECT_EQ(dir.read("si.csv"),
            "id,mass,x,y,z,vx,vy,vz,radius\n"
            "1,1,0,0,15,2e-300,0.2,-4,2.5\n"
            "2,1,3.333333333333333,20,30,8,10,12,7e+23\n");
}

}  // namespace
