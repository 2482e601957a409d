// Reading an initial-state file with the C++ reader, the figure that loading it
// through the Python package (bench/python_load.sh) is measured against. The
// file is named by the environment variable TEMBRIX2_STATE; the script makes
// the largest one (1,000,001 bodies, about 385 MB) and runs this. Without it
// (the smoke run) a state of one body is written and read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "statefile/initial_state.h"

namespace {

// A state of one body, in the temporary folder; its path.
std::string one_body_state() {
  const auto path = std::filesystem::temp_directory_path() / "state_read_bench_one_body.dat";
  std::ofstream(path) << "0.0 1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.01 1 1 1 1.0 0.5 0.25 1\n"
                         "1.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.1 0.0\n"
                         "1 1 1.0 1.0 1.0 0 0 0 0 0 0 0 0 0 0\n";
  return path.string();
}

void BM_ReadInitialState(benchmark::State& st) {
  const char* named = std::getenv("TEMBRIX2_STATE");
  const std::string path = named != nullptr ? named : one_body_state();
  std::size_t bodies = 0;
  for (auto _ : st) {
    const tembrix::statefile::InitialState s = tembrix::statefile::read_initial_state(path);
    bodies = s.bodies.size();
    benchmark::DoNotOptimize(s.bodies.mass.data());
  }
  st.counters["bodies"] = static_cast<double>(bodies);
}
// Whole-file reads: a few, each timed on its own.
BENCHMARK(BM_ReadInitialState)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
