// The narrowing of the vector paths by TEMBRIX_VECTOR_LANES: ctest runs the
// power and cosine tests again under 4 and 1 lanes (tests/CMakeLists.txt), so
// that the four-lane and the scalar paths of the batch entries are checked on
// a CPU that has wider ones; this test checks that the narrowing took hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mathfn/cpu_features.h"

namespace {

using namespace tembrix::pmath;

TEST(CpuFeatures, VectorLanesNarrowThePathsAndNeverWidenThem) {
  const char* v = std::getenv("TEMBRIX_VECTOR_LANES");
  const std::string lanes = v != nullptr ? v : "8";
  // Narrowed answers imply the wider ones are off; the order always holds.
  if (cpu::has_avx512()) {
    EXPECT_TRUE(cpu::has_avx2_fma());
  }
  if (cpu::has_avx2_fma()) {
    EXPECT_TRUE(cpu::has_fma());
  }
  if (lanes == "4") {
    EXPECT_FALSE(cpu::has_avx512());
  }
  if (lanes == "1") {
    EXPECT_FALSE(cpu::has_avx512());
    EXPECT_FALSE(cpu::has_avx2_fma());
  }
}

}  // namespace
