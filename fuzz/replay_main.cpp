// Replays fuzz inputs without libFuzzer: main() hands every file of the folders
// (and every file) named on the command line to LLVMFuzzerTestOneInput, one
// call per file as the fuzzer makes it, so that ctest runs the committed
// corpora with g++, under the sanitizers of the asan preset and with clang. A
// violated property aborts, as it would end the fuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path arg = argv[a];
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(arg);
    }
  }
  // A missing or empty corpus must not pass as replayed.
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const std::filesystem::path& input : inputs) {
    std::ifstream f(input, std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that AddressSanitizer sees a read past its end.
    const auto copy = std::make_unique<std::uint8_t[]>(bytes.size() + (bytes.empty() ? 1 : 0));
    std::copy(bytes.begin(), bytes.end(), copy.get());
    // The input's name on standard error first: a crash then names it.
    std::fprintf(stderr, "%s\n", input.c_str());
    LLVMFuzzerTestOneInput(copy.get(), bytes.size());
  }
  // Standard error: the targets send standard output to /dev/null.
  std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
  return 0;
}
