// The placement on the pool's threads against the placement on one: the same
// bits in every body and circle table, and the same fault flags on the calling
// thread, below, at and above the 20 000 bodies from which the circles go to
// the pool.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "initstate/code_units.h"
#include "initstate/placement.h"
#include "small_run.h"

namespace tembrix::test {
namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

SmallCase circles_of(int ncirc, int nbc, double odd_offset) {
  SmallCase c;
  c.ncirc = ncirc;
  c.nbc = nbc;
  c.cmass.clear();
  c.rad.clear();
  c.offset.clear();
  for (int k = 1; k <= ncirc; ++k) {
    c.rad.push_back(1.496e11 * (1.0 + 0.1 * (k - 1)));
    c.cmass.push_back(2.0e26 / (1.0 + 0.05 * k));
    c.offset.push_back(k == ncirc ? odd_offset : 0.001 * k);
  }
  return c;
}

// The state placed on `threads` threads, with the flags the placement raised.
struct Placed {
  std::unique_ptr<RunState> state;
  int flags;
};

Placed placed(const SmallCase& c, unsigned threads) {
  Placed p{make_state(c), 0};
  set_code_units(*p.state);
  std::feclearexcept(FE_ALL_EXCEPT);
  place_bodies(*p.state, threads);
  p.flags = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::feclearexcept(FE_ALL_EXCEPT);  // a fault left raised would end the test program
  return p;
}

TEST(PlacementThreads, SameBitsAndFlagsOnAnyNumberOfThreads) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int ncirc, nbc;
  } sizes[] = {{1, 19999}, {1, 20000}, {2, 10000}, {3, 7000}, {7, 3001}};
  for (const auto& size : sizes) {
    // The last circle's offset: an ordinary one, and an infinite one whose
    // sine and cosine are invalid on whichever thread places that circle.
    for (double odd_offset : {0.25, inf}) {
      const SmallCase c = circles_of(size.ncirc, size.nbc, odd_offset);
      const Placed one = placed(c, 1);
      EXPECT_EQ(one.flags != 0, std::isinf(odd_offset));
      for (unsigned threads : {2u, 0u}) {
        SCOPED_TRACE(std::to_string(size.ncirc) + " x " + std::to_string(size.nbc) + ", offset " +
                     std::to_string(odd_offset) + ", threads " + std::to_string(threads));
        const Placed many = placed(c, threads);
        EXPECT_EQ(many.flags, one.flags);
        const BodyTables& a = one.state->bodies;
        const BodyTables& b = many.state->bodies;
        for (std::size_t body = 1; body <= static_cast<std::size_t>(one.state->nbtot); ++body) {
          ASSERT_EQ(bits(a.omo[body]), bits(b.omo[body])) << body;
          for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(bits(a.pos[k][body]), bits(b.pos[k][body])) << body;
            ASSERT_EQ(bits(a.vel[k][body]), bits(b.vel[k][body])) << body;
          }
        }
        for (int k = 1; k <= size.ncirc; ++k) {
          EXPECT_EQ(bits(one.state->circles.rrel(k)), bits(many.state->circles.rrel(k))) << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tembrix::test
