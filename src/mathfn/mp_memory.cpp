/*
 * Wraps malloc, realloc and free as GNU MP's memory functions so that a failed allocation ends the
 * program through the stored end function. The first failing thread calls it, later ones block in
 * pause, and abort follows if end returns.
 */
#include "mathfn/mp_memory.h"

#include <gmp.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace tembrix::pmath {

namespace {

std::atomic<void (*)()> program_end{nullptr};

[[noreturn]] void ran_out() {
  static std::atomic_flag started = ATOMIC_FLAG_INIT;
  if (started.test_and_set()) {
    for (;;) ::pause();  // the first thread ends the program
  }
  if (void (*end)() = program_end.load()) end();
  std::abort();  // end returned, against its contract
}

void* allocate(std::size_t size) {
  void* p = std::malloc(size);
  // A null from a zero-size request is returned as is; only a failed non-zero request ends the
  // program.
  if (p == nullptr && size != 0) ran_out();
  return p;
}

void* reallocate(void* old, std::size_t, std::size_t size) {
  void* p = std::realloc(old, size);
  if (p == nullptr && size != 0) ran_out();
  return p;
}

void release(void* p, std::size_t) { std::free(p); }

}  // namespace

void end_program_when_mp_memory_runs_out(void (*end)()) {
  program_end.store(end);
  mp_set_memory_functions(allocate, reallocate, release);
}

}  // namespace tembrix::pmath
