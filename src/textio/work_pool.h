// The one pool of worker threads: every parallel loop of the programs, the
// companions and the Python module hands out its indices here, so each has
// the same thread limit, the same failure rule and the same way to stop.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>

namespace tembrix {

// Thrown by run_indexed (and by long phases that poll a StopToken) when the
// work was stopped from outside: a Ctrl-C reaching the Python module, a
// caller that gave up. The indices not handed out by then are not done.
class WorkStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "the work was stopped before it was done"; }
};

// A request to stop, set from any thread (a signal watcher, a caller) and read
// by the workers between indices. Setting it is the only way to stop work
// early without an exception of the work's own.
class StopToken {
 public:
  void request_stop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  bool stop_requested() const noexcept { return stop_.load(std::memory_order_relaxed); }
  // Throws WorkStopped when a stop was requested; for loops that run long
  // between two indices of a pool (the refinement's iterations).
  void throw_if_stopped() const {
    if (stop_requested()) throw WorkStopped();
  }

 private:
  std::atomic<bool> stop_{false};
};

// The number of threads a request for `threads` gets: 0 means every usable CPU
// (usable_cpu_count); a larger request is clamped to the usable CPUs, since a
// thread beyond them only adds switching and, on a shared machine, takes
// entries of the process table; the result is at least 1 and at most count
// when count > 0 (there is never a thread without an index to take).
unsigned pool_threads(unsigned threads, std::size_t count);

// How a loop is run.
struct PoolOptions {
  unsigned threads = 0;             // requested threads, as pool_threads takes them
  const StopToken* stop = nullptr;  // polled before every index handed out; may be null
};

// Calls work(index, worker) once for every index in 0..count-1, each thread
// taking the next index not yet handed out; worker is the thread's number,
// 0..threads-1 (0 is the calling thread), so work may keep scratch space per
// worker. Contract:
// - at most pool_threads(options.threads, count) threads run work, the
//   calling thread among them; when the system refuses a thread, those
//   running take every index;
// - the first exception work throws stops the handing out of indices; once
//   every thread has ended it is rethrown here (std::bad_alloc stays
//   std::bad_alloc); the indices left are not done;
// - a stop requested through options.stop ends the handing out the same way
//   and throws WorkStopped here, unless work itself threw first;
// - the arithmetic fault flags work raises on any thread are raised on the
//   calling thread when run_indexed returns or throws (each helper thread
//   starts with clear flags), so a fault anywhere reaches the caller's check.
// What work writes must depend only on its index, so that the result does
// not depend on the number of threads.
void run_indexed(std::size_t count, const PoolOptions& options,
                 const std::function<void(std::size_t index, unsigned worker)>& work);

}  // namespace tembrix
