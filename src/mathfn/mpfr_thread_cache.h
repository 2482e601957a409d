// MPFR keeps constants (pi, log 2) in caches of its own per thread. The matrix
// threads come and go, and a thread's caches outlive it unless it frees them.
#pragma once

#include <mpfr.h>

namespace tembrix::pmath::detail {

// Makes the calling thread free its MPFR caches when it ends. Call it before
// every use of MPFR; after the first call on a thread it costs nothing.
inline void free_mpfr_caches_at_thread_exit() {
  struct Release {
    Release() = default;
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;
    ~Release() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
  };
  thread_local Release release;
  (void)release;
}

}  // namespace tembrix::pmath::detail
