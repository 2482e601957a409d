// Differential target: from the fuzzer's bytes a working directory is built (a
// parameter file, valid, mutated or broken; a radii file and a phase file;
// sometimes files left by an earlier run), the real program runs in it, and
// the plain model of a whole run (tests/e2e) runs on the same files. The
// program is the tembrix2 binary of this build, or the one named by
// TEMBRIX_DIFF_BINARY (a release build of g++, say); with
// TEMBRIX_DIFF_IN_PROCESS set it is the driver linked into this target, with
// the sanitizers, run in a forked child (slower). Every file of the directory afterwards, byte for byte, the
// console and the exit status must agree; a sanitizer report or a signal in
// the child counts as a failure too.
//
// Sizes stay small (at most 12 circles of 40 bodies) so that many inputs run
// per second; one input in sixteen asks for up to 400 bodies per circle, which
// puts the initial-state file across the 1 MiB write block and across several
// blocks of bodies at little cost.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/driver.h"
#include "e2e/pipeline_model.h"
#include "folder_texts.h"
#include "fuzz_support.h"
#include "model/run_parameters.h"
#include "parameters/parameter_fields.h"

namespace {

using namespace tembrix::fuzz;
using tembrix::test::ModelFiles;
using tembrix::test::ModelRun;

// Inside the fuzzers' scratch folder (fuzz_support.h, removed at exit; a
// child ends by _exit and leaves it alone): the working directory of a run, and
// beside it the files that catch its console and error text.
std::filesystem::path run_dir() { return tembrix::fuzz::scratch_dir() / "run"; }
std::filesystem::path console_file() { return tembrix::fuzz::scratch_dir() / "console"; }
std::filesystem::path errors_file() { return tembrix::fuzz::scratch_dir() / "errors"; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

ModelFiles working_directory(FuzzedDataProvider& in) {
  ModelFiles files;
  const bool large = in.ConsumeIntegralInRange(0, 15) == 15;
  files["Tembrix2.dat"] = parameter_file(in, large);
  if (in.ConsumeBool()) files["radii.dat"] = values_file(in, radius_texts, std::size(radius_texts));
  if (in.ConsumeBool()) files["QxStrfi0.dat"] = values_file(in, phase_texts, std::size(phase_texts));
  // Files of an earlier run, which this run must replace or leave alone.
  if (in.ConsumeIntegralInRange(0, 3) == 3) files["state.dat"] = "from an earlier run\n";
  if (in.ConsumeIntegralInRange(0, 3) == 3) files["ErTembri.dat"] = "old report\r\n";
  return files;
}

// ---- Running the driver -------------------------------------------------------

struct DriverRun {
  int status = -1;  // exit status; -1 after a signal
  std::string console, errors;
  ModelFiles files;
};

DriverRun run_driver(const ModelFiles& before) {
  const std::filesystem::path dir = run_dir();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  for (const auto& [name, bytes] : before) {
    std::ofstream f(dir / name, std::ios::binary);
    f << bytes;
  }
  const std::filesystem::path out = console_file(), err = errors_file();
  pid_t pid = 0;
  if (std::getenv("TEMBRIX_DIFF_IN_PROCESS") == nullptr) {
    // The program itself, started afresh: far cheaper than a fork of this
    // sanitized process, whose mappings make every fork slow.
    static const std::string binary =
        std::getenv("TEMBRIX_DIFF_BINARY") ? std::getenv("TEMBRIX_DIFF_BINARY") : TEMBRIX2_BINARY;
    pid = tembrix::fuzz::spawn_program(binary, dir, out, err);
  } else {
    // The driver of this process, with the sanitizers, in a child.
    pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
      const int in_fd = ::open("/dev/null", O_RDONLY);
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in_fd < 0 || out_fd < 0 || err_fd < 0 || ::chdir(dir.c_str()) != 0) ::_exit(120);
      ::dup2(in_fd, 0);
      ::dup2(out_fd, 1);
      ::dup2(err_fd, 2);
      ::alarm(30);  // a run that hangs ends by a signal, which counts as a failure
      char name[] = "tembrix2";
      char* argv[] = {name, nullptr};
      ::_exit(tembrix::run(1, argv));
    }
  }
  int wstatus = 0;
  // The fuzzer's timer signal interrupts the wait; only the child's end counts.
  while (::waitpid(pid, &wstatus, 0) < 0)
    if (errno != EINTR) std::abort();
  DriverRun r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.console = read_file(out);
  r.errors = read_file(err);
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    r.files[entry.path().filename().string()] = read_file(entry.path());
  return r;
}

const ModelFiles* current_input = nullptr;

[[noreturn]] void report_difference(const std::string& what, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "differential mismatch: %s\n", what.c_str());
  if (current_input)
    for (const auto& [name, bytes] : *current_input)
      std::fprintf(stderr, "input file %s: %s\n", name.c_str(), escaped(bytes).c_str());
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const std::size_t from = at < 80 ? 0 : at - 80;
  std::fprintf(stderr, "sizes %zu (driver) and %zu (model), first difference at byte %zu\n", got.size(),
               want.size(), at);
  std::fprintf(stderr, "driver: [%s]\nmodel:  [%s]\n", got.substr(from, 200).c_str(), want.substr(from, 200).c_str());
  // abort() skips the exit handler that removes the scratch directory.
  std::error_code ignored;
  std::filesystem::remove_all(tembrix::fuzz::scratch_dir(), ignored);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const ModelFiles before = working_directory(in);
  current_input = &before;

  // The sizes this target runs: refuse what would make one input slow. The
  // parameters are read as the model reads them; a read error is cheap.
  tembrix::test::PlainParameters p;
  if (tembrix::test::plain_read_parameters(before.at("Tembrix2.dat"), p)) {
    const bool counts_refused =
        p.ncirc < 1 || p.ncirc > tembrix::max_circles || p.nbc < 1 || p.nbc > tembrix::max_bodies_per_circle;
    if (!counts_refused && (p.ncirc > 12 || p.nbc > 400 || p.maxit > 3100)) return 0;
  }

  const ModelRun want = tembrix::test::model_run(before);
  if (want.needs_name) return 0;  // the name would come from the console
  const DriverRun got = run_driver(before);

  if (got.errors.find("Sanitizer") != std::string::npos || got.errors.find("runtime error") != std::string::npos)
    report_difference("sanitizer report from the driver", got.errors, "");
  if (got.status != want.status)
    report_difference("exit status " + std::to_string(got.status) + " (driver) vs " + std::to_string(want.status) +
                          " (model)" + (want.arithmetic_fault ? std::string(" after an arithmetic fault") : "") +
                          "; driver's standard error follows",
                      got.errors, "");
  if (got.console != want.console) report_difference("console", got.console, want.console);
  std::string got_names, want_names;
  for (const auto& f : got.files) got_names += f.first + " ";
  for (const auto& f : want.files) want_names += f.first + " ";
  if (got_names != want_names) report_difference("the files of the directory", got_names, want_names);
  for (const auto& [name, bytes] : want.files)
    if (got.files.at(name) != bytes) report_difference("file " + name, got.files.at(name), bytes);
  return 0;
}
