// A progress bar of long work on standard error, only when standard error is
// a terminal: nothing goes to a file or a pipe that a user keeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace tembrix::inspect {

class ProgressBar {
 public:
  // Watches `done` rise to `total` from a thread of its own, drawing
  // "<label> [#####     ]  42%" once the work has run for a moment (short work
  // shows nothing) and redrawing it a few times a second. Draws nothing when
  // standard error is not a terminal.
  ProgressBar(std::string label, const std::atomic<std::size_t>& done, std::size_t total);
  // Stops the drawing and clears the line (see finish).
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Stops the drawing and clears the bar's line, so that what follows starts
  // on a clean line; calling it again does nothing.
  void finish();

 private:
  void draw_loop();

  std::string label_;
  const std::atomic<std::size_t>& done_;
  std::size_t total_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  bool drawn_ = false;
  std::thread drawer_;
};

}  // namespace tembrix::inspect
