/*
 * Maps the file read-only on construction and unmaps it on destruction; a refused mapping leaves
 * the object empty.
 */
#include "statefile/mapped_file.h"

#include <sys/mman.h>

namespace tembrix::statefile {

MappedFile::MappedFile(int fd, std::size_t size) {
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return;
  data_ = static_cast<const char*>(p);
  size_ = size;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

}  // namespace tembrix::statefile
