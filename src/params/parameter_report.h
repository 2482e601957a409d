// What tembrix2-params show finds in a parameter file: every field as the
// program reads it, and the findings (errors, warnings, notes) on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace tembrix::params {

enum class Severity { error, warning, note };

// One finding on one line of the file (line 0: the file as a whole).
struct Finding {
  int line;              // record number 1..17, or 0
  std::string name;      // the field's name, or "" for the file as a whole
  Severity severity;
  std::string message;   // one or more sentences saying what the run will do
};

// A value as the program reads it: a 32-bit integer, a double, or the 12
// characters of a name field.
using ParameterValue = std::variant<std::int32_t, double, std::string>;

// One field of the file.
struct FieldReading {
  int line;                              // record number, 1..17
  std::string name;                      // the field's name
  std::string raw;                       // the value columns as they stand (a short record filled with blanks)
  std::optional<ParameterValue> value;   // empty when the program does not read the record (missing, invalid, after an error)
  std::string unit;                      // of the value; "1" dimensionless, "" none
  std::string meaning;                   // one line
};

// Everything show reports on one file.
struct ParameterReport {
  std::vector<FieldReading> fields;  // the 17 fields in record order
  std::vector<Finding> findings;     // errors first, then warnings, then notes; each group in line order
  // The bytes reported on: of a file, its first 17 records as read, each
  // ended by a line feed and cut at 4096 characters (the run reads 71), so
  // that the run reads this text as it reads the file.
  std::string text;
  // 2 when there is an error (the run would end with a read error), 1 when
  // there are warnings only, else 0.
  int exit_status() const;
};

// The file cannot be opened or read; the message names the file and what failed.
class ParameterFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads file with the program's own reader and reports every field and every
// trap on it. Files the run would read (the radii file, QxStrfi0.dat) are
// looked up in file's folder, the run's working directory. Throws
// ParameterFileError when file cannot be opened or read.
// Whether the notes tell what the solve of the run's phases finds: when that
// takes no more than about a second (quick), however long (always), or not.
enum class SolveNotes { quick, always, never };

// The notes of solve as asked, after those of the file.
ParameterReport show_parameters(const std::filesystem::path& file, SolveNotes solve = SolveNotes::quick);

// The same for the bytes of a parameter file; run_directory is where the
// files the run would read are looked for.
ParameterReport show_parameter_text(const std::string& bytes, const std::filesystem::path& run_directory,
                                    SolveNotes solve = SolveNotes::quick);

}  // namespace tembrix::params
