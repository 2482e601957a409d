#include "statefile/initial_state.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "statefile/number_scanner.h"
#include "statefile/read_error.h"
#include "statefile/split_reading.h"
#include "statefile/state_records.h"
#include "statefile/state_source.h"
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

InitialState read_initial_state(const std::string& path, const StopToken* stop) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ReadError(path, 0, std::string("cannot open: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } const closer{fd};
  const FileSource source(fd, path);
  // A regular file read in pieces on every CPU the process may use; anything
  // else (a pipe, a device) as a stream of unknown length.
  if (source.regular()) return read_initial_state(source, plan_split(source.size(), usable_cpu_count()), stop);
  const FilePtr file = source.stream();
  if (!file) throw ReadError(path, 0, std::string("cannot read: ") + std::strerror(errno));
  return read_initial_state(file.get(), path, 0);
}

}  // namespace tembrix::statefile
