/*
 * Writes the bodies as CSV by formatting each row straight into one byte buffer with std::to_chars
 * and handing the buffer to fwrite whenever it passes csv_block bytes. After the last row it
 * flushes, fsyncs and closes the file, throwing on any failed step.
 */
#include "inspect/csv_export.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace tembrix::inspect {

void write_csv(const statefile::InitialState& state, CsvUnits units, const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  // strerror(errno) is read at the moment of the failure, so the message names the error of the
  // call that just failed.
  const auto fail = [&path] { throw std::runtime_error(path + ": cannot write: " + std::strerror(errno)); };
  if (!file) fail();
  const statefile::StateBodies& b = state.bodies;
  const bool si = units == CsvUnits::si;
  const double mass_unit = state.trailer.mtot;
  const double length_unit = state.trailer.lunit;
  const double speed_factor = state.trailer.vunit;

  // Flushing as soon as used reaches csv_block means a row starts below csv_block, so this margin
  // holds a full row: 249 bytes for nine values, eight commas and the line end.
  constexpr std::size_t longest_row = 9 * 25 + 24;  // nine numbers of at most 24 characters, commas, line end
  std::vector<char> block(csv_block + longest_row);
  std::size_t used = 0;
  const auto flush = [&] {
    if (used > 0 && std::fwrite(block.data(), 1, used, file.get()) != used) fail();
    used = 0;
  };
  const auto put = [&](double v) {
    const auto r = std::to_chars(block.data() + used, block.data() + block.size(), v);
    used = static_cast<std::size_t>(r.ptr - block.data());
  };
  const char header[] = "id,mass,x,y,z,vx,vy,vz,radius\n";
  // sizeof header - 1 leaves out the string's terminating NUL.
  std::memcpy(block.data(), header, sizeof header - 1);
  used = sizeof header - 1;
  for (std::size_t i = 0; i < b.size(); ++i) {
    // The id is i + 1, so the first body in file order is 1.
    used = static_cast<std::size_t>(std::to_chars(block.data() + used, block.data() + block.size(), i + 1).ptr -
                                    block.data());
    block[used++] = ',';
    put(si ? b.mass[i] * mass_unit : b.mass[i]);
    for (int c = 0; c < 3; ++c) {
      block[used++] = ',';
      put(si ? b.pos[static_cast<std::size_t>(c)][i] * length_unit : b.pos[static_cast<std::size_t>(c)][i]);
    }
    for (int c = 0; c < 3; ++c) {
      block[used++] = ',';
      put(si ? b.vel[static_cast<std::size_t>(c)][i] / speed_factor : b.vel[static_cast<std::size_t>(c)][i]);
    }
    block[used++] = ',';
    put(si ? b.radius[i] * length_unit : b.radius[i]);
    block[used++] = '\n';
    if (used >= csv_block) flush();
  }
  flush();
  // fsync after fflush, so the rows are on disk before the write counts as done.
  if (std::fflush(file.get()) != 0 || ::fsync(::fileno(file.get())) != 0) fail();
  // release() keeps the unique_ptr from closing the file a second time; fclose's result is checked
  // because it can report a write that failed late.
  if (std::fclose(file.release()) != 0) fail();
}

}  // namespace tembrix::inspect
