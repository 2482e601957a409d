// printf-style lines of the reports that tembrix2-inspect prints.
#pragma once

#include <cstdio>
#include <string>

namespace tembrix::inspect {

// `pattern` filled in by std::snprintf; a report line, at most 255 characters
// (longer text is cut there).
template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, args...);
  return buf;
}

}  // namespace tembrix::inspect
