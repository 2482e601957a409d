#include "textio/input_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tembrix {

std::string InputFailure::message() const { return io_error_line(operation, name, condition); }

InputFile::InputFile(const std::filesystem::path& path, std::string name, OpenMode mode) : name_(std::move(name)) {
  // Without waiting for a writer of a FIFO; reads block again once it is open.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    const int error = errno;
    IoCondition condition = IoCondition::open_failed;
    if (error == ENOENT) {
      if (mode == OpenMode::must_exist) {
        condition = IoCondition::file_not_found;
      } else {
        // The run creates the file empty and reads its end, where its folder takes a new file.
        const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
        if (::access(folder.c_str(), W_OK | X_OK) == 0) return;
      }
    } else if (error == EACCES && mode == OpenMode::create_or_open && ::access(path.c_str(), W_OK) == 0) {
      // The run opens a file it may write but not read, and its first read fails.
      failing_ = true;
      return;
    }
    open_failure_ = InputFailure{IoOperation::open, condition, name_, 0, error};
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory is no text file
    ::close(fd_);
    fd_ = -1;
    open_failure_ = InputFailure{IoOperation::open, IoCondition::open_failed, name_, 0, EISDIR};
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::next() {
  if (failing_) return read_failure;
  if (fd_ < 0) return end_of_input;
  const int c = buffer_.next(fd_);
  if (c == '\n') {
    ++line_feeds_;
  } else if (c >= 0) {
    content_line_ = line_feeds_ + 1;
  }
  partial_ = c >= 0 ? c != '\n' : partial_;
  return c;
}

InputFailure InputFile::failure(IoCondition condition) const {
  // The end of the file fails on the line after the last; any other failure
  // on the line of the last character read (the line feed after a value in
  // fault is read before the value is converted).
  const int line = condition == IoCondition::end_of_file ? line_feeds_ + (partial_ ? 2 : 1) : std::max(content_line_, 1);
  return InputFailure{IoOperation::read, condition, name_, line, 0};
}

}  // namespace tembrix
