// The run under an address-space limit: memory running out anywhere ends it
// with its own diagnostic and status 1, and every file it leaves is a file
// of the normal run, byte for byte: none is left half written.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e_support.h"
#include "parameter_text.h"

namespace tembrix::test {
namespace {

const std::string binary = TEMBRIX2_BINARY;
const std::string out_of_memory_text =
    "\r\nrun-time error: memory ran out\r\n- the run needs more memory than the system gives it\r\n";

// Every file of a directory with its bytes.
std::map<std::string, std::string> contents(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& name : dir.files()) files[name] = dir.read(name);
  return files;
}

// AddressSanitizer reserves terabytes of address space at its start: a
// sanitized program cannot run under an address-space limit at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_reserved = true;
#else
constexpr bool address_space_reserved = false;
#endif

// The run of dir's parameter file with at most `bytes` of address space.
RunResult run_limited(const ScratchDir& dir, std::size_t bytes) {
  return run_in(dir.path(), "/usr/bin/prlimit", {"--as=" + std::to_string(bytes), binary});
}

// True when the limit stopped the program's loader, before the run began.
bool loader_failed(const RunResult& r) {
  return r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos;
}

// A set-up of every file kind (report, phases, history, ring table, a state
// file of several blocks written by helper threads), fast to run: run at
// rising limits, each failing run ends on the memory path, from before the
// first file to the last one, and leaves only complete files.
TEST(OutOfMemory, EveryFileLeftIsComplete) {
  if (address_space_reserved) GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "no prlimit (util-linux)";
  Parameters p;
  p.ncirc = "16";
  p.nbc = "768";
  p.iphase = "1";
  p.maxit = "2";
  ScratchDir normal;
  normal.write("Tembrix2.dat", p.text());
  ASSERT_EQ(run_in(normal.path(), binary).status, 0);
  const auto complete = contents(normal);

  int memory_failures = 0;
  int with_files = 0;  // failures after the run had written a file
  bool succeeded = false;
  // 256 KiB steps: finer than any buffer of the run, so every allocation point is met.
  for (std::size_t limit = std::size_t{4} << 20; limit <= std::size_t{256} << 20 && !succeeded;
       limit += std::size_t{256} << 10) {
    ScratchDir dir;
    dir.write("Tembrix2.dat", p.text());
    const RunResult r = run_limited(dir, limit);
    if (loader_failed(r)) continue;
    SCOPED_TRACE("limit " + std::to_string(limit) + " bytes");
    if (r.status == 0) {
      succeeded = true;
      EXPECT_TRUE(contents(dir) == complete) << "a run that ended normally differs from the unlimited one";
      break;
    }
    ++memory_failures;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, out_of_memory_text);
    const auto left = contents(dir);
    if (left.size() > 1) ++with_files;
    for (const auto& [name, bytes] : left) {
      const auto it = complete.find(name);
      ASSERT_NE(it, complete.end()) << name << " is no file of the normal run";
      EXPECT_TRUE(bytes == it->second) << name << " is left incomplete (" << bytes.size() << " of "
                                       << it->second.size() << " bytes)";
    }
  }
  EXPECT_TRUE(succeeded) << "no limit up to 256 MiB let the run end";
  EXPECT_GT(memory_failures, 0) << "no limit met the run itself";
  EXPECT_GT(with_files, 0) << "no limit met the run after its first file";
}

// The largest set-up needs far more than 20 MB: the run stops at its tables,
// before any file but the parameter file is touched.
TEST(OutOfMemory, TheLargestSetUpStopsBeforeAnyFile) {
  if (address_space_reserved) GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
  Parameters p;
  p.ncirc = "1000";
  p.nbc = "1000";
  ScratchDir dir;
  dir.write("Tembrix2.dat", p.text());
  const RunResult r = run_limited(dir, std::size_t{20} << 20);
  ASSERT_FALSE(loader_failed(r)) << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, out_of_memory_text);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.files(), std::vector<std::string>{"Tembrix2.dat"});
}

}  // namespace
}  // namespace tembrix::test
