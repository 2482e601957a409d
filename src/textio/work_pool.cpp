#include "textio/work_pool.h"

#include <algorithm>
#include <cfenv>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "textio/fault_flags.h"
#include "textio/usable_cpus.h"

namespace tembrix {

unsigned pool_threads(unsigned threads, std::size_t count) {
  const unsigned usable = usable_cpu_count();
  unsigned n = threads == 0 ? usable : std::min(threads, usable);
  if (count > 0 && count < n) n = static_cast<unsigned>(count);
  return std::max(n, 1u);
}

void run_indexed(std::size_t count, const PoolOptions& options,
                 const std::function<void(std::size_t, unsigned)>& work) {
  if (count == 0) return;
  const unsigned threads = pool_threads(options.threads, count);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto fail = [&](std::exception_ptr e) {
    next.store(count);  // no index is handed out after the first failure
    const std::lock_guard<std::mutex> lock(failure_lock);
    if (!failure) failure = std::move(e);
  };
  const auto drain = [&](unsigned worker) {
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) {
        if (options.stop != nullptr && options.stop->stop_requested()) throw WorkStopped();
        work(i, worker);
      }
    } catch (...) {
      fail(std::current_exception());
    }
  };

  std::vector<int> raised(threads, 0);
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads);  // emplace_back then throws only if a thread cannot start
  } catch (...) {
    // No room even for the list: the calling thread takes every index.
  }
  for (unsigned id = 1; id < threads && helpers.size() < helpers.capacity(); ++id) {
    try {
      helpers.emplace_back([&, id] {
        clear_arithmetic_faults();
        drain(id);
        raised[id] = raised_arithmetic_faults();
      });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running take every index
    }
  }
  drain(0);
  for (std::thread& h : helpers) h.join();
  int all = 0;
  for (int flags : raised) all |= flags;
  if (all != 0) std::feraiseexcept(all);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tembrix
