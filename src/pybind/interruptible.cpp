#include "pybind/interruptible.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <pybind11/pybind11.h>

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

// How often the calling thread looks for a signal: well inside the second a
// user waits for Ctrl-C to be answered, rare enough to cost nothing.
constexpr std::chrono::milliseconds signal_poll{50};

// The end of the work, as the worker thread reports it to the caller.
struct WorkEnd {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::exception_ptr failure;
};

// True on the interpreter's main thread, the only one Python runs signal handlers on.
bool on_main_thread() {
  const py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

void run_interruptible(const std::function<void(const StopToken& stop)>& work) {
  StopToken stop;
  // Off the main thread no handler can raise, so a watching thread would only cost a thread
  // and two wake-ups per call: a sweep's workers read two small files per case this way,
  // where on a busy machine each wake-up can wait a time slice.
  if (!on_main_thread()) {
    const py::gil_scoped_release unlocked;
    work(stop);
    return;
  }
  WorkEnd end;
  std::thread worker;
  try {
    worker = std::thread([&] {
      std::exception_ptr failure;
      try {
        work(stop);
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard<std::mutex> guard(end.lock);
      end.failure = failure;
      end.done = true;
      end.ended.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread to be had: the work runs here, and a signal waits for its end.
    {
      const py::gil_scoped_release unlocked;
      work(stop);
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    return;
  }
  bool interrupted = false;
  for (;;) {
    bool done = false;
    {
      const py::gil_scoped_release unlocked;
      std::unique_lock<std::mutex> guard(end.lock);
      done = end.ended.wait_for(guard, signal_poll, [&] { return end.done; });
    }
    if (done) break;
    if (PyErr_CheckSignals() != 0) {
      interrupted = true;
      stop.request_stop();
      const py::gil_scoped_release unlocked;
      std::unique_lock<std::mutex> guard(end.lock);
      end.ended.wait(guard, [&] { return end.done; });
      break;
    }
  }
  {
    const py::gil_scoped_release unlocked;
    worker.join();
  }
  if (interrupted) throw py::error_already_set();
  // A signal that came as the work ended is still honoured.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  if (end.failure) std::rethrow_exception(end.failure);
}

}  // namespace tembrix::pybind
