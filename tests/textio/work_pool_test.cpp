// The pool: every index once whatever the thread count, requests clamped to
// the usable CPUs, the first exception rethrown with the handing out stopped,
// a requested stop, and fault flags carried back from every thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "child_process.h"
#include "scratch_dir.h"

#include "textio/fault_flags.h"
#include "textio/usable_cpus.h"
#include "textio/work_pool.h"

namespace tembrix {
namespace {

TEST(WorkPool, EveryIndexOnceOnEveryThreadCount) {
  const unsigned usable = usable_cpu_count();
  // Counts below, at and above the thread count; thread requests below, at and far above the CPUs.
  for (std::size_t count : {0u, 1u, 2u, 3u, 7u, 64u, 1000u}) {
    for (unsigned threads : {0u, 1u, usable, usable + 1, 1000000u}) {
      std::vector<std::atomic<int>> seen(count);
      std::mutex lock;
      std::set<std::thread::id> ids;
      std::set<unsigned> workers;
      run_indexed(count, {threads, nullptr}, [&](std::size_t i, unsigned worker) {
        seen[i].fetch_add(1);
        const std::lock_guard<std::mutex> g(lock);
        ids.insert(std::this_thread::get_id());
        workers.insert(worker);
      });
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i].load(), 1) << count << " " << threads << " " << i;
      const unsigned limit = pool_threads(threads, count);
      EXPECT_LE(ids.size(), limit);
      EXPECT_LE(limit, usable);
      for (unsigned w : workers) EXPECT_LT(w, limit);
    }
  }
}

TEST(WorkPool, ThreadRequestsAreClampedToTheUsableCpus) {
  const unsigned usable = usable_cpu_count();
  EXPECT_EQ(pool_threads(0, 0), usable);
  EXPECT_EQ(pool_threads(1000000, 0), usable);
  EXPECT_EQ(pool_threads(1, 1000), 1u);
  EXPECT_EQ(pool_threads(0, 1), 1u);
}

TEST(WorkPool, TheFirstExceptionStopsTheWorkAndReachesTheCaller) {
  // On one thread the indices go in order: none is handed out after the throw.
  std::atomic<std::size_t> done{0};
  const std::size_t count = 100000;
  EXPECT_THROW(run_indexed(count, {1, nullptr},
                           [&](std::size_t i, unsigned) {
                             if (i == 10) throw std::bad_alloc();
                             done.fetch_add(1);
                           }),
               std::bad_alloc);
  EXPECT_EQ(done.load(), 10u);
  // On every thread the exception reaches the caller whichever thread threw it (how many
  // indices the others finish first depends on the scheduler).
  for (std::size_t thrower : {std::size_t{0}, count / 2, count - 1}) {
    EXPECT_THROW(run_indexed(count, {0, nullptr},
                             [&](std::size_t i, unsigned) {
                               if (i == thrower) throw std::bad_alloc();
                             }),
                 std::bad_alloc);
  }
  EXPECT_THROW(run_indexed(5, {1, nullptr}, [](std::size_t i, unsigned) {
                 if (i == 4) throw std::runtime_error("last");
               }),
               std::runtime_error);
}

TEST(WorkPool, AStopRequestEndsTheHandingOut) {
  StopToken stop;
  std::atomic<std::size_t> done{0};
  EXPECT_THROW(run_indexed(100000, {0, &stop},
                           [&](std::size_t i, unsigned) {
                             if (i == 3) stop.request_stop();
                             done.fetch_add(1);
                           }),
               WorkStopped);
  EXPECT_LT(done.load(), 100u);
  // An exception of the work's own wins over the stop it raced with.
  StopToken stop2;
  EXPECT_THROW(run_indexed(2, {1, &stop2},
                           [&](std::size_t, unsigned) {
                             stop2.request_stop();
                             throw std::logic_error("own");
                           }),
               std::logic_error);
}

TEST(WorkPool, FaultFlagsOfEveryThreadReachTheCaller) {
  clear_arithmetic_faults();
  const std::size_t count = 64;
  run_indexed(count, {0, nullptr}, [&](std::size_t i, unsigned) {
    if (i == count - 1) std::feraiseexcept(FE_DIVBYZERO);
  });
  EXPECT_EQ(raised_arithmetic_faults() & FE_DIVBYZERO, FE_DIVBYZERO);
  clear_arithmetic_faults();
  // Flags the caller had before stay; helpers start clean.
  std::feraiseexcept(FE_OVERFLOW);
  run_indexed(count, {0, nullptr}, [&](std::size_t, unsigned worker) {
    if (worker != 0) {
      EXPECT_EQ(raised_arithmetic_faults(), 0);
    }
  });
  EXPECT_EQ(raised_arithmetic_faults(), FE_OVERFLOW);
  clear_arithmetic_faults();
}

// Exit statuses of the child below.
constexpr int all_once = 0;
constexpr int limit_not_set = 3;
constexpr int thread_started = 4;
constexpr int wrong_calls = 5;
constexpr int start_failure_escaped = 6;

// In a child process that may start no further thread (RLIMIT_NPROC 0, as a
// user the limit binds: the superuser's child drops to nobody), a loop asked
// for every thread still calls every index once, on the calling thread, as
// worker 0.
TEST(WorkPool, AThreadTheSystemRefusesLeavesTheWorkToTheCallingThread) {
  test::ScratchDir dir;
  const auto r = test::run_captured(
      dir.path(),
      [] {
        const rlimit none{0, 0};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) return limit_not_set;
        try {
          std::thread probe([] {});
          probe.join();
          return thread_started;  // the limit does not bind: the test would prove nothing
        } catch (const std::system_error&) {
        }
        try {
          std::vector<int> calls(100, 0);
          bool others = false;
          run_indexed(calls.size(), {1000000u, nullptr}, [&](std::size_t i, unsigned worker) {
            ++calls[i];
            others = others || worker != 0;
          });
          return calls == std::vector<int>(100, 1) && !others ? all_once : wrong_calls;
        } catch (const std::system_error&) {
          return start_failure_escaped;  // the failed start would have ended the program
        }
      },
      "", true);
  ASSERT_NE(r.status, limit_not_set) << "setrlimit(RLIMIT_NPROC) failed";
  ASSERT_NE(r.status, thread_started) << "RLIMIT_NPROC 0 did not stop a thread from starting";
  EXPECT_EQ(r.status, all_once) << "status " << r.status
                                << " (5: an index missed, repeated or run by another worker, 6: the refused"
                                   " start escaped the pool, -1: the child was killed), stderr: "
                                << r.err;
}

}  // namespace
}  // namespace tembrix
