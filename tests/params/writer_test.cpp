// tembrix2-params write: the texts of values, the refusals, templates, and a
// random sweep of every field through the program's own reader.
#include <bit>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "e2e_support.h"
#include "model/run_state.h"
#include "parameters/parameter_file.h"
#include "parameters/parameter_table.h"
#include "params/parameter_report.h"
#include "params/parameter_writer.h"

namespace {

using namespace tembrix;
using namespace tembrix::params;
using tembrix::test::ScratchDir;

using Settings = std::vector<std::pair<std::string, RequestedValue>>;

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The records of a text, split at line feeds.
std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    out.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return out;
}

// Every field of a composed text, read record by record by the program's conversion.
RunParameters read_back(const std::string& text) {
  RunParameters p;
  const auto rs = records(text);
  EXPECT_GE(rs.size(), 17u);
  for (const ParameterField& f : parameter_table) {
    EXPECT_EQ(read_parameter_field(f, rs.at(static_cast<std::size_t>(f.line - 1)), p), FieldStatus::ok) << f.name;
  }
  return p;
}

// Every field of a and b the same, reals bit for bit.
bool same_values(const RunParameters& a, const RunParameters& b) {
  for (const ParameterField& f : parameter_table) {
    switch (f.kind) {
      case FieldKind::integer:
        if (a.*f.integer_member != b.*f.integer_member) return false;
        break;
      case FieldKind::real:
        if (bits(a.*f.real_member) != bits(b.*f.real_member)) return false;
        break;
      case FieldKind::name:
        if (a.*f.name_member != b.*f.name_member) return false;
        break;
    }
  }
  return true;
}

TEST(ParameterWriter, RealTextsAreTheShortestThatReadBackAndFit) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {1.0, "1.0"},
      {0.95, "0.95"},
      {2000.0, "2.0D3"},  // the shortest text, not the most familiar one
      {0.01, "0.01"},
      {1.989e30, "1.989D30"},
      {1e-13, "1.0D-13"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-0.5, "-0.5"},
      {1e5, "1.0D5"},
      {1e-4, "0.0001"},  // a tie goes to the fixed form
      {1e6, "1.0D6"},
      {1e-5, "1.0D-5"},
      {0.1 + 0.2, ""},  // 0.30000000000000004: 17 digits
      {123456789.0, "123456789.0"},
      {1234567890.0, "1234567890."},  // the compact form where the readable one is too long
      {0.123456789, "0.123456789"},
      {0.1234567891, ".1234567891"},
      {12345678901.0, ""},
      {-1.234e-300, "-1.234D-300"},
      {-1.2345e-300, ""},
      {DBL_MAX, ""},
      {1.7976931348623157e308, ""},
      {1e308, "1.0D308"},
      {5e-324, "5.0D-324"},
      {DBL_MIN, ""},
      {std::numeric_limits<double>::infinity(), ""},
  };
  for (const auto& r : rows) {
    const auto text = exact_real_text(r.value, real_width);
    EXPECT_EQ(text.value_or(""), r.text) << r.value;
    if (text) {
      const auto read = real_field(*text);
      EXPECT_EQ(read.status, FieldStatus::ok);
      EXPECT_EQ(bits(read.value), bits(r.value)) << *text;
    }
  }
}

TEST(ParameterWriter, NearestValueThatFits) {
  const struct {
    double value;
    double nearest;
    const char* text;
  } rows[] = {
      {0.1 + 0.2, 0.3, "0.3"},
      {0.123456789012345, 0.1234567890, "0.123456789"},
      {12345678901.0, 1.234568e10, "1.234568D10"},
      {-1.2345e-300, -1.234e-300, "-1.234D-300"},
      {DBL_MAX, 1.79769e308, "1.79769D308"},
      {DBL_MIN, 2.2251e-308, "2.2251D-308"},
      {-DBL_MAX, -1.7976e308, "-1.7976D308"},  // -1.7977D308 would overflow
  };
  for (const auto& r : rows) {
    const auto [nearest, text] = nearest_fitting_real(r.value, real_width);
    EXPECT_EQ(bits(nearest), bits(r.nearest)) << r.value << " -> " << nearest;
    EXPECT_EQ(text, r.text);
    const auto read = real_field(text);
    EXPECT_EQ(bits(read.value), bits(nearest)) << text;
  }
}

TEST(ParameterWriter, RefusalsNameTheFieldAndTheWayOut) {
  const struct {
    Settings settings;
    const char* phrase;
  } rows[] = {
      {{{"tilt", 0.1 + 0.2}}, "line 13 (tilt): 0.30000000000000004 cannot be written exactly in the 11 columns of the "
                              "field; the nearest value that fits is 0.3 (give --round to write it)"},
      {{{"Drad", 1.0}}, "unknown parameter 'Drad'; did you mean drad?"},
      {{{"ncric", std::int64_t{3}}}, "did you mean ncirc?"},
      {{{"itag", std::int64_t{2147483648}}}, "line 17 (itag): 2147483648 is outside the 32-bit integers"},
      // Integers given as doubles, just past each 32-bit bound, past 2^63 and far past 64 bits.
      {{{"itag", 2147483648.0}}, "line 17 (itag): 2147483648 is outside the 32-bit integers"},
      {{{"itag", -2147483649.0}}, "line 17 (itag): -2147483649 is outside the 32-bit integers"},
      {{{"ncirc", 9.25e18}}, "line 1 (ncirc): 9.25e+18 is outside the 32-bit integers -2147483648..2147483647"},
      {{{"ncirc", -9.25e18}}, "line 1 (ncirc): -9.25e+18 is outside the 32-bit integers"},
      {{{"ncirc", 1e300}}, "line 1 (ncirc): 1e+300 is outside the 32-bit integers"},
      {{{"iradf", std::int64_t{100000}}}, "line 4 (iradf): 100000 does not fit the 5 columns of the field; the nearest "
                                          "value that fits is 99999"},
      {{{"iphf", std::int64_t{-10000}}}, "the nearest value that fits is -9999"},
      {{{"fstate", std::string("thirteen.char")}}, "the name 'thirteen.char' has 13 characters; the field holds 12"},
      {{{"fstate", std::string("a\nb")}}, "a name cannot hold a line end"},
      {{{"maxit", 2.5}}, "line 12 (maxit) is an integer field; 2.5 is not an integer"},
      {{{"fradii", 1.0}}, "line 5 (fradii) is a file name; give it as text"},
      {{{"drad", std::string("one")}}, "line 3 (drad): 'one' is not a number"},
      {{{"drad", 1.0}, {"drad", 2.0}}, "drad is given twice"},
  };
  for (const auto& r : rows) {
    try {
      compose_parameter_file(r.settings, std::nullopt, false);
      ADD_FAILURE() << "not refused: " << r.phrase;
    } catch (const ParameterWriteError& e) {
      EXPECT_NE(std::string(e.what()).find(r.phrase), std::string::npos) << e.what();
    }
  }
}

// An integer given as a double, at each 32-bit bound, is written (past them: refused above).
TEST(ParameterWriter, IntegersGivenAsDoublesAtThe32BitBounds) {
  for (const double v : {2147483647.0, -2147483648.0}) {
    const RunParameters p = read_back(compose_parameter_file({{"itag", v}}, std::nullopt, false).text);
    EXPECT_EQ(p.itag, static_cast<std::int32_t>(v));
  }
}

// Below, at and above each width: names of 11, 12 and 13 characters, narrow
// integers at 5 characters, wide integers at the 32-bit limits.
TEST(ParameterWriter, ValuesAtTheWidthsOfTheFields) {
  const struct {
    const char* name;
    RequestedValue value;
    bool fits;
  } rows[] = {
      {"fstate", std::string("abcdefghijk"), true},     {"fstate", std::string("abcdefghijkl"), true},
      {"fstate", std::string("abcdefghijklm"), false},  {"iradf", std::int64_t{9999}, true},
      {"iradf", std::int64_t{99999}, true},             {"iradf", std::int64_t{100000}, false},
      {"iphase", std::int64_t{-999}, true},             {"iphase", std::int64_t{-9999}, true},
      {"iphase", std::int64_t{-10000}, false},          {"itag", std::int64_t{INT32_MAX}, true},
      {"itag", std::int64_t{INT32_MIN}, true},          {"itag", std::int64_t{INT32_MIN} - 1, false},
      {"tilt", 0.1234567891, true},                     {"tilt", 0.12345678912, false},
      {"hval", -0.123456789, true},                     {"hval", -0.1234567891, false},
  };
  for (const auto& r : rows) {
    const ParameterField& f = *find_parameter(r.name);
    std::optional<RunParameters> p;
    try {
      p = read_back(compose_parameter_file({{r.name, r.value}}, std::nullopt, false).text);
    } catch (const ParameterWriteError& e) {
      EXPECT_FALSE(r.fits) << e.what();
      continue;
    }
    EXPECT_TRUE(r.fits) << r.name;
    if (const auto* i = std::get_if<std::int64_t>(&r.value)) {
      EXPECT_EQ((*p).*f.integer_member, *i);
    } else if (const auto* d = std::get_if<double>(&r.value)) {
      EXPECT_EQ(bits((*p).*f.real_member), bits(*d));
    } else {
      const std::string& n = std::get<std::string>(r.value);
      EXPECT_EQ(std::string(((*p).*f.name_member).data(), name_width), n + std::string(name_width - n.size(), ' '));
    }
  }
}

TEST(ParameterWriter, SettingsParsedByTheFieldsKind) {
  EXPECT_EQ(std::get<std::int64_t>(parse_setting("ncirc=20").second), 20);
  EXPECT_EQ(std::get<double>(parse_setting("ncirc=2e1").second), 20.0);  // an integral real for an integer field
  EXPECT_EQ(std::get<std::int64_t>(parse_setting("drad=1").second), 1);  // converted exactly when composed
  EXPECT_EQ(std::get<double>(parse_setting("omtot=1.989D30").second), 1.989e30);
  EXPECT_EQ(std::get<double>(parse_setting("tilt=+0.1").second), 0.1);
  EXPECT_EQ(std::get<std::string>(parse_setting("fstate= a=b ").second), " a=b ");
  EXPECT_THROW(parse_setting("drad"), ParameterWriteError);
  EXPECT_THROW(parse_setting("drad=nan"), ParameterWriteError);
  EXPECT_THROW(parse_setting("drad=inf"), ParameterWriteError);
  EXPECT_THROW(parse_setting("drad=1e999"), ParameterWriteError);
  EXPECT_THROW(parse_setting("itag=99999999999999999999"), ParameterWriteError);
  EXPECT_THROW(parse_setting("drad="), ParameterWriteError);
  // The integer 1 for a real field is 1.0, never 1e-05.
  const RunParameters p = read_back(compose_parameter_file({parse_setting("drad=1")}, std::nullopt, false).text);
  EXPECT_EQ(p.drad, 1.0);
}

TEST(ParameterWriter, WithoutTemplateTheExampleAndWithOneItsOtherLinesKept) {
  ScratchDir dir;
  std::ifstream in(EXAMPLE_PARAMETERS, std::ios::binary);
  const std::string example((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(compose_parameter_file({}, std::nullopt, false).text, example);

  // A template with CR LF line ends, odd labels, extra lines and no line feed at the end.
  std::string templ;
  for (int n = 1; n <= 17; ++n) templ += "etikett " + std::to_string(n) + std::string(50, ' ') + " 1\r\n";
  templ += "extra\r\nlast";
  dir.write("t.dat", templ);
  const std::string text =
      compose_parameter_file({{"nbc", std::int64_t{5}}, {"fstate", std::string("x.dat")}}, dir / "t.dat", false)
          .text;
  std::string expected = templ;
  const auto replace_line = [&](int line, const std::string& record) {
    std::size_t at = 0;
    for (int n = 1; n < line; ++n) at = expected.find('\n', at) + 1;
    expected.replace(at, expected.find('\r', at) - at, record);
  };
  replace_line(2, "Bodies on each circle (1..1000)                            5");
  replace_line(16, "Initial-state file name                                    x.dat");
  EXPECT_EQ(text, expected);

  dir.write("short.dat", "a\nb\n");
  EXPECT_THROW(compose_parameter_file({}, dir / "short.dat", false), ParameterWriteError);
  EXPECT_THROW(compose_parameter_file({}, dir / "missing.dat", false), ParameterWriteError);
}

TEST(ParameterWriter, FileIsCompleteOrUntouched) {
  ScratchDir dir;
  const ComposedFile composed = compose_parameter_file({{"ncirc", std::int64_t{3}}}, std::nullopt, false);
  dir.write("p.dat", "before");
  write_parameter_file(dir / "p.dat", composed);
  EXPECT_EQ(dir.read("p.dat"), composed.text);
  EXPECT_EQ(dir.files().size(), 1u);
  EXPECT_THROW(write_parameter_file(dir / "no/such/p.dat", composed), ParameterWriteError);
  // A folder where the file should go cannot be replaced by a file.
  std::filesystem::create_directory(dir / "d");
  EXPECT_THROW(write_parameter_file(dir / "d", composed), ParameterWriteError);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "d"));
  EXPECT_EQ(dir.files().size(), 2u);  // p.dat and d, no temporary left
}

// The file gets the mode any new file gets under the umask, whatever the umask.
TEST(ParameterWriter, FileModeFollowsTheUmask) {
  ScratchDir dir;
  const ComposedFile composed = compose_parameter_file({}, std::nullopt, false);
  const mode_t saved = ::umask(0);
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}}) {
    ::umask(mask);
    write_parameter_file(dir / "p.dat", composed);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "p.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
  ::umask(saved);
}

// Random values of one field: extremes, random bit patterns (subnormals
// included), short decimals, and integers of every size.
class ValueSource {
 public:
  explicit ValueSource(std::uint64_t seed) : rng_(seed) {}

  RequestedValue any(const ParameterField& f) {
    switch (f.kind) {
      case FieldKind::integer: return integer(f);
      case FieldKind::real: return real();
      case FieldKind::name: return name();
    }
    return std::int64_t{0};
  }

  // Values that are not traps: counts in range, positive masses, times and
  // densities, a share in [0, 1], a radius step that keeps the last radius
  // finite, switches 0, distinct non-blank names.
  RequestedValue sensible(const ParameterField& f) {
    const std::string_view n = f.name;
    if (n == "ncirc" || n == "nbc") return std::int64_t{pick(1, 1000)};
    if (n == "iradf" || n == "iphf") return std::int64_t{0};
    if (n == "maxit") return std::int64_t{pick(1, 100000)};
    if (n == "fcen") return std::ldexp(static_cast<double>(pick(0, 1 << 20)), -20);
    if (n == "omtot") return decimal(20, 40);
    if (n == "period") return decimal(-3, 3);
    if (n == "drad") {
      // At 0.5 and below circle 2 lies on or inside circle 1, a trap.
      double v = decimal(-3, 3);
      while (v <= 0.5) v = decimal(-3, 3);
      return v;
    }
    if (n == "dens" || n == "eps") return decimal(-20, 5);
    if (n == "fradii") return std::string("radii") + std::to_string(pick(0, 999)) + ".dat";
    if (n == "fstate") return std::string("state") + std::to_string(pick(0, 999)) + ".dat";
    return any(f);
  }

 private:
  std::int64_t pick(std::int64_t lo, std::int64_t hi) { return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_); }

  RequestedValue integer(const ParameterField& f) {
    switch (pick(0, 3)) {
      case 0: return std::int64_t{pick(0, 1) ? INT32_MIN : INT32_MAX};
      case 1: return pick(-20, 20);
      case 2: return f.width < wide_integer_width ? pick(-12000, 120000) : pick(INT32_MIN, INT32_MAX);
      default: return pick(-99999, 999999);
    }
  }

  // A short decimal: up to 8 digits times a power of ten within [lo, hi].
  double decimal(int lo, int hi) {
    // One draw per statement: the order is then the same with every compiler.
    const std::int64_t digits = pick(1, 99999999);
    const std::int64_t exponent = pick(lo, hi) - 8;
    const std::string text = std::to_string(digits) + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
  }

  RequestedValue real() {
    static const double extremes[] = {0.0, -0.0, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 5e-324, -5e-324,
                                      DBL_MIN - 5e-324, 1.0, -1.0, 1e-5, 0.1, 1e22, 1e23, 9007199254740993.0};
    switch (pick(0, 5)) {
      case 0: return extremes[pick(0, std::size(extremes) - 1)];
      case 1: {
        double v = 0.0;
        do v = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(rng_)); while (!std::isfinite(v));
        return v;
      }
      case 2: return std::bit_cast<double>(static_cast<std::uint64_t>(pick(1, (std::int64_t{1} << 52) - 1)));  // subnormal
      case 3: {
        const double sign = pick(0, 1) ? -1.0 : 1.0;
        return sign * decimal(-320, 308);
      }
      case 4: return pick(-(std::int64_t{1} << 40), std::int64_t{1} << 40);  // an integer for a real field
      default: return static_cast<double>(pick(-99999, 99999)) / 100.0;
    }
  }

  RequestedValue name() {
    static const std::string chars = "abcXYZ019._-,/ \t";
    std::string s(static_cast<std::size_t>(pick(0, 12)), ' ');
    for (char& c : s) c = chars[static_cast<std::size_t>(pick(0, static_cast<std::int64_t>(chars.size()) - 1))];
    return s;
  }

  std::mt19937_64 rng_;
};

// The value a request should read back as, given the text was written.
void expect_read_back(const ParameterField& f, const RequestedValue& asked, const RunParameters& p, bool may_round) {
  switch (f.kind) {
    case FieldKind::integer: {
      const std::int64_t want = std::get<std::int64_t>(asked);
      const std::int32_t got = p.*f.integer_member;
      const std::int64_t expected = may_round ? (want > 0 ? 99999 : -9999) : want;
      EXPECT_EQ(got, expected) << f.name << " " << want;
      return;
    }
    case FieldKind::real: {
      const double want =
          std::holds_alternative<double>(asked) ? std::get<double>(asked) : static_cast<double>(std::get<std::int64_t>(asked));
      const double got = p.*f.real_member;
      if (!may_round) {
        EXPECT_EQ(bits(got), bits(want)) << f.name << " " << want << " read as " << got;
        return;
      }
      const auto [nearest, text] = nearest_fitting_real(want, f.width);
      EXPECT_EQ(bits(got), bits(nearest)) << f.name;
      // At least 4 significant digits fit any normal value: "-1.234D-300" is the worst case.
      if (std::fabs(want) >= DBL_MIN) {
        EXPECT_LE(std::fabs(got - want), std::fabs(want) * 5e-4) << want;
      }
      return;
    }
    case FieldKind::name: {
      std::string want = std::get<std::string>(asked);
      want.resize(name_width, ' ');
      const NameField& got = p.*f.name_member;
      EXPECT_EQ(std::string(got.data(), got.size()), want) << f.name;
      return;
    }
  }
}

// Many thousands of values of every field, composed and read back by the
// program's reader bit for bit; refused without --round exactly when no text
// of the field's width holds them, and then written as the nearest that fits.
TEST(ParameterWriterSweep, EveryFieldReadsBackBitForBit) {
  ValueSource source(20261213);
  constexpr int files = 1500;  // 1500 files of 17 values: 25500 values
  std::size_t values = 0, refused = 0, refused_real = 0, refused_narrow = 0;
  for (int n = 0; n < files; ++n) {
    Settings settings;
    std::vector<bool> rounds;
    for (const ParameterField& f : parameter_table) {
      const RequestedValue v = source.any(f);
      Settings one = {{std::string(f.name), v}};
      bool was_refused = false;
      try {
        compose_parameter_file(one, std::nullopt, false);
      } catch (const ParameterWriteError& e) {
        was_refused = true;
        EXPECT_NE(std::string(e.what()).find("the nearest value that fits is"), std::string::npos) << e.what();
      }
      ++values;
      if (was_refused) {
        ++refused;
        (f.kind == FieldKind::real ? refused_real : refused_narrow) += 1;
      }
      settings.emplace_back(std::string(f.name), v);
      rounds.push_back(was_refused);
    }
    const ComposedFile composed = compose_parameter_file(settings, std::nullopt, true);
    EXPECT_EQ(composed.rounded.size(), static_cast<std::size_t>(std::count(rounds.begin(), rounds.end(), true)));
    const RunParameters p = read_back(composed.text);
    for (const ParameterField& f : parameter_table) {
      expect_read_back(f, settings[static_cast<std::size_t>(f.line - 1)].second, p, rounds[static_cast<std::size_t>(f.line - 1)]);
    }
    // No text trap in anything written: show finds no error, and no warning on the columns.
    const ParameterReport report = show_parameter_text(composed.text, ".");
    for (const Finding& f : report.findings) {
      ASSERT_NE(f.severity, Severity::error) << f.message;
      const bool column_trap = f.message.find("implied decimals") != std::string::npos ||
                               f.message.find("has a blank inside") != std::string::npos ||
                               f.message.find("a comma ends") != std::string::npos ||
                               f.message.find("is ignored") != std::string::npos ||
                               f.message.find("column 59") != std::string::npos;
      EXPECT_FALSE(column_trap) << f.message << "\n" << composed.text;
    }
  }
  std::cout << "sweep: " << values << " values, " << refused << " refused without --round (" << refused_real
            << " reals, " << refused_narrow << " narrow integers), all read back bit for bit\n";
  EXPECT_GT(refused_real, 0u);
  EXPECT_GT(refused_narrow, 0u);
  EXPECT_LT(refused, values);
}

// Files of values that are no trap: show gives no warning on the file (what
// the solve finds of the set-up aside), and the program's own
// read_parameters, run in the file's folder, reads every value.
TEST(ParameterWriterSweep, SensibleFilesShowNoWarningAndReadParametersAgrees) {
  ValueSource source(7);
  constexpr int files = 400;
  std::size_t rounded = 0;
  for (int n = 0; n < files; ++n) {
    Settings settings;
    for (const ParameterField& f : parameter_table) settings.emplace_back(std::string(f.name), source.sensible(f));
    const ComposedFile composed = compose_parameter_file(settings, std::nullopt, true);
    rounded += composed.rounded.size();
    ScratchDir dir;
    write_parameter_file(dir / "Tembrix2.dat", composed);
    const ParameterReport report = show_parameters(dir / "Tembrix2.dat", SolveNotes::never);
    for (const Finding& f : report.findings) EXPECT_EQ(f.severity, Severity::note) << f.message << "\n" << composed.text;
    EXPECT_EQ(report.exit_status(), 0);
    if (n % 20 != 0) continue;
    // The reader itself, on the file as written, in a child (it opens units).
    const RunParameters expected = read_back(composed.text);
    const auto r = tembrix::test::run_captured(dir.path(), [&] {
      RunState state;
      set_fixed_names(state);
      if (!read_parameters(state)) return 3;
      return same_values(state.params, expected) ? 0 : 4;
    });
    EXPECT_EQ(r.status, 0) << composed.text;
  }
  std::cout << "sensible files: " << files << ", values rounded to fit: " << rounded << "\n";
}

}  // namespace
