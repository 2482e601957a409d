#include "statefile/initial_state.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "statefile/mapped_file.h"
#include "statefile/number_scanner.h"
#include "statefile/read_error.h"
#include "statefile/split_reading.h"
#include "statefile/state_records.h"
#include "textio/usable_cpus.h"

namespace tembrix::statefile {

namespace {

const char* const body_item_names[15] = {"mass",       "position x", "position y", "position z", "velocity x",
                                    "velocity y", "velocity z", "reserved",   "reserved",   "reserved",
                                    "reserved",   "reserved",   "reserved",   "radius",     "reserved"};

}  // namespace

InitialState read_initial_state(std::FILE* file, const std::string& name, std::uint64_t size_hint,
                                std::size_t buffer_bytes) {
  NumberScanner in(file, name, buffer_bytes);
  InitialState s;
  s.header = read_header(in);
  const std::size_t n = body_count(in, s.header, size_hint);
  StateBodies& b = s.bodies;
  // A file of known size gets its columns at once; a stream of unknown length
  // keeps the eight used items of each record until the trailer is reached,
  // so that its body count allocates only what it really holds.
  constexpr std::size_t used_items = 8;
  std::vector<double> rows;
  if (size_hint != 0) b.assign_zeros(n);
  for (std::size_t i = 0; i < n; ++i) {
    double r[15];
    for (int item = 0; item < 15; ++item) r[item] = in.real({body_item_names[item], i + 1, item + 1});
    if (size_hint == 0) {
      rows.insert(rows.end(), {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[13]});
      continue;
    }
    b.mass[i] = r[0];
    for (std::size_t c = 0; c < 3; ++c) {
      b.pos[c][i] = r[1 + c];
      b.vel[c][i] = r[4 + c];
    }
    b.radius[i] = r[13];
  }
  if (size_hint == 0) {
    b.assign_zeros(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double* r = &rows[used_items * i];
      b.mass[i] = r[0];
      for (std::size_t c = 0; c < 3; ++c) {
        b.pos[c][i] = r[1 + c];
        b.vel[c][i] = r[4 + c];
      }
      b.radius[i] = r[7];
    }
  }
  s.trailer = read_trailer(in, s.header.nbtot());
  return s;
}

InitialState read_initial_state(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) throw ReadError(path + ": cannot open: " + std::strerror(errno));
  struct stat st {};
  std::uint64_t size = 0;
  if (::fstat(::fileno(file.get()), &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::uint64_t>(st.st_size);
  if (size == 0 && S_ISREG(st.st_mode)) throw ReadError(path + ":1: expected the header, found an empty file");
  if (size != 0) {
    // The whole file in memory, read on every CPU the process may use.
    const MappedFile mapped(::fileno(file.get()), static_cast<std::size_t>(size));
    if (mapped.mapped()) return read_initial_state(mapped.bytes(), path, plan_split(mapped.bytes().size(), usable_cpu_count()));
  }
  return read_initial_state(file.get(), path, size);
}

}  // namespace tembrix::statefile
