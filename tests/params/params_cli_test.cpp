// The real tembrix2-params run in scratch folders: exit statuses, files left
// as they were on a refusal, --round reported on standard error, --json.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

using tembrix::test::RunResult;
using tembrix::test::ScratchDir;

// Runs the params binary with the scratch folder as working directory, so relative names such as
// Tembrix2.dat and out.dat resolve inside it.
RunResult params(const ScratchDir& dir, const std::vector<std::string>& args) {
  return tembrix::test::run_in(dir.path(), PARAMS_BINARY, args);
}

// Binary mode keeps the example byte for byte, CR bytes included. The result is the text that
// write tests compare against and that show reads by default.
std::string example() {
  std::ifstream in(EXAMPLE_PARAMETERS, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The exit status follows the worst finding: 0 with notes only, 1 with a warning, and 2 when the
// file cannot be read or opened.
TEST(ParamsCommandLine, ShowStatusesFollowTheFindings) {
  ScratchDir dir;
  dir.write("Tembrix2.dat", example());
  const RunResult clean = params(dir, {"show"});
  EXPECT_EQ(clean.status, 0) << clean.err;
  // The raw field "1.989D30   " has three trailing blanks. They appear as three middle dots inside
  // the brackets, next to the value as read.
  EXPECT_NE(clean.out.find("   6  omtot   [1.989D30\u00b7\u00b7\u00b7]     1.989e+30"), std::string::npos) << clean.out;
  EXPECT_NE(clean.out.find("\n0 errors, 0 warnings, 8 notes\n"), std::string::npos) << clean.out;  // 4 of the solve
  EXPECT_EQ(clean.err, "");

  // The writer turns the integer 1 for the real field drad into "1.0". The next steps damage that
  // text to build the implied-decimals trap.
  ASSERT_EQ(params(dir, {"write", "--from", "Tembrix2.dat", "drad=1", "-o", "ok.dat"}).status, 0);
  std::string trap = dir.read("ok.dat");
  trap.replace(trap.find("1.0\n"), 4, "1\n");  // line 3 is the only 1.0 at a line's end
  dir.write("trap.dat", trap);
  // With `1` in place of `1.0`, drad reads as 1e-05, which is a warning, so show exits with 1
  // rather than 0 or 2.
  const RunResult warned = params(dir, {"show", "trap.dat"});
  EXPECT_EQ(warned.status, 1);
  EXPECT_NE(warned.out.find("warning line 3 (drad): `1` reads as 1e-05"), std::string::npos) << warned.out;

  // A file of one record ends before the fields can be read, a read error like a missing file.
  // Both give 2.
  dir.write("bad.dat", "too short\n");
  EXPECT_EQ(params(dir, {"show", "bad.dat"}).status, 2);
  const RunResult missing = params(dir, {"show", "missing.dat"});
  EXPECT_EQ(missing.status, 2);
  // The message names the file as given and ends with the system's error text. Nothing goes to
  // standard output.
  EXPECT_EQ(missing.err, "tembrix2-params: missing.dat: cannot open the parameter file: No such file or directory\n");
  EXPECT_EQ(missing.out, "");
}

TEST(ParamsCommandLine, ShowJsonIsOneObjectWithEveryByteEscaped) {
  ScratchDir dir;
  std::string text = example();
  // A name holding a code 0, a tab, a quote and a byte of 233.
  text.replace(text.find("rings.dat"), 9, std::string("r\0\t\"\xe9", 5));
  dir.write("Tembrix2.dat", text);
  const RunResult r = params(dir, {"show", "--json"});
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind with position 0 tests for a prefix. The output must open the object and the fields array
  // and then give the first field's whole entry, with limits as [1, 1000].
  EXPECT_EQ(r.out.rfind("{\"fields\": [\n  {\"line\": 1, \"name\": \"ncirc\", \"raw\": \"20          \", \"value\": 20, "
                        "\"unit\": \"\", \"meaning\": \"number of circles\", \"format\": \"I12\", "
                        "\"columns\": \"60-71\", \"limits\": [1, 1000]},\n",
                        0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("{\"line\": 6, \"name\": \"omtot\", \"raw\": \"1.989D30   \", \"value\": 1.989e+30, \"unit\": \"kg\""),
            std::string::npos);
  // A field with no limits gives null, not an empty array.
  EXPECT_NE(r.out.find("\"format\": \"D11.5\", \"columns\": \"60-70\", \"limits\": null}"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"raw\": \"r\\u0000\\u0009\\\"\u00e9       \", \"value\": \"r\\u0000\\u0009\\\"\u00e9       \""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\"severity\": \"note\""), std::string::npos);
  // The output ends by closing the findings array and the object, then one line feed.
  EXPECT_EQ(r.out.substr(r.out.size() - 3), "]}\n");
}

// Each refusal must give status 2, exactly one error line, and nothing on standard output. It must
// also leave out.dat as it was and create no other file.
TEST(ParamsCommandLine, WriteRefusesAndLeavesTheFileAsItWas) {
  ScratchDir dir;
  dir.write("out.dat", "before\n");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } refusals[] = {
      {{"write", "tilt=0.30000000000000004", "-o", "out.dat"},
       "tembrix2-params: line 13 (tilt): 0.30000000000000004 cannot be written exactly in the 11 columns of the "
       "field; the nearest value that fits is 0.3 (give --round to write it)\n"},
      {{"write", "radd=1.0", "-o", "out.dat"}, "tembrix2-params: unknown parameter 'radd'; did you mean drad?\n"},
      {{"write", "itag=4294967296", "-o", "out.dat"},
       "tembrix2-params: line 17 (itag): 4294967296 is outside the 32-bit integers -2147483648..2147483647\n"},
      {{"write", "ncirc=9.25e18", "-o", "out.dat"},
       "tembrix2-params: line 1 (ncirc): 9.25e+18 is outside the 32-bit integers -2147483648..2147483647\n"},
      {{"write", "fstate=a-name-of-13c", "-o", "out.dat"},
       "tembrix2-params: line 16 (fstate): the name 'a-name-of-13c' has 13 characters; the field holds 12\n"},
      {{"write", "--from", "missing.dat", "-o", "out.dat"},
       "tembrix2-params: missing.dat: cannot open the template: No such file or directory\n"},
      {{"write", "drad", "-o", "out.dat"}, "tembrix2-params: 'drad' is not NAME=VALUE\n"},
  };
  for (const auto& r : refusals) {
    const RunResult run = params(dir, r.args);
    EXPECT_EQ(run.status, 2) << r.message;
    EXPECT_EQ(run.err, r.message);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.read("out.dat"), "before\n");
    // A count of one file means no temporary or partial file was left beside out.dat.
    EXPECT_EQ(dir.files().size(), 1u);
  }
  // Without -o, write refuses instead of picking a file name.
  const RunResult no_output = params(dir, {"write", "drad=1.0"});
  EXPECT_EQ(no_output.status, 2);
  EXPECT_NE(no_output.err.find("--output is required"), std::string::npos) << no_output.err;
}

// With --round, each value that does not fit is replaced by the nearest value that fits. Each
// replacement is reported on standard error in the order the settings were given, and the status
// stays 0.
TEST(ParamsCommandLine, WriteWithRoundReportsOnStandardError) {
  ScratchDir dir;
  const RunResult r = params(dir, {"write", "tilt=0.30000000000000004", "iradf=123456", "--round", "-o", "p.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "tembrix2-params: rounded: line 13 (tilt): 0.30000000000000004 cannot be written exactly in the 11 "
            "columns of the field; the nearest value that fits is 0.3, written instead\n"
            "tembrix2-params: rounded: line 4 (iradf): 123456 does not fit the 5 columns of the field; the nearest "
            "value that fits is 99999, written instead\n");
  std::string expected = example();
  // "computed (0)" is 12 characters, followed by 14 blanks, so offset 26 is iradf's value `0`. It
  // becomes 99999.
  expected.replace(expected.find("computed (0)              0\n") + 26, 1, "99999");
  // "about x [rad]" is 13 characters, followed by 23 blanks, so the 3 characters at offset 36 are
  // tilt's `0.1`. They become `0.3`.
  expected.replace(expected.find("about x [rad]                       0.1\n") + 36, 3, "0.3");
  EXPECT_EQ(dir.read("p.dat"), expected);
}

TEST(ParamsCommandLine, HelpOnEachCommandAndErrorsNameTheArgument) {
  ScratchDir dir;
  // Each --help or -h prints the usage of that command on standard output, with status 0 and
  // nothing on standard error.
  for (const auto& [args, usage] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--help"}, "Usage: tembrix2-params [OPTIONS] SUBCOMMAND"},
           {{"show", "--help"}, "Usage: tembrix2-params show [OPTIONS] [FILE]"},
           {{"write", "-h"}, "Usage: tembrix2-params write [OPTIONS] [NAME=VALUE...]"}}) {
    const RunResult r = params(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(usage), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "");
  }
  // An unknown option gives status 2 and is named in the message. Running with no arguments at all
  // also gives 2.
  const RunResult bad = params(dir, {"show", "--jsn"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--jsn"), std::string::npos) << bad.err;
  EXPECT_EQ(params(dir, {}).status, 2);
  // None of the runs so far may create a file in the folder.
  EXPECT_TRUE(dir.files().empty());
  // Output that cannot be written is a failure.
  dir.write("Tembrix2.dat", example());
  // The shell passes PARAMS_BINARY as $0 and sends standard output to /dev/full, where every write
  // fails. The program has to notice the failed write and exit 2.
  const RunResult full =
      tembrix::test::run_in(dir.path(), "/bin/sh", {"-c", "exec \"$0\" show > /dev/full", PARAMS_BINARY});
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "tembrix2-params: cannot write to standard output\n");
}

}  // namespace
