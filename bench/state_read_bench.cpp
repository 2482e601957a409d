// Reading an initial-state file with the C++ reader, against one pass of
// std::from_chars over the same bytes on one core (the least any reader of
// its numbers does), and the same reader on one thread and the token scanner
// alone on one core beside them. The file
// is named by the environment variable TEMBRIX2_STATE; bench/state_read.sh
// makes the largest one (1,000,001 bodies, about 385 MB), runs this and prints
// the ratios, as bench/python_load.sh does for the Python package. Without it
// (the smoke run) a state of one body is written and read.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "statefile/initial_state.h"
#include "statefile/split_reading.h"
#include "statefile/state_source.h"

namespace {

// A state of one body, in the temporary folder; its path.
std::string one_body_state() {
  const auto path = std::filesystem::temp_directory_path() / "state_read_bench_one_body.dat";
  std::ofstream(path) << "0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.01 1 1 1 1.0 0.5 0.25 1\n"
                         "1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.1 0.0\n"
                         "1 1 1.0 1.0 1.0 0 0 0 0 0 0 0 0 0 0\n";
  return path.string();
}

const std::string& state_path() {
  static const std::string path = [] {
    const char* named = std::getenv("TEMBRIX2_STATE");
    return named != nullptr ? std::string(named) : one_body_state();
  }();
  return path;
}

// The reader as the companions and the Python package call it: read in
// pieces with pread, split over the CPUs the process may use.
// The state read is freed after the timed iteration, as the from_chars pass
// frees nothing while timed.
void BM_ReadInitialState(benchmark::State& st) {
  tembrix::statefile::InitialState s;
  for (auto _ : st) {
    s = tembrix::statefile::read_initial_state(state_path());
    benchmark::DoNotOptimize(s.bodies.mass.data());
  }
  st.counters["bodies"] = static_cast<double>(s.bodies.size());
}

// The same reader held to one thread: what it costs a core, against the pass
// below, whatever else the machine runs.
void BM_ReadOnOneThread(benchmark::State& st) {
  tembrix::statefile::InitialState s;
  for (auto _ : st) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(state_path().c_str(), "rb"), std::fclose);
    const tembrix::statefile::FileSource source(::fileno(file.get()), state_path());
    s = tembrix::statefile::read_initial_state(source, {1, source.size()});
    benchmark::DoNotOptimize(s.bodies.mass.data());
  }
}

// The token scanner alone on one core, through a stream.
void BM_ReadWithScanner(benchmark::State& st) {
  tembrix::statefile::InitialState s;
  for (auto _ : st) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(state_path().c_str(), "rb"), std::fclose);
    const auto size = std::filesystem::file_size(state_path());
    s = tembrix::statefile::read_initial_state(file.get(), state_path(), size);
    benchmark::DoNotOptimize(s.bodies.mass.data());
  }
}

// One pass of std::from_chars over the file's bytes, already in memory, on
// one core: skip the separators, read a double, and so on to the end (the
// integers of the header and trailer read as doubles too).
void BM_FromCharsPass(benchmark::State& st) {
  std::ifstream in(state_path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t numbers = 0;
  for (auto _ : st) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    double sum = 0.0;
    numbers = 0;
    for (;;) {
      while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
      if (p == end) break;
      double v = 0.0;
      const auto [stop, ec] = std::from_chars(p, end, v);
      if (ec != std::errc() || stop == p) break;
      sum += v;
      ++numbers;
      p = stop;
    }
    benchmark::DoNotOptimize(sum);
  }
  st.counters["numbers"] = static_cast<double>(numbers);
}

// Whole-file reads: each timed on its own.
// The reader's CPU time is that of all its threads.
BENCHMARK(BM_ReadInitialState)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ReadOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ReadWithScanner)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_FromCharsPass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
