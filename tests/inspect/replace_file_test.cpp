// replace_file: the file it leaves has the mode any new file gets under the
// umask, whatever the umask.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>

#include "inspect/replace_file.h"
#include "scratch_dir.h"

namespace tembrix::inspect {
namespace {

TEST(ReplaceFile, ModeFollowsTheUmask) {
  test::ScratchDir dir;
  const std::string path = (dir.path() / "out.csv").string();
  const mode_t saved = ::umask(0);
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}}) {
    ::umask(mask);
    replace_file(path, [](const std::string& temporary) { std::ofstream(temporary) << "x\n"; });
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
  ::umask(saved);
  EXPECT_EQ(dir.read("out.csv"), "x\n");
}

}  // namespace
}  // namespace tembrix::inspect
