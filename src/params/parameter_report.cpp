/*
 * Reads a parameter file the way the run does and builds a ParameterReport: one reading per table
 * field plus findings sorted by severity and record. show_parameters reads at most the table's 17
 * records and hands them to show_parameter_text, which runs a Reporter. The Reporter converts
 * fields with read_parameter_field until the first failure and checks the fixed-column traps of
 * every present record. Only when no field failed does it check the values, ask the solve for the
 * set-up figures and, unless told never, run the full solve. exit_status then maps the worst
 * finding to 0, 1 or 2.
 */
#include "params/parameter_report.h"

#include <algorithm>
#include <system_error>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "parameters/parameter_fields.h"
#include "parameters/parameter_file.h"
#include "parameters/parameter_table.h"
#include "params/parameter_writer.h"
#include "params/report_format.h"
#include "solve/setup_warnings.h"
#include "solve/solve.h"
#include "solve/solve_input.h"
#include "textio/byte_source.h"
#include "textio/free_format_numbers.h"
#include "textio/input_file.h"

namespace tembrix::params {

namespace {

// Metres in one astronomical unit (the IAU's exact definition of 2012).
constexpr double metres_per_au = 149597870700.0;
// Only used to find the column for the message. The conversion itself reports this case as
// FieldStatus::end_of_file.
constexpr char end_of_file_code = 26;  // a code 26 inside a numeric field ends the file
// Characters of a record that show reads and quotes: far more than the run's
// columns, so the text past them is shown, and bounded, so a huge file is not.
constexpr std::size_t quoted_record = 4096;

// Fixed names of the run's own files, as the program's fixed names hold them.
constexpr std::string_view parameter_file_name = "Tembrix2.dat";
// The run's fixed file names. check_overwrites compares fradii and fstate with them as exact,
// case-sensitive text.
constexpr std::string_view report_file_name = "ErTembri.dat";
constexpr std::string_view ring_table_name = "QxNcRMEr.dat";
constexpr std::string_view phase_in_name = "QxStrfi0.dat";
constexpr std::string_view phase_out_name = "QxStrfi1.dat";

std::string backquoted(std::string_view s) { return "`" + std::string(s) + "`"; }

// The records of the file as the program reads them: each ends at a line feed
// (not kept); a last line without one is a record too.
std::vector<std::string> records_of(const std::string& bytes) {
  // A final line feed adds no empty record. For example, "a\nb" and "a\nb\n" both give {"a", "b"},
  // while "\n" gives one empty record.
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) lf = bytes.size();
    records.push_back(bytes.substr(at, lf - at));
    at = lf + 1;
  }
  return records;
}

// The record up to its carriage return, which ends it for the reader.
std::string_view visible_record(std::string_view record) { return record.substr(0, record.find('\r')); }

// A file name as the run opens it: cut at the first code 0, blanks trimmed.
std::string opened_name(std::string_view field) {
  // Everything from the first code 0 on is dropped before the blanks are trimmed; only blanks are
  // trimmed, not tabs. "  rings.dat  " gives "rings.dat", and an all-blank field gives "", which
  // callers take as a blank name.
  field = field.substr(0, field.find('\0'));
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(field.substr(first, field.find_last_not_of(' ') - first + 1));
}

std::string number_text(double v) { return shortest_text(v); }

// The console shows each line of a record without its first character (the
// record's leading blank); this gives the record as the console shows it,
// lines ended by line feeds.
std::string as_console_shows(const std::string& laid_out) {
  // Lines of the laid-out record end in CR LF. Each line loses its first character and ends in a
  // lone line feed, so " Error\r\n" becomes "Error\n". An empty line stays empty, and text without
  // CR LF is taken as one line.
  std::string shown;
  std::size_t at = 0;
  while (at < laid_out.size()) {
    std::size_t end = laid_out.find("\r\n", at);
    if (end == std::string::npos) end = laid_out.size();
    if (end > at) shown.append(laid_out, at + 1, end - at - 1);
    shown += '\n';
    at = end + 2;
  }
  return shown;
}

// Holds one file's bytes and records, the folder the run would work in, and the RunParameters
// filled field by field. Findings accumulate in report_, so one Reporter serves one call of run.
class Reporter {
 public:
  Reporter(const std::string& bytes, std::filesystem::path run_directory, SolveNotes solve)
      : bytes_(bytes), records_(records_of(bytes)), directory_(std::move(run_directory)), solve_(solve) {}

  ParameterReport run() {
    read_fields();
    // The columns of every present record are checked even after a read error, so these traps
    // still show next to the error that stops the run.
    for (const ParameterField& f : parameter_table) {
      if (static_cast<std::size_t>(f.line) <= records_.size()) check_columns(f, records_[index(f)]);
    }
    // The value checks and the solves need every field. After a read error, params_ holds only the
    // fields before it.
    if (!read_error_) {
      check_values();
      note_set_up();
      if (solve_ != SolveNotes::never) explain_solution();
    }
    std::stable_sort(report_.findings.begin(), report_.findings.end(), [](const Finding& a, const Finding& b) {
      if (a.severity != b.severity) return a.severity < b.severity;
      return a.line < b.line;
    });
    return report_;
  }

 private:
  static std::size_t index(const ParameterField& f) { return static_cast<std::size_t>(f.line - 1); }

  void add(const ParameterField& f, Severity s, std::string message) {
    report_.findings.push_back({f.line, std::string(f.name), s, std::move(message)});
  }
  void add_file(Severity s, std::string message) { report_.findings.push_back({0, "", s, std::move(message)}); }

  // Every field with the program's own conversion, until the first that fails.
  void read_fields() {
    for (const ParameterField& f : parameter_table) {
      // Every table field gets a reading, so the report lists all 17 even after a read error;
      // value stays empty for the failed field and all after it.
      FieldReading reading{f.line, std::string(f.name), "", std::nullopt, std::string(f.unit), std::string(f.meaning)};
      const bool present = index(f) < records_.size();
      // The raw text is quoted even for fields past a read error, so the report shows what those
      // lines hold.
      if (present) reading.raw = field_text(records_[index(f)], f.width);
      if (!read_error_) {
        if (!present) {
          read_error(f, "the file has " + std::to_string(records_.size()) + " lines and ends before line " +
                            std::to_string(f.line));
        } else {
          // read_parameter_field stores into params_ itself; value_of reads back what it stored.
          const FieldStatus status = read_parameter_field(f, records_[index(f)], params_);
          if (status == FieldStatus::ok) {
            reading.value = value_of(f);
          } else if (status == FieldStatus::end_of_file) {
            // field_column plus the index in raw gives the column: with the value starting in
            // column 60, a code 26 at raw index 3 is column 63.
            const std::size_t column = field_column + reading.raw.find(end_of_file_code);
            read_error(f, "column " + std::to_string(column) + " holds the character of code 26, which ends the file");
          } else {
            // Quotes raw without trailing blanks. For an all-blank raw, last is npos and last + 1
            // wraps to 0, quoting an empty text.
            const std::size_t last = reading.raw.find_last_not_of(' ');
            read_error(f, "columns " + columns(f) + " hold " + backquoted(reading.raw.substr(0, last + 1)) + ", which is not " +
                              (f.kind == FieldKind::integer ? "an integer" : "a real number"));
          }
        }
      }
      report_.fields.push_back(std::move(reading));
    }
  }

  ParameterValue value_of(const ParameterField& f) const {
    switch (f.kind) {
      case FieldKind::integer: return params_.*f.integer_member;
      case FieldKind::real: return params_.*f.real_member;
      case FieldKind::name: break;
    }
    const NameField& n = params_.*f.name_member;
    return std::string(n.data(), n.size());
  }

  static std::string columns(const ParameterField& f) {
    return std::to_string(field_column) + "-" + std::to_string(field_column + f.width - 1);
  }

  void read_error(const ParameterField& f, const std::string& what) {
    // Setting this stops conversion of the later fields in read_fields. read_error_record lays out
    // the record the run prints from the values read so far.
    read_error_ = true;
    add(f, Severity::error,
        what + "; the run stops with a read error, exit status 1, and prints on the console (and into " +
            std::string(report_file_name) + "):\n" + as_console_shows(read_error_record(params_)));
  }

  // The traps of the fixed columns, seen in the record's characters.
  void check_columns(const ParameterField& f, std::string_view whole) {
    // A carriage return ends the record for the reader, so a CR LF file is checked on the text
    // before it.
    const std::string_view record = visible_record(whole);
    const std::string raw = field_text(record, f.width);
    const std::size_t last_column = field_column + f.width - 1;
    // Text past the last value column is reported only when it holds more than blanks and tabs.
    // For a 12-wide field ending in column 71, a trailing comment after column 71 is quoted back.
    if (record.size() > last_column) {
      const std::string_view past = record.substr(last_column);
      const std::size_t shown = past.find_last_not_of(" \t");
      if (shown != std::string_view::npos) {
        add(f, Severity::warning,
            "the text " + backquoted(past.substr(0, shown + 1)) + " after column " + std::to_string(last_column) +
                " is ignored: the value columns are " + columns(f) + " and hold " + backquoted(raw));
      }
    }
    // Column 59 is index field_column - 2. It is flagged only when the character before it is
    // blank, so a label whose last word merely runs into column 59 passes. For a name field any
    // non-blank counts; for a number only a digit, sign or point counts.
    if (record.size() >= field_column - 1) {
      const char c = record[field_column - 2];
      const bool before_is_blank = field_column - 2 == 0 || record[field_column - 3] == ' ';
      const bool looks_like_value = f.kind == FieldKind::name ? c != ' ' && c != '\t'
                                                               : (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
      if (before_is_blank && looks_like_value) {
        add(f, Severity::warning,
            "column 59 holds " + backquoted(std::string(1, c)) +
                ", which looks like the start of the value; the value starts in column 60, so the program "
                "reads only " + backquoted(raw));
      }
    }
    // Names are taken as they stand, so the number traps below do not apply to them.
    if (f.kind == FieldKind::name) return;
    // Only the text before a comma counts, since the comma ends the value. `1 000` gets the
    // inner-blank warning, with the program reading 1000.
    const std::size_t comma = raw.find(',');
    const std::string before_comma = raw.substr(0, comma);
    const std::size_t first = before_comma.find_first_not_of(" \t");
    if (first != std::string::npos) {
      const std::string_view core(before_comma.data() + first, before_comma.find_last_not_of(" \t") - first + 1);
      if (core.find_first_of(" \t") != std::string_view::npos) {
        add(f, Severity::warning,
            "the number " + backquoted(core) + " has a blank inside; the program drops every blank and reads " +
                read_text(f, raw));
      }
    }
    if (comma != std::string::npos) {
      add(f, Severity::warning,
          "a comma ends the value: " + backquoted(raw.substr(comma)) + " is ignored and the program reads " +
              read_text(f, raw));
    }
    // Integers have no implied decimals, so only reals are checked for a missing point.
    if (f.kind == FieldKind::real) check_implied_decimals(f, raw);
  }

  // What the program reads from raw, as a short phrase.
  static std::string read_text(const ParameterField& f, const std::string& raw) {
    RunParameters p;
    // raw is padded with field_column - 1 blanks so it sits at the value columns again, as in a
    // whole record. The scratch p leaves params_ untouched.
    if (read_parameter_field(f, std::string(field_column - 1, ' ') + raw, p) != FieldStatus::ok) {
      return "nothing (the field is not a number)";
    }
    if (f.kind == FieldKind::integer) return std::to_string(p.*f.integer_member);
    return number_text(p.*f.real_member);
  }

  // A real without a point has 5 implied decimals: show both readings.
  void check_implied_decimals(const ParameterField& f, const std::string& raw) {
    // Rebuilds the text as the converter sees it: blanks and tabs dropped, cut at a comma, then
    // cut at a code 0.
    std::string text;
    for (char c : raw) {
      if (c == ',') break;
      if (c != ' ' && c != '\t') text += c;
    }
    text.resize(std::min(text.find('\0'), text.size()));
    // A text with a point, or with no digit at all, has only one reading.
    if (text.find('.') != std::string::npos || text.find_first_of("0123456789") == std::string::npos) return;
    const auto as_read = real_from_field_text(text, real_implied_decimals);
    const auto as_meant = real_from_field_text(text, 0);
    // Both readings agree for `0`, so it gets no warning; `20` reads as 0.0002 but is meant as 20.
    if (!as_read || !as_meant || *as_read == *as_meant) return;
    // exact_real_text looks for a text within the field's width that reads back as the meant
    // value. Without one, the warning only asks for a point.
    const auto suggestion = exact_real_text(*as_meant, f.width);
    add(f, Severity::warning,
        backquoted(text) + " reads as " + number_text(*as_read) +
            ": a real written without a decimal point has " + std::to_string(real_implied_decimals) +
            " implied decimals; " +
            (suggestion ? "write " + backquoted(*suggestion) + " for " + number_text(*as_meant)
                        : "write it with a point for " + number_text(*as_meant)));
  }

  const ParameterField& field(std::string_view name) const { return *find_parameter(name); }

  // The name as the run would open it, so a blank field gives "" here.
  std::string name_value(std::string_view name) const {
    const NameField& n = params_.*field(name).name_member;
    return opened_name(std::string_view(n.data(), n.size()));
  }

  // A missing input file: the run creates it empty. What a file that exists
  // does to the run the solve tells (note_set_up).
  void check_input_file(const ParameterField& f, const std::string& name, const std::string& what) {
    // With the error_code overload, a failed check does not throw; exists then returns false, and
    // the file is reported as missing.
    std::error_code ec;
    if (!std::filesystem::exists(directory_ / name, ec)) {
      add(f, Severity::warning,
          "the " + what + " " + backquoted(name) + " does not exist in " + directory_.string() +
              ": the run creates it empty and ends with a read error (exit status 1) at its first record");
    }
  }

  void check_values() {
    const RunParameters& p = params_;
    for (const ParameterField& f : parameter_table) {
      if (!f.limited) continue;
      const std::int32_t v = p.*f.integer_member;
      // Only the limited fields, ncirc and nbc, get here, and their min_value is 1. So ncirc = 0
      // or ncirc = 1001 draws the warning.
      if (v < f.min_value || v > f.max_value) {
        add(f, Severity::warning,
            std::string(f.name) + " = " + std::to_string(v) + " is outside " + std::to_string(f.min_value) + ".." +
                std::to_string(f.max_value) + ": the program refuses it (exit status 1) before any file is written");
      }
    }
    if (p.iradf != 0 && p.iradf != 1) {
      add(field("iradf"), Severity::warning,
          "iradf = " + std::to_string(p.iradf) + " is neither 0 nor 1: every value other than 1 means the radii are "
          "computed, as for 0");
    }
    if (p.iphf != 0 && p.iphf != 1) {
      add(field("iphf"), Severity::warning,
          "iphf = " + std::to_string(p.iphf) + " is neither 0 nor 1: every value other than 1 means the phase "
          "offsets are not read but written to " + std::string(phase_out_name) + ", as for 0");
    }
    const std::string fradii = name_value("fradii");
    const std::string fstate = name_value("fstate");
    // fradii is read only when iradf is exactly 1, so the name is checked only then.
    if (p.iradf == 1) {
      if (fradii.empty()) {
        add(field("fradii"), Severity::warning,
            "the radii file name is blank: the run takes the next command-line argument as the name, or asks for "
            "it on the console");
      } else {
        check_input_file(field("fradii"), fradii, "radii file");
      }
    }
    // The phase file's name is fixed, so this finding is attached to the switch iphf.
    if (p.iphf == 1) check_input_file(field("iphf"), std::string(phase_in_name), "phase file");
    if (fstate.empty()) {
      add(field("fstate"), Severity::warning,
          "the initial-state file name is blank: the run takes the next unused command-line argument as the "
          "name, or asks for it on the console");
    }
    check_overwrites(fradii, fstate);
  }

  // A name the run writes that is also one it reads (or another it writes).
  void check_overwrites(const std::string& fradii, const std::string& fstate) {
    const RunParameters& p = params_;
    // The parameter file is always an input, and the report and ring table are always outputs.
    // With iphf = 1 the fixed phase file is read; otherwise the phase output file is written.
    std::vector<std::pair<std::string, std::string>> inputs = {{std::string(parameter_file_name), "the parameter file"}};
    if (p.iradf == 1 && !fradii.empty()) inputs.emplace_back(fradii, "the radii file (fradii)");
    if (p.iphf == 1) inputs.emplace_back(std::string(phase_in_name), "the phase file");
    std::vector<std::pair<std::string, std::string>> outputs = {
        {std::string(report_file_name), "the set-up report"}, {std::string(ring_table_name), "the ring table"}};
    if (p.iphf != 1) outputs.emplace_back(std::string(phase_out_name), "the phase output file");
    // Digits without a leading zero followed by a final `i`: `12i` matches, while `0i`, `i` and
    // `1a2i` do not.
    const auto is_history = [](const std::string& n) {
      return n.size() >= 2 && n.back() == 'i' && n[0] != '0' &&
             n.find_first_not_of("0123456789") == n.size() - 1;
    };
    if (!fstate.empty()) {
      for (const auto& [name, what] : inputs) {
        if (name == fstate) {
          add(field("fstate"), Severity::warning,
              "the initial-state file " + backquoted(fstate) + " is also " + what +
                  ", which the run reads: the run writes over it");
        }
      }
      for (const auto& [name, what] : outputs) {
        if (name == fstate) {
          add(field("fstate"), Severity::warning,
              "the initial-state file " + backquoted(fstate) + " is also " + what + ", which the run writes too");
        }
      }
      if (is_history(fstate)) {
        add(field("fstate"), Severity::warning,
            "the initial-state file " + backquoted(fstate) + " has the name of a convergence-history file");
      }
    }
    if (p.iradf == 1 && !fradii.empty()) {
      for (const auto& [name, what] : outputs) {
        if (name == fradii) {
          add(field("fradii"), Severity::warning,
              "the radii file " + backquoted(fradii) + " is also " + what + ", which the run writes: it is "
              "written over" + (name == phase_out_name ? " before the radii are read" : ""));
        }
      }
      if (is_history(fradii)) {
        add(field("fradii"), Severity::warning,
            "the radii file " + backquoted(fradii) + " has the name of a convergence-history file, which the run "
            "writes over");
      }
    }
  }

  // The set-up values the run forms first, asked of the solve up to the circle layout.
  void note_set_up() {
    const RunParameters& p = params_;
    // A non-empty refusal means ncirc or nbc is out of range, already warned about in
    // check_values. The set-up warnings are then asked for with a default Solution, since no
    // layout can be solved.
    if (!count_refusal(p).empty()) {  // refused above, with the field: no layout to solve
      for (const solve::SetUpWarning& w : solve::setup_warnings(p, {})) add(field(w.field), Severity::warning, w.message);
      return;
    }
    // Stopping after the circle layout is enough for the mass split and the radii, without the
    // equilibrium.
    const solve::Solution s = solve::solve_until(solve::input_from_text(bytes_, directory_), Phase::circle_layout);
    for (const solve::SetUpWarning& w : solve::setup_warnings(p, s)) add(field(w.field), Severity::warning, w.message);
    std::error_code ec;
    // A read error of an input file is told here only if the file exists; a missing one was warned
    // about in check_input_file. The file name chooses whether the finding goes to iphf or fradii.
    if (s.outcome == solve::Outcome::read_error && !s.read_error_file.empty() &&
        std::filesystem::exists(directory_ / s.read_error_file, ec)) {
      const bool phases = s.read_error_file == phase_in_name;
      add(field(phases ? "iphf" : "fradii"), Severity::warning,
          std::string(phases ? "the phase file " : "the radii file ") + backquoted(s.read_error_file) +
              " does not read as the run reads it: the run ends (exit status 1) with " + s.detail);
    }
    if (s.outcome == solve::Outcome::fault) {
      add_file(Severity::warning,
               "the set-up (rotation scales, mass split, radius of circle 1) raises an arithmetic fault: the run "
               "ends with a diagnostic on standard error and exit status 1");
      return;
    }
    // split_done and layout_done say how far the solve got; each note below is given only when its
    // figures exist.
    if (!s.split_done) return;
    const ParameterField& omtot = field("omtot");
    // With the bundled example's values, m0 = 0.95 * 1.989e30 = 1.88955e30 kg, and cmass(1) =
    // (1.989e30 - 1.88955e30) / 60 = 1.6575e27 kg.
    add(omtot, Severity::note, "central mass m0 = fcen * omtot = " + number_text(s.m0) + " kg");
    add(omtot, Severity::note,
        "first body-mass estimate cmass(1) = (omtot - m0) / nbc = " + number_text(s.first_estimate) + " kg");
    // With radii read from the file, no computed radii are noted.
    if (p.iradf == 1 || !s.layout_done) return;
    const double rad1 = s.radius.front();
    add(field("drad"), Severity::note,
        "radius of circle 1 = " + number_text(rad1) + " m = " + number_text(rad1 / metres_per_au) + " AU");
    // With ncirc = 20 and drad = 1.0, the last circle lies at 20 times rad(1).
    if (p.ncirc >= 2) {
      const double last = s.radius.back();
      add(field("drad"), Severity::note,
          "radius of circle " + std::to_string(p.ncirc) + " (the last) = (rad(1) * " + std::to_string(p.ncirc) +
              ") * drad = " + number_text(last) + " m = " + number_text(last / metres_per_au) + " AU");
    }
  }

  // What the solve of the run's phases finds: how the run ends and why, the
  // total mass against omtot, the central share and the lightest ring.
  void explain_solution() {
    const RunParameters& p = params_;
    if (!count_refusal(p).empty()) return;  // refused above, with the field
    // The work of the solve, in terms of the interaction matrix and of the refinement's iterations.
    const double n = static_cast<double>(p.ncirc);
    // For the example, 20 * 20 * 60 + 200 * 20 * 20 = 104000 terms, far below solve_budget, so
    // quick solves it. ncirc = nbc = 1000 gives over 1e9 and is left out. A negative maxit counts
    // as 0.
    const double work = n * n * static_cast<double>(p.nbc) + static_cast<double>(std::max(p.maxit, 0)) * n * n;
    if (solve_ == SolveNotes::quick && work > solve_budget) {
      add_file(Severity::note, "the solve is left out: about " + ratio_text(work) +
                                   " terms (ncirc^2 * nbc + maxit * ncirc^2), more than show spends unless "
                                   "asked with --solve always");
      return;
    }
    const solve::Solution s = solve::solve(solve::input_from_text(bytes_, directory_));
    // Used only to decide whether the lightest body is a warning or a note.
    const bool failed = s.outcome != solve::Outcome::ok;
    switch (s.outcome) {
      case solve::Outcome::ok:
        add_file(Severity::note, "the solve: the run ends ok and writes its initial state");
        break;
      case solve::Outcome::negative_mass:
        add(field("nbc"), Severity::warning,
            "the solve: body " + std::to_string(s.negative_body) +
                (s.negative_ring == 0 ? std::string(" (the central body)")
                                      : " (circle " + std::to_string(s.negative_ring) + ")") +
                " comes out with the negative mass " + number_text(s.negative_omo) +
                " of mtot: the run reports it and writes no initial state (exit status 1); too few bodies per "
                "circle, or circles too close, make the equilibrium ask for negative ring masses");
        break;
      case solve::Outcome::negative_total_mass:
        add(field("nbc"), Severity::warning,
            "the solve: the ring masses that the equilibrium needs sum with the central body to a negative total "
            "mtot = " + number_text(s.mtot) + " kg (" + s.detail + "): the run writes the ring table and then ends "
            "with an arithmetic fault (invalid operation) taking its cube root for the code units; too few bodies "
            "per circle make the equilibrium ask for negative ring masses");
        break;
      case solve::Outcome::fault:
        add_file(Severity::warning, "the solve: " + s.detail + ": the run ends there with a diagnostic on standard "
                                    "error and exit status 1");
        break;
      case solve::Outcome::refused:
      // A refusal or read error was already reported with its field by check_values or
      // note_set_up.
      case solve::Outcome::read_error:
        return;  // told above, with the field
    }
    // The mass notes need the equilibrium's masses. They are given whenever the equilibrium was
    // reached, even when the outcome is not ok.
    if (!s.equilibrium_done) return;
    const std::string lightest = "the lightest body is on circle " + std::to_string(s.lightest_ring) + ": " +
                                 number_text(s.min_body_mass) + " kg";
    add(field("omtot"), Severity::note,
        "the solve: the bodies and the central body weigh mtot = " + number_text(s.mtot) + " kg = " +
            ratio_text(s.mtot / p.omtot) + " times omtot: omtot and fcen fix only the central mass and the "
            "radius of circle 1; rigid rotation at the period needs the ring masses the solve finds, which grow "
            "roughly with the cube of the outermost radius");
    add(field("fcen"), Severity::note,
        "the solve: the central body holds " + ratio_text(s.central_share * 100.0) + " % of mtot (fcen = " +
            ratio_text(p.fcen * 100.0) + " % of omtot)");
    // The lightest body is a warning only when the solve failed and that mass is negative.
    add(field("nbc"), failed && s.min_body_mass < 0.0 ? Severity::warning : Severity::note, "the solve: " + lightest);
  }

  // A ratio or a percentage to four significant digits, as a reader takes it in.
  static std::string ratio_text(double v) {
    char text[32];
    // %.4g keeps four significant digits: 0.987654 gives 0.9877, and 104000 gives 1.04e+05.
    std::snprintf(text, sizeof text, "%.4g", v);
    return text;
  }

  // Terms of a solve that takes about a second on one core: show stays quick.
  static constexpr double solve_budget = 1.0e8;

  std::string bytes_;
  std::vector<std::string> records_;
  std::filesystem::path directory_;
  SolveNotes solve_ = SolveNotes::quick;
  // Filled by read_fields; read by every later check and by read_error_record.
  RunParameters params_;
  bool read_error_ = false;
  ParameterReport report_;
};

}  // namespace

// The first error ends the scan with 2; otherwise any warning gives 1, and notes alone give 0.
int ParameterReport::exit_status() const {
  int status = 0;
  for (const Finding& f : findings) {
    if (f.severity == Severity::error) return 2;
    if (f.severity == Severity::warning) status = 1;
  }
  return status;
}

ParameterReport show_parameter_text(const std::string& bytes, const std::filesystem::path& run_directory,
                                    SolveNotes solve) {
  ParameterReport report = Reporter(bytes, run_directory, solve).run();
  // The report keeps the bytes it was made from: for show_parameters, the records it read, joined
  // by line feeds.
  report.text = bytes;
  return report;
}

ParameterReport show_parameters(const std::filesystem::path& file, SolveNotes solve) {
  std::error_code ec;
  // A directory is refused before opening, with its own message.
  if (std::filesystem::is_directory(file, ec)) {
    throw ParameterFileError(file.string() + ": cannot read the parameter file: it is a directory");
  }
  InputFile in(file, file.filename().string(), OpenMode::must_exist);
  if (in.open_failure()) {
    throw ParameterFileError(file.string() + ": cannot open the parameter file: " +
                             std::strerror(in.open_failure()->system_error));
  }
  // The records the run reads, each as much of it as show quotes: the run
  // never reads past the last one, so neither does show, whatever follows.
  std::string bytes;
  std::string record;
  // At most as many records as the table has fields are read; read_record_line bounds each to
  // quoted_record characters. They are joined with line feeds so that records_of splits them back
  // the same way.
  for (std::size_t k = 0; k < parameter_table.size(); ++k) {
    const LineStatus status = read_record_line(in, record, quoted_record);
    if (status == LineStatus::error) throw ParameterFileError(file.string() + ": cannot read the parameter file");
    // A shorter file just yields fewer records; read_fields reports the first missing line as a
    // read error.
    if (status == LineStatus::end_of_file) break;
    bytes += record;
    bytes += '\n';
  }
  // A bare file name runs in the current folder, so the input files are looked for in ".".
  const std::filesystem::path folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  return show_parameter_text(bytes, folder, solve);
}

}  // namespace tembrix::params
