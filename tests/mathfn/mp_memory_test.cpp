// Memory running out inside MPFR ends the program through the handler the
// program names, not through GNU MP's own message and abort: in a child with
// its address space nearly used up, a correctly rounded power that only MPFR
// can decide (an exact power, 4^1.5) needs memory MPFR cannot get.
// Without the handler the child ends on GNU MP's message and SIGABRT.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "mathfn/cr_pow.h"
#include "mathfn/mp_memory.h"

namespace {

[[noreturn]] void end_with_seven() {
  static constexpr char text[] = "ended by the program's handler\n";
  [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
  std::_Exit(7);
}

// Where each block goes: a volatile store, so that no allocation is elided.
void* volatile last_block = nullptr;

// Takes every block malloc can still give, large ones first, and keeps them.
void use_up_memory() {
  for (std::size_t block = std::size_t{1} << 20; block >= 16; block /= 2) {
    for (int k = 0; k < (1 << 20); ++k) {
      last_block = std::malloc(block);
      if (last_block == nullptr) break;
    }
  }
}

// The address space the process maps now (bytes).
rlim_t mapped_now() {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

// AddressSanitizer reserves terabytes of address space and aborts where
// malloc would return null: the child cannot run out the ordinary way.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_reserved = true;
#else
constexpr bool address_space_reserved = false;
#endif

TEST(MpMemoryDeathTest, RunningOutInsideMpfrEndsThroughTheProgramsHandler) {
  if (address_space_reserved) GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tembrix::pmath::end_program_when_mp_memory_runs_out(end_with_seven);
        // One power through MPFR first, with memory to spare: the thread's
        // first use of MPFR registers the freeing of its caches with the C
        // library, which cannot fail more gracefully than GNU MP.
        const volatile double first = tembrix::pmath::cr_pow_threehalf(9.0);
        (void)first;
        // 64 MiB of address space more than the child maps at its start.
        rlimit limit{};
        if (::getrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        limit.rlim_cur = mapped_now() + (rlim_t{64} << 20);
        if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
        use_up_memory();
        const volatile double y = tembrix::pmath::cr_pow_threehalf(4.0);
        (void)y;
        std::_Exit(0);  // MPFR found memory after all: the test fails on the status
      },
      ::testing::ExitedWithCode(7), "ended by the program's handler");
}

}  // namespace
