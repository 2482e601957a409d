#include "inspect/chunked_work.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "textio/usable_cpus.h"

namespace tembrix::inspect {

unsigned core_count() { return usable_cpu_count(); }

void run_chunks(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work) {
  const std::size_t n = std::min<std::size_t>(threads == 0 ? core_count() : threads, count);
  std::atomic<std::size_t> next{0};
  const auto drain = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) work(i);
  };
  std::vector<std::thread> helpers;
  helpers.reserve(n);  // emplace_back then throws only if a thread cannot start
  for (std::size_t t = 1; t < n; ++t) {
    try {
      helpers.emplace_back(drain);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the calling thread and those running take every index
    }
  }
  drain();
  for (auto& h : helpers) h.join();
}

}  // namespace tembrix::inspect
