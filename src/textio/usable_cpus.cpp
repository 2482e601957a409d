#include "textio/usable_cpus.h"

#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <thread>

namespace tembrix {

namespace {

// CPUs a first mask has room for: glibc's fixed cpu_set_t. A kernel built for
// more CPUs refuses a mask too small for them (EINVAL), so the mask doubles.
constexpr std::size_t first_mask_cpus = CPU_SETSIZE;
constexpr std::size_t largest_mask_cpus = std::size_t{1} << 20;  // far past any machine; ends the doubling

struct MaskFree {
  void operator()(cpu_set_t* mask) const { CPU_FREE(mask); }
};

}  // namespace

unsigned usable_cpu_count() {
  for (std::size_t cpus = first_mask_cpus; cpus <= largest_mask_cpus; cpus *= 2) {
    const std::unique_ptr<cpu_set_t, MaskFree> mask(CPU_ALLOC(cpus));
    if (!mask) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, mask.get());
    if (::sched_getaffinity(0, bytes, mask.get()) == 0) {
      const int count = CPU_COUNT_S(bytes, mask.get());
      return count > 0 ? static_cast<unsigned>(count) : 1u;
    }
    if (errno != EINVAL) break;
  }
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1u;
}

}  // namespace tembrix
