// usable_cpu_count follows the affinity mask of the calling thread (which the
// threads it starts inherit): one CPU, every CPU the test may use, and each
// count in between.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstddef>
#include <vector>

#include "textio/usable_cpus.h"

namespace tembrix {
namespace {

// Restores the calling thread's affinity mask when the test ends.
class SavedMask {
 public:
  SavedMask() { ok_ = ::sched_getaffinity(0, sizeof mask_, &mask_) == 0; }
  ~SavedMask() { ::sched_setaffinity(0, sizeof mask_, &mask_); }
  SavedMask(const SavedMask&) = delete;
  SavedMask& operator=(const SavedMask&) = delete;
  bool ok() const { return ok_; }
  std::vector<std::size_t> cpus() const {
    std::vector<std::size_t> found;
    for (std::size_t c = 0; c < CPU_SETSIZE; ++c) {
      if (CPU_ISSET(c, &mask_)) found.push_back(c);
    }
    return found;
  }

 private:
  cpu_set_t mask_{};
  bool ok_ = false;
};

TEST(UsableCpus, CountTheCpusOfTheAffinityMask) {
  SavedMask saved;
  ASSERT_TRUE(saved.ok());
  const std::vector<std::size_t> allowed = saved.cpus();
  ASSERT_FALSE(allowed.empty());
  for (std::size_t n = 1; n <= allowed.size(); ++n) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (std::size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &mask);
    ASSERT_EQ(::sched_setaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(usable_cpu_count(), n);
  }
}

}  // namespace
}  // namespace tembrix
