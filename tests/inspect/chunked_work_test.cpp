// run_chunks: every index exactly once, on every number of threads, and also
// when the system refuses to start a thread.
#include "inspect/chunked_work.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "child_process.h"
#include "scratch_dir.h"

namespace {

using tembrix::inspect::run_chunks;

// How often work(i) ran for each i; each index is written by one call only.
std::vector<int> calls_of(std::size_t count, unsigned threads) {
  std::vector<int> calls(count, 0);
  run_chunks(count, threads, [&](std::size_t i) { ++calls[i]; });
  return calls;
}

TEST(RunChunks, EveryIndexOnceOnEveryNumberOfThreads) {
  // Counts below, at and above the number of threads; 0 threads is every core.
  for (std::size_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 1000u}) {
    for (unsigned threads : {0u, 1u, 2u, 8u}) {
      EXPECT_EQ(calls_of(count, threads), std::vector<int>(count, 1)) << count << " on " << threads;
    }
  }
}

// Exit statuses of the child below.
constexpr int all_once = 0;
constexpr int limit_not_set = 3;
constexpr int thread_started = 4;
constexpr int wrong_calls = 5;
constexpr int start_failure_escaped = 6;

// In a child process that may start no further thread (RLIMIT_NPROC 0, as a
// user the limit binds: the superuser's child drops to nobody), run_chunks
// asked for 8 threads still calls every index once, on the calling thread.
TEST(RunChunks, AThreadTheSystemRefusesLeavesTheWorkToTheCallingThread) {
  tembrix::test::ScratchDir dir;
  const auto r = tembrix::test::run_captured(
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
          return calls_of(100, 8) == std::vector<int>(100, 1) ? all_once : wrong_calls;
        } catch (const std::system_error&) {
          return start_failure_escaped;  // the failed start would have ended the program
        }
      },
      "", true);
  ASSERT_NE(r.status, limit_not_set) << "setrlimit(RLIMIT_NPROC) failed";
  ASSERT_NE(r.status, thread_started) << "RLIMIT_NPROC 0 did not stop a thread from starting";
  EXPECT_EQ(r.status, all_once) << "status " << r.status
                                << " (5: an index missed or repeated, 6: the refused start escaped run_chunks,"
                                   " -1: the child was killed), stderr: "
                                << r.err;
}

}  // namespace
