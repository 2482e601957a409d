// Long C++ work called from Python that Ctrl-C can stop.
#pragma once

#include <functional>

#include "textio/work_pool.h"

namespace tembrix::pybind {

// Runs work(stop) on a thread of its own with the GIL released, while the
// calling thread (which holds the GIL on entry and on return) wakes every
// 50 ms to run Python's signal handlers. When a handler raises (Ctrl-C's
// KeyboardInterrupt), stop is requested, the work is waited for, and the
// handler's exception is thrown as pybind11::error_already_set; whatever the
// work itself threw then (WorkStopped) is dropped. Otherwise the work's own
// exception is rethrown here (std::bad_alloc reaches Python as MemoryError).
// work must not touch Python objects. When no thread can be started, work
// runs on the calling thread, and a signal is honoured when it ends. Called from
// a thread other than Python's main one, where no signal handler runs, work runs
// on the calling thread with the GIL released.
void run_interruptible(const std::function<void(const StopToken& stop)>& work);

}  // namespace tembrix::pybind
