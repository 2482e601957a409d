/*
 * Builds a solve's input from parameter text or a parameter file. Both paths go through
 * input_from, which reads the records with the run's reader and keeps the failing record's line. A
 * file that does not open gets its open message instead, with no parameters read.
 */
#include "solve/solve_input.h"

#include "parameters/parameter_file.h"
#include "textio/input_file.h"

namespace tembrix::solve {

namespace {

// The parameters read from source as the run reads them, the read-error
// record (on one line) when a record does not read.
SolveInput input_from(ByteSource& source, const std::string& name, const std::filesystem::path& folder) {
  SolveInput input;
  // A bare file name has an empty parent path, so an empty folder becomes the current folder.
  input.folder = folder.empty() ? std::filesystem::path(".") : folder;
  // A nonzero line is the record the read failed on. params keeps whatever was read before it.
  if (const int line = read_parameter_records(source, input.params); line != 0) {
    input.read_error = ReadFailure{name, line, read_error_message(input.params)};
  }
  return input;
}

}  // namespace

SolveInput input_from_text(std::string_view parameter_text, const std::filesystem::path& folder,
                           const std::string& file_name) {
  TextSource source(parameter_text);
  return input_from(source, file_name, folder);
}

SolveInput read_solve_input(const std::filesystem::path& parameter_file) {
  const std::string name = parameter_file.filename().string();
  InputFile file(parameter_file, name, OpenMode::must_exist);
  if (const auto& failure = file.open_failure()) {
    SolveInput input;
    // The same current-folder default as input_from applies when the file does not open.
    input.folder = parameter_file.has_parent_path() ? parameter_file.parent_path() : ".";
    input.read_error = ReadFailure{failure->name, failure->line, failure->message()};
    return input;
  }
  return input_from(file, name, parameter_file.parent_path());
}

}  // namespace tembrix::solve
