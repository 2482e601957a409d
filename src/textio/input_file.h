// A text file read outside the unit table, as a unit of the run reads it: the
// same opening rules for an input, the same buffer, every failure a condition
// with the run's message instead of the end of the process. Nothing is
// created or written, no global state is touched: files may be read in many
// threads at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "textio/byte_source.h"
#include "textio/io_condition.h"
#include "textio/units.h"

namespace tembrix {

// Where a read stopped: the operation and condition of the run's message,
// the file's name as the run names it, and the line the failure met (the
// line after the last at the end of the file; 0 for a file that did not open).
struct InputFailure {
  IoOperation operation = IoOperation::read;
  IoCondition condition = IoCondition::read_failed;
  std::string name;
  int line = 0;
  int system_error = 0;  // the errno of a refused opening, 0 otherwise
  // The run's diagnostic on one line (io_error_line).
  std::string message() const;
};

class InputFile final : public ByteSource {
 public:
  // Opens path, which the run calls name, as the run's unit layer opens an
  // input with mode: must_exist refuses a missing file (file_not_found);
  // create_or_open reads a missing file as the empty file the run would
  // create (or refuses it as open_failed when its folder takes no new file).
  // A directory, or a file the system refuses, is open_failed.
  InputFile(const std::filesystem::path& path, std::string name, OpenMode mode);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The failure of the opening, when it failed (every read then ends the file).
  const std::optional<InputFailure>& open_failure() const { return open_failure_; }

  int next() override;

  // The failure condition of a read of this file at the current line.
  InputFailure failure(IoCondition condition) const;

 private:
  std::string name_;
  int fd_ = -1;
  bool failing_ = false;  // readable neither way: every read fails, as the run's does
  FdBuffer buffer_;
  int line_feeds_ = 0;    // line feeds read
  int content_line_ = 0;  // the line of the last other character read
  bool partial_ = false;  // the last character read was no line feed
  std::optional<InputFailure> open_failure_;
};

}  // namespace tembrix
