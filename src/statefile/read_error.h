// The one failure of the state-file readers: a file that cannot be read as
// what it should be. Its message names the file, the line and what was
// expected; the file and the line are also kept apart, so that no caller has
// to take them back out of the message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tembrix::statefile {

class ReadError : public std::runtime_error {
 public:
  // The message is "FILE:LINE: WHAT", or "FILE: WHAT" when line is 0 (the
  // file could not be opened or read at all).
  ReadError(const std::string& file, std::uint64_t line, const std::string& what)
      : std::runtime_error(message(file, line, what)), file_(file), line_(line) {}

  const std::string& file() const noexcept { return file_; }  // the file as the caller named it
  std::uint64_t line() const noexcept { return line_; }        // 1-based; 0: no line

 private:
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on a chain of + here.
  static std::string message(const std::string& file, std::uint64_t line, const std::string& what) {
    std::string text = file;
    if (line != 0) {
      text += ':';
      text += std::to_string(line);
    }
    text += ": ";
    text += what;
    return text;
  }

  std::string file_;
  std::uint64_t line_;
};

}  // namespace tembrix::statefile
