#include "textio/new_file_mode.h"

#include <exception>
#include <fstream>
#include <string>

namespace tembrix {

namespace {

constexpr mode_t usual_umask = 022;

// The umask of /proc/self/status, or usual_umask when it has none.
mode_t process_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    try {
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777u);
    } catch (const std::exception&) {
      break;  // a line this reader does not know: as if there were none
    }
  }
  return usual_umask;
}

}  // namespace

mode_t new_file_mode() { return 0666 & ~process_umask(); }

}  // namespace tembrix
