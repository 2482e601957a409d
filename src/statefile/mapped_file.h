// A regular file's bytes mapped into memory, read-only, for as long as the
// object lives.
#pragma once

#include <cstddef>
#include <span>

namespace tembrix::statefile {

class MappedFile {
 public:
  // Maps the first `size` bytes (size > 0) of the open file `fd` (left open;
  // the mapping does not need it afterwards). Empty when the system refuses
  // to map it.
  MappedFile(int fd, std::size_t size);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  bool mapped() const { return data_ != nullptr; }
  std::span<const char> bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace tembrix::statefile
