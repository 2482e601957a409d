// Arbitrary bytes as an initial-state file and as a ring table. The readers
// either return a whole result or throw one ReadError naming the file; the
// result does not depend on the read buffer's size or on whether the file's
// size is known, and the split reader gives the same state or the same error
// however it cuts the bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "statefile/initial_state.h"
#include "statefile/read_error.h"
#include "statefile/ring_table.h"
#include "statefile/split_reading.h"

namespace {

using namespace tembrix;

std::optional<statefile::InitialState> read_state(const std::uint8_t* data, std::size_t size, bool sized,
                                                  std::size_t buffer, std::string& error) {
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  fuzz::require(f != nullptr, "fmemopen");
  std::optional<statefile::InitialState> s;
  try {
    s = statefile::read_initial_state(f, "fuzz.dat", sized ? size : 0, buffer);
  } catch (const statefile::ReadError& e) {
    fuzz::require(std::strncmp(e.what(), "fuzz.dat:", 9) == 0, "an error names the file and line");
    error = e.what();
  }
  std::fclose(f);
  return s;
}

std::optional<statefile::InitialState> read_split(const std::uint8_t* data, std::size_t size,
                                                  statefile::ReadSplit split, std::string& error) {
  try {
    return statefile::read_initial_state({reinterpret_cast<const char*>(data), size}, "fuzz.dat", split);
  } catch (const statefile::ReadError& e) {
    error = e.what();
  }
  return std::nullopt;
}

bool same(const statefile::InitialState& a, const statefile::InitialState& b) {
  const auto eq = [](std::span<const double> x, std::span<const double> y) {
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
  };
  return std::memcmp(a.header.reals.data(), b.header.reals.data(), sizeof(double) * 20) == 0 &&
         a.header.integers == b.header.integers && eq(a.bodies.mass, b.bodies.mass) &&
         eq(a.bodies.pos[2], b.bodies.pos[2]) && eq(a.bodies.vel[0], b.bodies.vel[0]) &&
         eq(a.bodies.radius, b.bodies.radius) && a.trailer.itag == b.trailer.itag && a.trailer.fixed == b.trailer.fixed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen takes no empty buffer; the tests cover the empty file
  std::string error;
  std::string unsized_error;
  const auto whole = read_state(data, size, true, 4096, error);
  const auto unsized = read_state(data, size, false, 128, unsized_error);
  fuzz::require(whole.has_value() == unsized.has_value(), "a known size changes only when the error comes");
  // Pieces from a few bytes (cut inside numbers) to more than the input, on two threads.
  for (const std::size_t piece : {std::size_t{3}, std::size_t{40}, size + 1}) {
    std::string split_error;
    const auto split = read_split(data, size, {2, piece}, split_error);
    fuzz::require(split.has_value() == whole.has_value() && split_error == error,
                  "the split reader gives the stream reader's state or error");
    if (split) fuzz::require(same(*split, *whole), "the split reader reads the same state");
  }
  if (whole) {
    fuzz::require(same(*whole, *unsized), "the buffer size does not change the result");
    const auto n = static_cast<std::size_t>(whole->header.nbtot());
    fuzz::require(whole->bodies.size() == n && whole->bodies.vel[2].size() == n && whole->trailer.nbtot == whole->header.nbtot(),
                  "a state holds nbtot bodies");
  }
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  fuzz::require(f != nullptr, "fmemopen");
  try {
    const auto rows = statefile::read_ring_table(f, "rings.dat", 128);
    fuzz::require(!rows.empty(), "a ring table has a ring");
  } catch (const statefile::ReadError& e) {
    fuzz::require(std::strncmp(e.what(), "rings.dat:", 10) == 0, "an error names the file and line");
  }
  std::fclose(f);
  return 0;
}
