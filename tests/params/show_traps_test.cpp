// tembrix2-params show: every trap of the fixed columns and of the values
// flagged on a file that holds it, and the read error given exactly as the
// program prints it.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "parameters/parameter_table.h"
#include "params/parameter_report.h"
#include "textio/real_text.h"

namespace {

using namespace tembrix;
using namespace tembrix::params;
using tembrix::test::RunResult;
using tembrix::test::ScratchDir;

// The example's records, with the value columns of some lines replaced by
// text placed from column 60 (or by a whole record when the text starts with
// '|'); the file ends before a line whose text is "<end>".
std::string example_with(const std::vector<std::pair<int, std::string>>& changes) {
  // For each field in table order, the record is the label fitted to 58 columns, then a blank in
  // column 59, then the example value from column 60.
  std::string text;
  for (const ParameterField& f : parameter_table) {
    std::string record(f.label);
    record.resize(58, ' ');
    record += ' ';
    record += f.example_value;
    // All changes for the same record are applied in turn. A "<end>" change returns the text built
    // so far, so the file stops before that record.
    for (const auto& [line, value] : changes) {
      if (line != f.line) continue;
      if (value == "<end>") return text;
      if (!value.empty() && value[0] == '|') {
        // A change starting with '|' replaces the whole record, label included, which lets a test
        // put text into column 59.
        record = value.substr(1);
      } else {
        // Cutting to 59 characters keeps the label and the column-59 blank and drops the example
        // value, so the new text starts in column 60.
        record.resize(59);
        record += value;
      }
    }
    // Every record, the last one included, ends with a single line feed.
    text += record + "\n";
  }
  return text;
}

// Prints one row per finding, with the severity as its integer. These rows are shown when an
// expectation fails.
std::string lines(const ParameterReport& report) {
  std::string all;
  for (const Finding& f : report.findings) {
    all += std::to_string(f.line) + " " + f.name + " " + std::to_string(static_cast<int>(f.severity)) + ": " +
           f.message + "\n";
  }
  return all;
}

struct Trap {
  const char* what;
  std::vector<std::pair<int, std::string>> changes;
  std::vector<std::pair<std::string, std::string>> files;  // files beside the parameter file
  // The record the finding must name. It can differ from the changed record: the radii-file traps
  // change iradf but expect the finding on fradii.
  int line;
  Severity severity;
  const char* phrase;
};

// Each trap gets a fresh folder and a file with only that change. Some finding must match the
// record, the severity and the phrase. The exit status must be exactly the one that severity
// gives, so an extra, worse finding also fails the trap.
TEST(ShowParameters, FlagsEveryTrapOnAFileThatHoldsIt) {
  // Blanks fill columns 1 to 58, so text placed after a '|' starts in column 59. For example,
  // "120" puts `1` in column 59 and `20` from column 60 on.
  const std::string label59 = std::string(58, ' ');
  const Trap traps[] = {
      {"invalid real", {{3, "1.0E"}}, {}, 3, Severity::error, "columns 60-70 hold `1.0E`, which is not a real number"},
      {"invalid integer", {{12, "2.0"}}, {}, 12, Severity::error, "hold `2.0`, which is not an integer"},
      {"code 26 ends the file", {{6, "1.0\x1a"}}, {}, 6, Severity::error, "column 63 holds the character of code 26"},
      {"too few lines", {{17, "<end>"}}, {}, 17, Severity::error, "ends before line 17"},
      {"implied decimals", {{3, "1"}}, {}, 3, Severity::warning,
       "`1` reads as 1e-05: a real written without a decimal point has 5 implied decimals; write `1.0` for 1"},
      {"implied decimals with an exponent", {{6, "2D30"}}, {}, 6, Severity::warning,
       "`2D30` reads as 2e+25: a real written without a decimal point has 5 implied decimals; write `2.0D30` for "
       "2e+30"},
      {"blank inside a number", {{2, "1 0"}}, {}, 2, Severity::warning,
       "the number `1 0` has a blank inside; the program drops every blank and reads 10"},
      {"comma ends the value", {{12, "12,5"}}, {}, 12, Severity::warning, "a comma ends the value: `,5"},
      {"text past the value columns", {{3, "1.23456789012345"}}, {}, 3, Severity::warning,
       "the text `12345` after column 70 is ignored"},
      {"narrow field: a value in column 65", {{4, "     1"}}, {}, 4, Severity::warning,
       "the text `1` after column 64 is ignored"},
      {"value starting in column 59", {{1, "|" + label59 + "120"}}, {}, 1, Severity::warning,
       "column 59 holds `1`, which looks like the start of the value; the value starts in column 60, so the "
       "program reads only `20"},
      {"name starting in column 59", {{16, "|" + label59 + "rings.dat"}}, {}, 16, Severity::warning,
       "column 59 holds `r`"},
      {"ncirc below 1", {{1, "0"}}, {}, 1, Severity::warning, "ncirc = 0 is outside 1..1000: the program refuses it"},
      {"nbc above 1000", {{2, "1001"}}, {}, 2, Severity::warning, "nbc = 1001 is outside 1..1000"},
      {"iradf 2", {{4, "2"}}, {}, 4, Severity::warning, "iradf = 2 is neither 0 nor 1: every value other than 1 means the radii are computed"},
      {"iphf -1", {{9, "-1"}}, {}, 9, Severity::warning, "iphf = -1 is neither 0 nor 1"},
      {"radii file missing", {{4, "1"}}, {}, 5, Severity::warning, "the radii file `radii.dat` does not exist"},
      {"radii file short", {{4, "1"}}, {{"radii.dat", "1 1.0E11\n2 2.0E11\n"}}, 5, Severity::warning,
       "the radii file `radii.dat` does not read as the run reads it: the run ends (exit status 1) with run-time "
       "error F0007: READ(radii.dat) - end of file reached before all values were read"},
      {"phase file missing", {{9, "1"}}, {}, 9, Severity::warning, "the phase file `QxStrfi0.dat` does not exist"},
      {"phase file short", {{9, "1"}}, {{"QxStrfi0.dat", "1 0.0\n"}}, 9, Severity::warning,
       "does not read as the run reads it: the run ends (exit status 1) with run-time error F0007: READ(QxStrfi0.dat)"},
      {"blank radii file name", {{4, "1"}, {5, ""}}, {}, 5, Severity::warning, "the radii file name is blank"},
      {"blank state file name", {{16, "            "}}, {}, 16, Severity::warning,
       "the initial-state file name is blank: the run takes the next unused command-line argument"},
      {"state file is the parameter file", {{16, "Tembrix2.dat"}}, {}, 16, Severity::warning,
       "is also the parameter file, which the run reads: the run writes over it"},
      {"state file is the ring table", {{16, "QxNcRMEr.dat"}}, {}, 16, Severity::warning,
       "is also the ring table, which the run writes too"},
      {"radii file is the phase output", {{4, "1"}, {5, "QxStrfi1.dat"}}, {{"QxStrfi1.dat", std::string(20, '\n')}},
       5, Severity::warning, "written over before the radii are read"},
      {"omtot not positive", {{6, "-1.0D30"}}, {}, 6, Severity::warning, "omtot = -1e+30 is not positive"},
      {"period zero", {{10, "0.0"}}, {}, 10, Severity::warning, "period = 0 is not positive: a zero period divides by zero"},
      {"dens not positive", {{14, "-2.0"}}, {}, 14, Severity::warning, "dens = -2 is not positive"},
      {"fcen above 1", {{7, "1.5"}}, {}, 7, Severity::warning, "fcen = 1.5 is outside [0, 1]"},
      {"eps zero", {{11, "0.0"}}, {}, 11, Severity::warning, "so the refinement runs all maxit = 200 iterations"},
      {"maxit zero", {{12, "0"}}, {}, 12, Severity::warning, "maxit = 0 is not positive"},
      {"central mass", {}, {}, 6, Severity::note, "central mass m0 = fcen * omtot = 1.8895499999999999e+30 kg"},
      {"first body-mass estimate", {}, {}, 6, Severity::note,
       "first body-mass estimate cmass(1) = (omtot - m0) / nbc = 1.6575000000000008e+27 kg"},
      {"radius of circle 1", {}, {}, 3, Severity::note, "radius of circle 1 = 148776472296.38614 m = 0.9945092908089509 AU"},
      {"radius of the last circle", {}, {}, 3, Severity::note,
       "radius of circle 20 (the last) = (rad(1) * 20) * drad = 2975529445927.7227 m"},
  };
  // Traps with an empty change list check the notes of the example itself.
  for (const Trap& t : traps) {
    ScratchDir dir;
    dir.write("Tembrix2.dat", example_with(t.changes));
    // Extra files, such as a short radii or phase file, are written beside the parameter file so
    // the checks that read them find them.
    for (const auto& [name, bytes] : t.files) dir.write(name, bytes);
    const ParameterReport report = show_parameters(dir / "Tembrix2.dat");
    const bool found = std::any_of(report.findings.begin(), report.findings.end(), [&](const Finding& f) {
      return f.line == t.line && f.severity == t.severity && f.message.find(t.phrase) != std::string::npos;
    });
    EXPECT_TRUE(found) << t.what << "\n" << lines(report);
    // An error expects status 2, a warning 1 and a note 0.
    const int status = t.severity == Severity::error ? 2 : t.severity == Severity::warning ? 1 : 0;
    EXPECT_EQ(report.exit_status(), status) << t.what << "\n" << lines(report);
  }
}

// The bundled example gives notes only; so does every trap-free variation.
TEST(ShowParameters, ExampleHasNoErrorOrWarning) {
  ScratchDir dir;
  dir.write("Tembrix2.dat", example_with({}));
  const ParameterReport report = show_parameters(dir / "Tembrix2.dat");
  EXPECT_EQ(report.exit_status(), 0) << lines(report);
  // The field readings are ordered by record, so index 5 is omtot. raw keeps the blanks of its 11
  // columns, 60 to 70.
  EXPECT_EQ(report.findings.size(), 8u) << lines(report);  // 4 of the set-up, 4 of the solve
  ASSERT_EQ(report.fields.size(), 17u);
  EXPECT_EQ(report.fields[5].raw, "1.989D30   ");
  EXPECT_EQ(std::get<double>(*report.fields[5].value), 1.989e30);
  // Name values keep their blank padding to 12 characters.
  EXPECT_EQ(std::get<std::string>(*report.fields[15].value), "rings.dat   ");
  EXPECT_EQ(std::get<std::int32_t>(*report.fields[0].value), 20);
}

// After a read error the fields from the failing one on are not read, and
// the error's text is what the program prints on its console, byte for byte
// (line ends aside: the console ends its lines with CR LF).
TEST(ShowParameters, ReadErrorIsWhatTheProgramPrints) {
  // Each file holds one read error: a real that does not parse, a non-number in an integer field,
  // a real too large, an odd integer after a short record, the code-26 character, or a file that
  // ends before record 10 or record 1.
  const std::vector<std::vector<std::pair<int, std::string>>> files = {
      {{3, "1.0E"}}, {{1, "x"}}, {{6, "1.0D400"}}, {{16, "|short"}, {17, "16#G"}}, {{13, "0.1\x1a"}}, {{10, "<end>"}}, {{1, "<end>"}},
  };
  for (const auto& changes : files) {
    ScratchDir dir;
    dir.write("Tembrix2.dat", example_with(changes));
    const ParameterReport report = show_parameters(dir / "Tembrix2.dat");
    ASSERT_EQ(report.exit_status(), 2) << lines(report);
    // The read error must be the first finding.
    const Finding& error = report.findings.front();
    ASSERT_EQ(error.severity, Severity::error);
    // Only the fields before the failing record have values. The failing one and every later field
    // are left unread.
    for (const FieldReading& f : report.fields) EXPECT_EQ(f.value.has_value(), f.line < error.line) << f.name;

    // The real program, run on the same file in the same folder, prints its own read error on the
    // console and exits with 1.
    const RunResult run = tembrix::test::run_in(dir.path(), TEMBRIX2_BINARY);
    EXPECT_EQ(run.status, 1);
    std::string console = run.out;
    // The console ends lines with CR LF, so each pair is turned into a line feed before comparing.
    for (std::size_t at; (at = console.find("\r\n")) != std::string::npos;) console.replace(at, 2, "\n");
    // The finding has to be strictly longer than the console text, and it has to end with that
    // text byte for byte.
    ASSERT_GT(error.message.size(), console.size());
    EXPECT_EQ(error.message.substr(error.message.size() - console.size()), console) << error.message;
    // The console text itself has to start with the program's fixed read-error prefix.
    EXPECT_EQ(console.rfind("*01Qx Error reading file Tembrix2.dat *** ", 0), 0u) << console;
  }
}

TEST(ShowParameters, FileThatCannotBeReadThrowsNamingIt) {
  ScratchDir dir;
  try {
    show_parameters(dir / "missing.dat");
    FAIL() << "no error";
  } catch (const ParameterFileError& e) {
    // The message is the path as given, followed by the reason and the system's error text.
    EXPECT_EQ(std::string(e.what()), dir / "missing.dat" + ": cannot open the parameter file: No such file or directory");
  }
  // A folder given as the parameter file also throws.
  EXPECT_THROW(show_parameters(dir.path()), ParameterFileError);
}

}  // namespace

namespace {

// The number that follows the last "= " before `unit` in a note.
double note_value(const ParameterReport& report, const std::string& start, const std::string& unit) {
  // Reads the first note whose message starts with `start`. For "radius of circle 1 =
  // 148776472296.38614 m = 0.99 AU" with unit "m", end falls on " m", and the last "= " before it
  // gives 148776472296.38614, not the AU value.
  for (const Finding& f : report.findings) {
    if (f.severity != Severity::note || f.message.rfind(start, 0) != 0) continue;
    const std::size_t end = f.message.find(" " + unit);
    const std::size_t at = f.message.rfind("= ", end) + 2;
    return std::stod(f.message.substr(at, end - at));
  }
  // If no note matches, the failure is recorded and 0 is returned, so the caller's comparison
  // fails as well.
  ADD_FAILURE() << "no note " << start;
  return 0.0;
}

// Text of a double as the report file writes it (the free-format rules).
std::string as_written(double v) {
  char buf[max_real_text];
  // format_real fills buf, which max_real_text sizes, and returns the number of characters
  // written.
  return std::string(buf, static_cast<std::size_t>(format_real(v, buf)));
}

// The derived notes are the values the run writes into its set-up report.
TEST(ShowParameters, NotesAreTheValuesOfTheSetUpReport) {
  // The example plus variations of counts, drad, masses, period and fcen. Each variation must let
  // the run finish with status 0.
  const std::vector<std::vector<std::pair<int, std::string>>> files = {
      {}, {{1, "5"}, {2, "100"}, {3, "1.5"}, {8, "1"}}, {{2, "7"}, {8, "1"}}, {{1, "1"}, {6, "3.0D27"}, {10, "0.5"}},
      {{1, "3"}, {2, "12"}, {7, "0.99"}}};
  for (const auto& changes : files) {
    ScratchDir dir;
    dir.write("Tembrix2.dat", example_with(changes));
    const ParameterReport report = show_parameters(dir / "Tembrix2.dat");
    const RunResult run = tembrix::test::run_in(dir.path(), TEMBRIX2_BINARY);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<std::string> numbers;
    // Tokens holding both 'E' and '.' are taken as the reals of ErTembri.dat, in order: central
    // mass, first body mass, then radii from circle 1 on.
    std::istringstream in(dir.read("ErTembri.dat"));
    for (std::string token; in >> token;) {
      if (token.find('E') != std::string::npos && token.find('.') != std::string::npos) numbers.push_back(token);
    }
    ASSERT_GE(numbers.size(), 3u);
    // Comparing texts means each note must match the run's value to every digit the report writes.
    EXPECT_EQ(as_written(note_value(report, "central mass", "kg")), numbers[0]);
    EXPECT_EQ(as_written(note_value(report, "first body-mass", "kg")), numbers[1]);
    EXPECT_EQ(as_written(note_value(report, "radius of circle 1 ", "m")), numbers[2]);
    // With n numbers, the last is the radius of circle n - 2. For example, 5 numbers hold 2 masses
    // and radii 1 to 3, so the last is circle 3.
    if (numbers.size() > 3) {
      EXPECT_EQ(as_written(note_value(report, "radius of circle " + std::to_string(numbers.size() - 2), "m")),
                numbers.back());
    }
  }
}

// What the solve finds, told in the notes: the outcome and its cause, the
// total against omtot, the central share, the lightest ring; and circle 2 on
// or inside circle 1 below, at and above drad = 0.5.
TEST(ShowParameters, SolveNotesTellHowTheRunEndsAndWhy) {
  // An exit_status of -1 leaves the status unchecked; only the phrases are tested.
  const struct {
    const char* what;
    std::vector<std::pair<int, std::string>> changes;
    std::vector<std::string> phrases;  // each in some finding
    std::vector<std::string> absent;   // in none
    int exit_status;
  } cases[] = {
      {"the example", {}, {"the run ends ok", "= 8.180009323495226e+33 kg = 4113 times omtot", "holds 0.0231 % of mtot",
       "lightest body is on circle 1"}, {"puts circle 2"}, 0},
      {"10 circles of 10", {{1, "10"}, {2, "10"}}, {"negative total mtot = ", "(-8.8e33 kg)", "arithmetic fault"}, {}, 1},
      {"3 circles of 4", {{1, "3"}, {2, "4"}}, {"comes out with the negative mass", "writes no initial state"}, {}, 1},
      {"a zero period", {{10, "0.0"}}, {"arithmetic fault in the constants"}, {"the run ends ok"}, 1},
      {"drad below 0.5", {{3, "0.4"}}, {"puts circle 2 (rad(2) = (rad(1) * 2) * drad = ", " m) inside circle 1"}, {}, 1},
      {"drad 0.5", {{3, "0.5"}}, {" m) on circle 1"}, {}, 1},
      {"drad above 0.5", {{3, "0.51"}}, {}, {"puts circle 2"}, -1},
      // show solves when ncirc^2 * nbc + maxit * ncirc^2 is at most 1e8: 100
      // circles of 1000 bodies with maxit 8999, 9000 and 9001.
      {"work below the solve's budget", {{1, "100"}, {2, "1000"}, {12, "8999"}}, {"the solve: "}, {"the solve is left out"}, -1},
      {"work at the solve's budget", {{1, "100"}, {2, "1000"}, {12, "9000"}}, {"the solve: "}, {"the solve is left out"}, -1},
      {"work above the solve's budget", {{1, "100"}, {2, "1000"}, {12, "9001"}}, {"the solve is left out: about"},
       {"the solve: "}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.write("Tembrix2.dat", example_with(c.changes));
    const ParameterReport report = show_parameters(dir / "Tembrix2.dat");
    const std::string all = lines(report);
    // The phrases are looked up in all findings joined, so each one may come from any finding.
    // Every absent phrase must appear in none of them.
    for (const std::string& phrase : c.phrases) EXPECT_NE(all.find(phrase), std::string::npos) << phrase << "\n" << all;
    for (const std::string& phrase : c.absent) EXPECT_EQ(all.find(phrase), std::string::npos) << phrase << "\n" << all;
    if (c.exit_status >= 0) {
      EXPECT_EQ(report.exit_status(), c.exit_status) << all;
    }
  }
}

}  // namespace
