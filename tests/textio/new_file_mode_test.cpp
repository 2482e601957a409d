// new_file_mode: the mode the umask gives a new file, read without changing
// the umask.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "textio/new_file_mode.h"

namespace tembrix {
namespace {

TEST(NewFileMode, IsWhatTheUmaskLeavesOf0666AndLeavesTheUmask) {
  const mode_t saved = ::umask(0);
  for (const mode_t mask : {mode_t{0}, mode_t{002}, mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0777}}) {
    ::umask(mask);
    EXPECT_EQ(new_file_mode(), 0666 & ~mask) << std::oct << mask;
    EXPECT_EQ(::umask(mask), mask) << std::oct << mask;
  }
  ::umask(saved);
}

}  // namespace
}  // namespace tembrix
