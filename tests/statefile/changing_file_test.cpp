// A state file that another process truncates, rewrites, extends or replaces
// while it is read: the read ends in a read error that names the file, or,
// when the file read is still the one opened (a rename puts a new file in its
// place), in the complete state; never in a signal.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "e2e_support.h"
#include "state_text.h"
#include "statefile/initial_state.h"
#include "statefile/read_error.h"
#include "statefile/split_reading.h"
#include "statefile/state_source.h"
#include "textio/work_pool.h"

namespace {

using namespace tembrix;
using statefile::InitialState;
using statefile::ReadError;

// A state of `bodies` bodies in the product's layout, each value distinct.
std::string state_of(int bodies) {
  test::StateContent s;
  s.header_reals[1] = 2.5;
  for (int b = 0; b < bodies; ++b) {
    test::StateBody body;
    body.mass = 1.0 / (b + 1);
    body.pos = {b * 0.5, -b * 0.25, b * 1e-3};
    body.vel = {b * 1e-17, 1.0 + b, -2.0 * b};
    body.radius = 1e-5 * (b + 1);
    s.bodies.push_back(body);
  }
  return test::state_text(s);
}

bool same_state(const InitialState& a, const InitialState& b) {
  const auto same = [](std::span<const double> x, std::span<const double> y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0;
  };
  bool ok = same(a.bodies.mass, b.bodies.mass) && same(a.bodies.radius, b.bodies.radius) &&
            a.trailer.nbtot == b.trailer.nbtot && a.header.integers == b.header.integers;
  for (std::size_t c = 0; c < 3; ++c) ok = ok && same(a.bodies.pos[c], b.bodies.pos[c]) && same(a.bodies.vel[c], b.bodies.vel[c]);
  return ok;
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// How the file is changed.
enum class Change { truncated, rewritten, grown, replaced };

const char* name_of(Change c) {
  switch (c) {
    case Change::truncated: return "truncated";
    case Change::rewritten: return "rewritten in place";
    case Change::grown: return "grown";
    case Change::replaced: return "replaced by a rename";
  }
  return "?";
}

// The same number of bytes, other numbers.
std::string rewritten(std::string text) {
  std::replace(text.begin(), text.end(), '1', '2');
  return text;
}

// Writes the state file at `path`, dated a day back: a rewrite of the same
// size within the same tick of the kernel's clock (milliseconds) as the
// first write would keep its modification time, and so go unseen.
void write_state(const std::string& path, const std::string& text) {
  write_file(path, text);
  struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
  ::clock_gettime(CLOCK_REALTIME, &times[1]);
  times[1].tv_sec -= 86400;
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Makes `change` to the file at `path`, whose text is `text`.
void apply(Change change, const std::string& path, const std::string& text) {
  switch (change) {
    case Change::truncated:
      ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(text.size() / 2)), 0);
      break;
    case Change::rewritten:
      write_file(path, rewritten(text));
      break;
    case Change::grown:
      std::ofstream(path, std::ios::binary | std::ios::app) << "   \n";
      break;
    case Change::replaced:
      write_file(path + ".new", text.substr(0, text.size() / 3));
      std::filesystem::rename(path + ".new", path);
      break;
  }
}

// A state of `bodies` bodies written to state.dat in a scratch folder, and
// the state read back from it before any change.
struct StateOnDisk {
  test::ScratchDir dir;
  std::string path = dir / "state.dat";
  std::string text;
  InitialState want;
  explicit StateOnDisk(int bodies) : text(state_of(bodies)) {
    write_file(path, text);
    want = statefile::read_initial_state(path);
  }
};

// A file source that makes a change to its file after its `after`-th read.
class ChangingSource : public statefile::FileSource {
 public:
  ChangingSource(int fd, const std::string& path, std::function<void()> change, int after)
      : FileSource(fd, path), change_(std::move(change)), after_(after) {}
  std::span<const char> bytes(std::size_t begin, std::size_t end, std::vector<char>& scratch) const override {
    const std::span<const char> got = FileSource::bytes(begin, end, scratch);
    if (++reads_ == after_) change_();
    return got;
  }
  int reads() const { return reads_; }

 private:
  std::function<void()> change_;
  int after_;
  mutable std::atomic<int> reads_{0};
};

// Every change, after the header's read, the first record's, a piece in the
// middle and the last piece, on one and two threads: a read error naming the
// file and saying it changed, or for a rename the state as opened.
TEST(ChangingStateFile, ChangeDuringTheReadIsAReadErrorNamingTheFile) {
  const StateOnDisk disk(200);
  const std::string& path = disk.path;
  const std::string& text = disk.text;
  const InitialState& want = disk.want;
  // Pieces of 1000 bytes: some 80 reads of pieces.
  const statefile::ReadSplit split_one{1, 1000};
  int reads = 0;
  {
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const ChangingSource counting(fd, path, [] {}, -1);
    statefile::read_initial_state(counting, split_one);
    reads = counting.reads();
    ::close(fd);
  }
  ASSERT_GT(reads, 10);
  for (Change change : {Change::truncated, Change::rewritten, Change::grown, Change::replaced}) {
    for (int after : {1, 2, reads / 2, reads}) {
      for (unsigned threads : {1u, 2u}) {
        write_state(path, text);
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        const ChangingSource source(fd, path, [&] { apply(change, path, text); }, after);
        std::string outcome = "complete";
        try {
          const InitialState got = statefile::read_initial_state(source, {threads, split_one.piece_bytes});
          if (!same_state(got, want)) outcome = "a wrong state";
        } catch (const ReadError& e) {
          outcome = e.what();
        }
        ::close(fd);
        const std::string where = std::string(name_of(change)) + " after read " + std::to_string(after) + " on " +
                                  std::to_string(threads) + " threads";
        if (change == Change::replaced) {
          EXPECT_EQ(outcome, "complete") << where;
        } else {
          EXPECT_EQ(outcome.rfind(path + ": changed while it was read: it had " + std::to_string(text.size()) +
                                      " bytes when opened, ",
                                  0),
                    0u)
              << where << ": " << outcome;
        }
      }
    }
  }
}

// What a child reading the file ends with.
enum ChildEnd { complete = 0, read_error_naming_the_file = 1, wrong = 2 };

// The file read from its path in a child process while this process
// truncates, rewrites, extends or replaces it at a random moment of the read,
// many times: every child ends with a complete state (of the file before or
// after a change made before it opened it) or a read error naming the file;
// none is killed by a signal (a mapped file truncated under its reader
// raises SIGBUS).
TEST(ChangingStateFile, ChildReadingAChangingFileNeverDiesOfASignal) {
  // Some 2.4 MB: several pieces on each of two threads, read in milliseconds.
  const StateOnDisk disk(6000);
  const std::string& path = disk.path;
  const std::string& text = disk.text;
  const InitialState& want = disk.want;
  write_file(path, rewritten(text));
  const InitialState other = statefile::read_initial_state(path);
  write_file(path, text);
  const auto t0 = std::chrono::steady_clock::now();
  statefile::read_initial_state(path);
  const auto read_time = std::chrono::steady_clock::now() - t0;
  std::mt19937 rng(5);
  constexpr int tries = 24;  // six of each change
  int ends[3] = {0, 0, 0};
  for (int i = 0; i < tries; ++i) {
    const Change change = static_cast<Change>(i % 4);
    write_state(path, text);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int end = wrong;
      try {
        // A rewrite done before the read began is read whole.
        const InitialState got = statefile::read_initial_state(path);
        end = same_state(got, want) || same_state(got, other) ? complete : wrong;
      } catch (const ReadError& e) {
        end = std::string(e.what()).rfind(path + ":", 0) == 0 ? read_error_naming_the_file : wrong;
      } catch (...) {
      }
      ::_exit(end);
    }
    // A moment from the child's start to twice the time of a whole read.
    std::this_thread::sleep_for(read_time * std::uniform_real_distribution<double>(0.0, 2.0)(rng));
    apply(change, path, text);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << name_of(change) << ": signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    const int end = WEXITSTATUS(status);
    ASSERT_TRUE(end == complete || end == read_error_naming_the_file) << name_of(change) << ": status " << end;
    ++ends[end];
  }
  // The moments fall both before and during the read.
  EXPECT_GT(ends[read_error_naming_the_file], 0);
}

// A stop requested through the token ends the split read with WorkStopped.
TEST(ChangingStateFile, StopRequestedEndsTheReadWithWorkStopped) {
  test::ScratchDir dir;
  const std::string path = dir / "state.dat";
  write_file(path, state_of(50));
  StopToken stop;
  EXPECT_EQ(statefile::read_initial_state(path, &stop).bodies.size(), 50u);
  stop.request_stop();
  EXPECT_THROW(statefile::read_initial_state(path, &stop), WorkStopped);
}

}  // namespace
