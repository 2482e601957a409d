// The texts of generated working folders, shared by the differential
// targets: parameter files of plausible, mutated or broken fields, and
// free-format files of one (integer, real) record per circle in every
// spelling the run reads; the program started in a folder; a file's bytes
// quoted for a reproducer.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include "parameters/parameter_fields.h"

namespace tembrix::fuzz {

// Spellings of plausible values, per field; the fuzzer picks one or writes raw bytes.
inline const char* const drad_texts[] = {"1.0", "0.75", "1.5D0", "150000", "0.5", "2.0E+00", "0", "-1.0", "1.", "."};
inline const char* const omtot_texts[] = {"2.0D30", "1.989E30", "5.97d24", "2.0+30", "-2.0D30", "0.0", "2.44D+34", "1D300", "1E-300"};
inline const char* const fcen_texts[] = {"0.9", "0.5", "0.99", "1.0", "0.0", "0.3", "90000", "-1D300", "1.5", "-0.2", "0.999999"};
inline const char* const period_texts[] = {"1.0", "0.5", "11.86", "100000", "0.0", "-1.0", "1D-300", "1D300", "2.5e-1"};
inline const char* const eps_texts[] = {"1.0D-12", "1.0E-3", "0.0", "-1.0", "1.0", "1.0D-6", "1-8", ""};
inline const char* const tilt_texts[] = {"0.0", "0.3", "-0.7", "1.2", "3.14159", "1D22", "-0.", "1.5707963267948966"};
inline const char* const dens_texts[] = {"1000.0", "2000.0", "5.5D3", "0.0", "-1000.0", "1D300", "1E-300"};
inline const char* const hval_texts[] = {"0.01", "-123.456", "1D-300", "0", "9999999.0", "1.0E7", "1E-310", "-4.9D-324"};
// An integer field's text in one of its spellings.
inline std::string integer_text(FuzzedDataProvider& in, std::int64_t v) {
  char buf[64];
  // The plain spelling is choice 0, which an input that has run out of bytes takes.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 7: std::snprintf(buf, sizeof buf, "+%lld", static_cast<long long>(v)); break;
    case 1: std::snprintf(buf, sizeof buf, "16#%llX", static_cast<unsigned long long>(v) & 0xFFFFFFFFULL); break;
    case 2: std::snprintf(buf, sizeof buf, "  %lld  ", static_cast<long long>(v)); break;
    case 3: std::snprintf(buf, sizeof buf, "%lld,9", static_cast<long long>(v)); break;
    case 4: std::snprintf(buf, sizeof buf, "0%lld", static_cast<long long>(v)); break;
    case 5: std::snprintf(buf, sizeof buf, v == 0 ? "16#" : "%lld\t", static_cast<long long>(v)); break;
    case 6: return std::to_string(v) + std::string("\0\032", 2);  // code 26 after code 0 ends the file
    default: std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v)); break;
  }
  return buf;
}

inline std::string pick(FuzzedDataProvider& in, const char* const* texts, std::size_t n) {
  return texts[in.ConsumeIntegralInRange<std::size_t>(0, n - 1)];
}
template <std::size_t N>
inline std::string pick(FuzzedDataProvider& in, const char* const (&texts)[N]) {
  return pick(in, texts, N);
}
// Names hold code 0 on purpose, so their lengths are taken from the array.
inline std::string pick_name(FuzzedDataProvider& in) {
  static const std::string names[] = {
      std::string("radii.dat"), std::string("  radii.dat"), std::string("radii.dat\0xx", 12),
      std::string("QxStrfi1.dat"), std::string("ErTembri.dat"), std::string("Tembrix2.dat"),
      std::string("QxStrfi0.dat"), std::string("state.dat"), std::string("  state.dat "),
      std::string("out.bin"), std::string("1i"), std::string("state.dat\0\0\0", 12)};
  return names[in.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)];
}

// One record of the parameter file: a label that fills the columns before the
// field (sometimes up to 9 columns shorter or 7 longer, which moves the field),
// then the field text.
inline std::string parameter_record(FuzzedDataProvider& in, std::string field) {
  constexpr std::size_t label_width = tembrix::field_column - 1;
  std::size_t label = label_width;
  if (in.ConsumeIntegralInRange(0, 15) == 15)
    label = in.ConsumeIntegralInRange<std::size_t>(label_width - 9, label_width + 7);
  std::string line(label, 'x');
  if (in.ConsumeIntegralInRange(0, 7) == 7) line[label / 2] = '\t';
  // Now and then the field becomes raw bytes: mutated or broken.
  if (in.ConsumeIntegralInRange(0, 23) == 23) field = in.ConsumeRandomLengthString(14);
  line += field;
  line += in.ConsumeIntegralInRange(0, 3) == 3 ? "\r\n" : "\n";
  return line;
}

inline std::string parameter_file(FuzzedDataProvider& in, bool large) {
  const int ncirc = in.ConsumeIntegralInRange(1, 12);
  const int nbc = large ? in.ConsumeIntegralInRange(200, 400) : in.ConsumeIntegralInRange(1, 40);
  int maxit = in.ConsumeIntegralInRange(0, 40);
  // Across the history chunk of 3000 when the system is small enough for it.
  if (ncirc <= 3 && in.ConsumeIntegralInRange(0, 15) == 15) maxit = in.ConsumeIntegralInRange(2998, 3002);
  const std::string fields[17] = {
      integer_text(in, ncirc), integer_text(in, nbc), pick(in, drad_texts),
      integer_text(in, in.ConsumeIntegralInRange(0, 2)), pick_name(in), pick(in, omtot_texts),
      pick(in, fcen_texts), integer_text(in, in.ConsumeIntegralInRange(0, 1)),
      integer_text(in, in.ConsumeIntegralInRange(0, 1)), pick(in, period_texts), pick(in, eps_texts),
      integer_text(in, maxit), pick(in, tilt_texts), pick(in, dens_texts), pick(in, hval_texts),
      pick_name(in), integer_text(in, in.ConsumeIntegral<std::int32_t>())};
  std::string file;
  for (const std::string& f : fields) file += parameter_record(in, f);
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 15: file.resize(in.ConsumeIntegralInRange<std::size_t>(0, file.size())); break;  // cut short
    case 14: file += in.ConsumeRandomLengthString(40); break;                           // extra records
    case 13: if (!file.empty()) file.pop_back(); break;                                 // no last line feed
    default: break;
  }
  return file;
}

inline const char* const radius_texts[] = {"1.5E11", "1.9e11", "2.6D11", "3.0+11", "150000000000", "0", "-1E11", "1.5E11", "7.5E10", "1E300"};
inline const char* const phase_texts[] = {"0.0", "0.5", ".25", "3.14159", "-1", "1E22", "0.7853981633974483", "2", "1E-310"};

// A free-format file of one (integer, real) record per circle, give or take a
// few, in varied spellings, or raw bytes.
inline std::string values_file(FuzzedDataProvider& in, const char* const* texts, std::size_t count) {
  if (in.ConsumeIntegralInRange(0, 15) == 15) return in.ConsumeRandomLengthString(200);
  std::string file;
  const int records = 12 + in.ConsumeIntegralInRange(-2, 2);
  for (int k = 1; k <= records; ++k) {
    const std::string v = pick(in, texts, count);
    switch (in.ConsumeIntegralInRange(0, 11)) {
      case 11: file += std::to_string(k) + "," + v + "\n"; break;
      case 1: file += "  " + std::to_string(k) + "\n" + v + "\r\n"; break;
      case 2: file += std::to_string(k) + ",,\n"; break;                    // null: the value stays
      case 3: file += std::to_string(k) + " /\n"; break;                    // slash
      case 4: file += "2*" + v + "\n"; break;                               // repeat count
      case 5: file += "\n" + std::to_string(k) + " " + v + " extra\n"; break;
      case 6: file += in.ConsumeRandomLengthString(12) + "\n"; break;       // broken record
      case 7: file += "16#FFFFFFFF " + v + "\n"; break;                     // beyond the 32-bit range
      case 8: file += "-16#80000000 " + v + "\n"; break;
      default: file += std::to_string(k) + " " + v + "\n"; break;
    }
  }
  return file;
}

// The bytes of a file as a C string literal, for the reproducer in a report.
inline std::string escaped(const std::string& bytes) {
  std::string s = "\"";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);  // the byte's value, 0..255
    char buf[8];
    if (c == '\\' || c == '"') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      s += buf;
    }
  }
  return s + "\"";
}

// Starts `binary` in `dir` with no input, its console to `out` and its errors
// to `err`, in the environment of this process (so that the program's sin,
// cos and pow take the same code path as this process's); its process id.
inline pid_t spawn_program(const std::string& binary, const std::filesystem::path& dir,
                           const std::filesystem::path& out, const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string name = binary;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace tembrix::fuzz
