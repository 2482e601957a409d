/*
 * Builds a file's new content in a temporary file in the same directory, then renames it over the
 * path, so readers see the old file or the new one, never a partial write.
 */
#include "inspect/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "textio/new_file_mode.h"

namespace tembrix::inspect {

void replace_file(const std::string& path, const std::function<void(const std::string& temporary)>& write) {
  std::string temporary = path + ".tmp-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw std::runtime_error(path + ": cannot create a file beside it: " + std::strerror(errno));
  ::close(fd);
  try {
    write(temporary);
  } catch (...) {
    std::remove(temporary.c_str());
    throw;
  }
  // The temporary was made private; the result gets the mode of any new file.
  ::chmod(temporary.c_str(), new_file_mode());
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // errno is saved before remove can overwrite it.
    const int e = errno;
    std::remove(temporary.c_str());
    throw std::runtime_error(path + ": cannot replace: " + std::strerror(e));
  }
}

}  // namespace tembrix::inspect
