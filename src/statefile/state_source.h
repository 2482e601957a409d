// Where the split reader takes a state file's bytes from: bytes already in
// memory, or an open regular file read piece by piece with pread into the
// caller's buffers. A file is never mapped into memory: a mapped file that
// another process truncates kills the reader with SIGBUS, whereas a pread
// that finds the file shorter returns fewer bytes, which is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "statefile/read_error.h"

namespace tembrix::statefile {

// A stream the token scanner reads; closed with the object.
using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Thrown when the file's size or modification time changed while it was read
// (another process truncated, rewrote or extended it): what was read cannot
// be trusted, and reading it again from the start would not help either.
class FileChanged : public ReadError {
 public:
  using ReadError::ReadError;
};

class StateSource {
 public:
  virtual ~StateSource() = default;
  // The name used in messages (the path of a file).
  virtual const std::string& name() const = 0;
  // The size in bytes the read is planned for (a file's when it was opened).
  virtual std::size_t size() const = 0;
  // Bytes [begin, end) with begin <= end <= size(): either a view of memory
  // the source holds, or read into `scratch` (resized as needed) and a view
  // of it, valid until `scratch` changes. Throws FileChanged, naming the file,
  // when fewer bytes can be read than the size promised; ReadError when the
  // system refuses the read.
  virtual std::span<const char> bytes(std::size_t begin, std::size_t end, std::vector<char>& scratch) const = 0;
  // A stream over every byte from the start, for the token scanner.
  virtual FilePtr stream() const = 0;
  // Throws FileChanged when the source no longer is what was read; for a file,
  // when its size or modification time differs from those it had when opened.
  // (A rewrite of the same size within the same tick of the kernel's clock,
  // some milliseconds, as the write before it keeps both, and goes unseen.)
  virtual void check_unchanged() const {}
};

// Bytes in memory, not copied: they must outlive the source.
class MemorySource final : public StateSource {
 public:
  MemorySource(std::span<const char> bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  std::size_t size() const override { return bytes_.size(); }
  std::span<const char> bytes(std::size_t begin, std::size_t end, std::vector<char>& scratch) const override;
  FilePtr stream() const override;

 private:
  std::span<const char> bytes_;
  std::string name_;
};

// An open file (the descriptor is not owned and must stay open), read with
// pread, which never moves the file's offset, so every thread may read at once.
class FileSource : public StateSource {
 public:
  // Takes the file's size and modification time now; throws ReadError naming
  // `name` when fstat fails.
  FileSource(int fd, std::string name);
  const std::string& name() const override { return name_; }
  std::size_t size() const override { return size_; }
  std::span<const char> bytes(std::size_t begin, std::size_t end, std::vector<char>& scratch) const override;
  FilePtr stream() const override;
  void check_unchanged() const override;
  // True when the file is a regular file (only such a file has a size that
  // the split reader may plan for).
  bool regular() const { return regular_; }

 private:
  int fd_;
  std::string name_;
  std::size_t size_ = 0;
  bool regular_ = false;
  std::int64_t mtime_ns_ = 0;
};

}  // namespace tembrix::statefile
