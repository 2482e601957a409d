// Solves stopped from outside: a stop requested before or during a solve, or
// during the solves of a scan, ends them with WorkStopped and leaves the
// caller's fault flags as they were; a token never asked changes nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "parameter_text.h"
#include "solve/scan_cases.h"
#include "solve/solve.h"
#include "solve/solve_input.h"
#include "textio/fault_flags.h"
#include "textio/work_pool.h"

namespace tembrix {
namespace {

using solve::Solution;
using test::Parameters;

// A set-up whose solve takes a good part of a second: time for a stop to come in the middle.
solve::SolveInput large_input() {
  Parameters p;
  p.ncirc = "400";
  p.nbc = "400";
  p.iphase = "1";
  return solve::input_from_text(p.text(), ".");
}

TEST(Stop, ASolveAskedToStopThrowsWorkStopped) {
  const solve::SolveInput input = large_input();
  for (const int threads : {1, 0}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    StopToken before;
    before.request_stop();
    clear_arithmetic_faults();
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_THROW(solve::solve(input, threads, &before), WorkStopped);
    EXPECT_EQ(raised_arithmetic_faults(), FE_OVERFLOW);
    clear_arithmetic_faults();
    // Asked from another thread while the matrix or the refinement runs.
    StopToken during;
    std::thread asker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      during.request_stop();
    });
    EXPECT_THROW(solve::solve(input, threads, &during), WorkStopped);
    asker.join();
  }
}

TEST(Stop, ATokenNeverAskedChangesNothing) {
  Parameters p;
  p.ncirc = "30";
  p.nbc = "90";
  const solve::SolveInput input = solve::input_from_text(p.text(), ".");
  const StopToken never;
  const Solution plain = solve::solve(input);
  const Solution watched = solve::solve(input, 0, &never);
  EXPECT_EQ(solve::ring_table_text(watched), solve::ring_table_text(plain));
  EXPECT_EQ(watched.outcome, plain.outcome);
}

TEST(Stop, AScanAskedToStopReturnsNoResult) {
  const std::vector<solve::SolveInput> inputs(6, large_input());
  for (const int threads : {1, 0, 1000000}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    StopToken stop;
    std::thread asker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      stop.request_stop();
    });
    // Six solves take seconds: the stop comes while the first ones run.
    EXPECT_THROW(solve::solve_cases(inputs, threads, nullptr, &stop), WorkStopped);
    asker.join();
  }
}

}  // namespace
}  // namespace tembrix
