/*
 * Draws a text progress bar on standard error from a background thread while other threads raise a
 * shared counter. The constructor starts the thread only when standard error is a terminal and
 * total is positive. The thread holds the mutex except while waiting, then redraws until finish
 * sets the flag, wakes it and joins it.
 */
#include "inspect/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

namespace tembrix::inspect {

namespace {

constexpr auto quiet_start = std::chrono::milliseconds(500);  // work shorter than this shows no bar
constexpr auto redraw = std::chrono::milliseconds(200);       // a few redraws a second: smooth, no flood
constexpr std::size_t width = 30;                             // characters of the bar itself

}  // namespace

ProgressBar::ProgressBar(std::string label, const std::atomic<std::size_t>& done, std::size_t total)
    : label_(std::move(label)), done_(done), total_(total) {
  if (isatty(STDERR_FILENO) == 1 && total_ > 0) drawer_ = std::thread([this] { draw_loop(); });
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::finish() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
}

void ProgressBar::draw_loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  // wait_for returns true if finish came within quiet_start, so work that ends sooner draws
  // nothing.
  if (wake_.wait_for(lock, quiet_start, [this] { return finished_; })) return;
  while (!finished_) {
    // Clamping to total keeps filled at most width, so width - filled cannot wrap.
    const std::size_t done = std::min(done_.load(std::memory_order_relaxed), total_);
    // For example, 7 of 10 done gives 7 * 30 / 10 = 21 hashes.
    const std::size_t filled = done * width / total_;
    const std::string bar = std::string(filled, '#') + std::string(width - filled, ' ');
    std::fprintf(stderr, "\r%s [%s] %3zu%%", label_.c_str(), bar.c_str(), done * 100 / total_);
    std::fflush(stderr);
    drawn_ = true;
    wake_.wait_for(lock, redraw, [this] { return finished_; });
  }
  if (drawn_) {
    // Label plus " [", 30 bar characters, "] ", three digits and "%" is the label's length plus
    // 38, all overwritten with blanks.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size() + width + 8), "");
    std::fflush(stderr);
  }
}

}  // namespace tembrix::inspect
