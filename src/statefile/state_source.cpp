/*
 * Implements the two byte sources of a state file. MemorySource hands out views of bytes it holds,
 * and FileSource reads pieces with pread into the caller's scratch buffer. FileSource records the
 * file's size and modification time when it is constructed. A read that ends early is thrown as
 * FileChanged, and check_unchanged compares both values again through fstat, so a caller calls it
 * after reading. stream gives each source a FILE over all its bytes for the token scanner.
 */
#include "statefile/state_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tembrix::statefile {

namespace {

std::int64_t mtime_ns(const struct stat& st) {
  // Joins seconds and nanoseconds into one count so a single comparison covers both: 5 s and 250
  // ns give 5000000250.
  return std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

std::string changed(std::size_t opened, const std::string& now) {
  return "changed while it was read: it had " + std::to_string(opened) + " bytes when opened, " + now;
}

}  // namespace

std::span<const char> MemorySource::bytes(std::size_t begin, std::size_t end, std::vector<char>&) const {
  // The bytes are already in memory, so scratch is not used; begin <= end <= size() keeps subspan
  // in range.
  return bytes_.subspan(begin, end - begin);
}

FilePtr MemorySource::stream() const {
  // fmemopen in mode "r" only reads the buffer it is given; an empty buffer
  // is refused by some C libraries, so it gets a one-byte buffer of length 0.
  static char empty = 0;
  char* data = bytes_.empty() ? &empty : const_cast<char*>(bytes_.data());
  return FilePtr(fmemopen(data, bytes_.size(), "r"), std::fclose);
}

FileSource::FileSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw ReadError(name_, 0, std::string("cannot read: ") + std::strerror(errno));
  regular_ = S_ISREG(st.st_mode);
  // A pipe or device gets size 0, and check_unchanged skips it.
  size_ = regular_ ? static_cast<std::size_t>(st.st_size) : 0;
  mtime_ns_ = mtime_ns(st);
}

std::span<const char> FileSource::bytes(std::size_t begin, std::size_t end, std::vector<char>& scratch) const {
  const std::size_t want = end - begin;
  // Scratch only ever grows, so a worker's buffer is reallocated at most until it holds the
  // largest piece it has read.
  if (scratch.size() < want) scratch.resize(want);
  std::size_t got = 0;
  while (got < want) {
    // After a partial read the next pread resumes at begin + got. EINTR retries, and a zero return
    // means the file now ends before the size it was planned for.
    const ssize_t n = ::pread(fd_, scratch.data() + got, want - got, static_cast<off_t>(begin + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ReadError(name_, 0, std::string("read failed: ") + std::strerror(errno));
    if (n == 0) throw FileChanged(name_, 0, changed(size_, "it ends at byte " + std::to_string(begin + got) + " now"));
    got += static_cast<std::size_t>(n);
  }
  return {scratch.data(), want};
}

FilePtr FileSource::stream() const {
  FilePtr none(nullptr, std::fclose);
  // The copy gives fclose its own descriptor to close, so fd_ stays open for the caller; a failure
  // yields a null FilePtr, not an exception.
  const int copy = ::dup(fd_);
  if (copy < 0) return none;
  std::FILE* f = ::fdopen(copy, "rb");
  if (f == nullptr) {
    ::close(copy);
    return none;
  }
  FilePtr file(f, std::fclose);
  // The copy shares the descriptor's offset: the stream starts at the start.
  if (regular_ && std::fseek(f, 0, SEEK_SET) != 0) return none;
  return file;
}

void FileSource::check_unchanged() const {
  // A non-regular file has no planned size to compare against.
  if (!regular_) return;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) throw ReadError(name_, 0, std::string("cannot read: ") + std::strerror(errno));
  const auto now = static_cast<std::size_t>(st.st_size);
  if (now != size_) throw FileChanged(name_, 0, changed(size_, std::to_string(now) + " now"));
  if (mtime_ns(st) != mtime_ns_) throw FileChanged(name_, 0, changed(size_, "the same size, but it was written to since"));
}

}  // namespace tembrix::statefile
