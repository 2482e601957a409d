// Differential target of the solve against the run: from the fuzzer's bytes a
// working folder is built (a parameter file, a radii file and a phase file in
// every free-format form the run reads: `/`, `,`, `r*` repeats, CR LF, blank
// lines, tabs, files cut short or running on, a value over 519 characters;
// and in place of the radii or phase file a directory, /dev/zero or /dev/null
// by a symbolic link, or nothing), the tembrix2 binary runs in it, and the
// solve of the same folder runs in this process (read_solve_input, solve).
// Their outcome, their message and the ring-table bytes (QxNcRMEr.dat against
// ring_table_text) must agree; a solve that throws (bad_alloc from an
// unbounded read, an error that names no file) is a difference too.
//
// No FIFO stands in place of an input: the run opens its inputs for reading,
// and a FIFO without a writer would hold the run (and the solve) for ever.
//
// An input that begins with "#folder\n" describes the folder literally (see
// literal_folder), so that the committed corpus holds readable known cases;
// any other input is read by FuzzedDataProvider.
//
// Sizes stay small (at most 12 circles of 40 bodies), so many inputs run per
// second.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "folder_texts.h"
#include "fuzz_support.h"
#include "model/run_parameters.h"
#include "parameters/parameter_file.h"
#include "parameters/parameter_fields.h"
#include "solve/run_outcome.h"
#include "solve/solution.h"
#include "solve/solve.h"
#include "solve/solve_input.h"
#include "textio/fault_flags.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLVE_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOLVE_FUZZ_ASAN 1
#endif

#ifdef SOLVE_FUZZ_ASAN
// An unbounded read (the solve of a radii file that is /dev/zero) ends at the
// first allocation over 1 GiB with a report, instead of filling the machine.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

namespace {

using namespace tembrix::fuzz;
using tembrix::solve::Outcome;

std::filesystem::path run_dir() { return scratch_dir() / "run"; }
std::filesystem::path console_file() { return scratch_dir() / "console"; }
std::filesystem::path errors_file() { return scratch_dir() / "errors"; }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// What stands at a name of the folder.
enum class Kind { file, directory, dev_zero, dev_null };

struct Entry {
  Kind kind = Kind::file;
  std::string bytes;  // a file's
};

using Folder = std::map<std::string, Entry>;

// ---- The folder ------------------------------------------------------------

// A value text longer than the run takes (519 characters).
std::string overlong_value(FuzzedDataProvider& in) {
  return std::string(static_cast<std::size_t>(in.ConsumeIntegralInRange(520, 700)), '1');
}

// A radii or phase file: the shared records, then now and then a form the
// run reads in its own way laid over them.
std::string hostile_values(FuzzedDataProvider& in, const char* const* texts, std::size_t count) {
  std::string file = values_file(in, texts, count);
  switch (in.ConsumeIntegralInRange(0, 11)) {
    case 1: file = "1 " + overlong_value(in) + "\n" + file; break;            // the first value too long
    case 2: file = "1 0.5\n2 /\n" + file; break;                             // the second record ends at once
    case 3: file = "\n\n \t\n" + file; break;                                // blank lines first
    case 4: {                                                                 // tabs for blanks
      for (char& c : file) c = c == ' ' ? '\t' : c;
      break;
    }
    case 5: {                                                                 // CR LF throughout
      std::string crlf;
      for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      file = crlf;
      break;
    }
    case 6: file = "3*1.5E11\n" + file; break;                               // a repeat over records
    case 7: file = "1 2*\n" + file; break;                                   // a repeat of nulls
    case 8: file.resize(in.ConsumeIntegralInRange<std::size_t>(0, file.size())); break;  // cut short
    case 9: file = ""; break;
    default: break;
  }
  return file;
}

// What stands at the name of an input: mostly a file, else one of the others.
Entry input_entry(FuzzedDataProvider& in, const char* const* texts, std::size_t count) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 12: return {Kind::directory, {}};
    case 13: return {Kind::dev_zero, {}};
    case 14: return {Kind::dev_null, {}};
    default: return {Kind::file, hostile_values(in, texts, count)};
  }
}

Folder generated_folder(FuzzedDataProvider& in) {
  Folder folder;
  std::string parameters = parameter_file(in, false);
  if (in.ConsumeIntegralInRange(0, 15) == 15) {
    // A field over 519 characters.
    parameters.insert(std::min(parameters.size(), tembrix::field_column - 1 + 60 * 2), overlong_value(in));
  }
  folder["Tembrix2.dat"] = {Kind::file, parameters};
  // The radii at the name the parameter file most often gives; the phase
  // file at its fixed name; either may be missing.
  if (in.ConsumeIntegralInRange(0, 7) != 7) folder["radii.dat"] = input_entry(in, radius_texts, std::size(radius_texts));
  if (in.ConsumeIntegralInRange(0, 7) != 7) folder["QxStrfi0.dat"] = input_entry(in, phase_texts, std::size(phase_texts));
  return folder;
}

// A folder written out literally: after the line "#folder", entries each
// begun by a line "@NAME KIND" (KIND: file, dir, zero, null), a file's bytes
// on the lines that follow, up to the line end before the next "@" that
// begins a line (the last file's bytes run to the end of the input).
Folder literal_folder(std::string_view text) {
  Folder folder;
  std::size_t at = text.find('\n');
  while (at != std::string_view::npos && at + 1 < text.size() && text[at + 1] == '@') {
    const std::size_t line_end = text.find('\n', at + 1);
    const std::string_view head = text.substr(at + 2, (line_end == std::string_view::npos ? text.size() : line_end) - at - 2);
    const std::size_t blank = head.find(' ');
    const std::string name(head.substr(0, blank));
    const std::string_view kind = blank == std::string_view::npos ? "file" : head.substr(blank + 1);
    const std::size_t next = line_end == std::string_view::npos ? std::string_view::npos : text.find("\n@", line_end);
    Entry e;
    e.kind = kind == "dir" ? Kind::directory : kind == "zero" ? Kind::dev_zero : kind == "null" ? Kind::dev_null : Kind::file;
    if (line_end != std::string_view::npos) {
      const std::size_t end = next == std::string_view::npos ? text.size() : next + 1;
      e.bytes = std::string(text.substr(line_end + 1, end - line_end - 1));
    }
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..") folder[name] = e;
    at = next;
  }
  return folder;
}

void lay_out(const Folder& folder) {
  const std::filesystem::path dir = run_dir();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  // An entry the file system refuses (a name over 255 bytes) is left out, as
  // a file that cannot be written is: both answers see the same folder.
  std::error_code refused;
  for (const auto& [name, e] : folder) {
    const std::filesystem::path path = dir / name;
    switch (e.kind) {
      case Kind::file: std::ofstream(path, std::ios::binary) << e.bytes; break;
      case Kind::directory: std::filesystem::create_directory(path, refused); break;
      case Kind::dev_zero: std::filesystem::create_symlink("/dev/zero", path, refused); break;
      case Kind::dev_null: std::filesystem::create_symlink("/dev/null", path, refused); break;
    }
  }
}

// ---- The two answers -------------------------------------------------------

struct Answer {
  Outcome outcome = Outcome::fault;
  std::string message;     // the run's message, the solve's detail
  std::string ring_table;  // QxNcRMEr.dat's bytes (empty when none was written)
  std::string errors;      // the run's standard error, for the failure's note
  int fault_flags = 0;     // the solve's
  double mtot = 0.0;       // the solve's total mass, kg
  bool total_or_fault = false;  // the run's: an invalid operation after the ring table (see run_answer)
  tembrix::solve::Solution classified;  // the run as tembrix::solve::run_outcome classifies it
  std::string broken;      // the solve's: why its answer stands for none (it threw, say)
};

// The run's answer as its exit status, console, errors and files show it:
// status 0 is ok; a record of negative mass or of the parameter file's read
// error on the console (its message: the console's text); a count refused on
// standard error (that line); a run-time error F00xx of an input file (its
// message: those lines) is the read error of that file; an arithmetic fault
// after a complete ring table is the negative total mass or a fault of a
// later phase, which the files cannot tell apart (only the program's own
// total can: near zero, the printed ring table re-sums to either sign), so
// either is taken when the solve's total has the matching sign; anything
// else a fault (its message: standard error).
Answer run_answer(const Folder& folder) {
  lay_out(folder);
  static const std::string binary = TEMBRIX2_BINARY;
  const pid_t pid = spawn_program(binary, run_dir(), console_file(), errors_file());
  int wstatus = 0;
  // The fuzzer's timer signal interrupts the wait; only the child's end counts.
  while (::waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) std::abort();
  }
  Answer a;
  const std::string console = read_file(console_file());
  a.errors = read_file(errors_file());
  const std::filesystem::path rings = run_dir() / "QxNcRMEr.dat";
  const bool ring_table = std::filesystem::is_regular_file(rings);
  if (ring_table) a.ring_table = read_file(rings);
  a.message = a.errors;
  if (!WIFEXITED(wstatus)) {
    a.message = "ended by signal " + std::to_string(WTERMSIG(wstatus));
  } else if (WEXITSTATUS(wstatus) == 0) {
    a.outcome = Outcome::ok;
    a.message.clear();
  } else if (console.find("*05Qx Computing Error") != std::string::npos) {
    a.outcome = Outcome::negative_mass;
    a.message = console;
  } else if (console.find("*01Qx Error reading") != std::string::npos) {
    a.outcome = Outcome::read_error;
    a.message = console;
  } else if (a.errors.rfind("tembrix2: parameter ", 0) == 0) {
    a.outcome = Outcome::refused;
  } else if (a.errors.find("run-time error F00") != std::string::npos) {
    a.outcome = Outcome::read_error;
  } else if (ring_table && a.errors.find("invalid floating-point operation") != std::string::npos &&
             a.errors.find("arithmetic fault") != std::string::npos) {
    a.outcome = Outcome::negative_total_mass;
    a.total_or_fault = true;
  }
  // The classifier tembrix2.run and the sweep use, on the folder as the run left it.
  a.classified = tembrix::solve::run_outcome(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -WTERMSIG(wstatus), console,
                                             a.errors, run_dir());
  return a;
}

#ifndef SOLVE_FUZZ_ASAN
// Bounds the address space of this process while it lives (a build without
// AddressSanitizer, whose shadow memory needs more): an unbounded read throws
// std::bad_alloc at 1 GiB beyond what the process held, instead of filling
// the machine.
class AddressSpaceBound {
 public:
  AddressSpaceBound() {
    if (::getrlimit(RLIMIT_AS, &old_) != 0) return;
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlim_t bound = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    rlimit lower = old_;
    lower.rlim_cur = old_.rlim_cur == RLIM_INFINITY ? bound : std::min(old_.rlim_cur, bound);
    set_ = ::setrlimit(RLIMIT_AS, &lower) == 0;
  }
  ~AddressSpaceBound() {
    if (set_) ::setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceBound(const AddressSpaceBound&) = delete;
  AddressSpaceBound& operator=(const AddressSpaceBound&) = delete;

 private:
  rlimit old_{};
  bool set_ = false;
};
#endif

// The solve of the folder's parameter file, in this process.
Answer solve_answer() {
  Answer a;
#ifndef SOLVE_FUZZ_ASAN
  const AddressSpaceBound bound;
#endif
  try {
    const tembrix::solve::Solution s = tembrix::solve::solve(tembrix::solve::read_solve_input(run_dir() / "Tembrix2.dat"));
    a.outcome = s.outcome;
    a.message = s.detail;
    a.ring_table = tembrix::solve::ring_table_text(s);
    a.fault_flags = s.fault_flags;
    a.mtot = s.mtot;
    if (s.outcome == Outcome::negative_total_mass && !(s.mtot < 0.0)) a.broken = "a negative total mass that is not below 0";
  } catch (const std::bad_alloc&) {
    a.broken = "the solve threw std::bad_alloc";
  } catch (const std::exception& e) {
    a.broken = std::string("the solve threw: ") + e.what();
  }
  return a;
}

// The words of a message: its text without blanks and line ends (the console
// wraps a record over lines; a solve's detail is one line).
std::string words(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
  }
  return out;
}

const Folder* current_input = nullptr;

[[noreturn]] void report_difference(const std::string& what, const Answer& run, const Answer& solve) {
  std::fprintf(stderr, "solve/run mismatch: %s\n", what.c_str());
  if (current_input != nullptr) {
    for (const auto& [name, e] : *current_input) {
      const char* kinds[] = {"file", "dir", "zero", "null"};
      std::fprintf(stderr, "input %s (%s): %s\n", name.c_str(), kinds[static_cast<int>(e.kind)], escaped(e.bytes).c_str());
    }
  }
  std::fprintf(stderr, "run:   %s [%s]\nsolve: %s [%s]\n", tembrix::solve::outcome_name(run.outcome), run.message.c_str(),
               tembrix::solve::outcome_name(solve.outcome), solve.message.c_str());
  std::fprintf(stderr, "solve: mtot %.17g kg, fault flags %d; run_outcome: %s [%s]\n", solve.mtot, solve.fault_flags,
               tembrix::solve::outcome_name(run.classified.outcome), run.classified.detail.c_str());
  std::fprintf(stderr, "ring tables: %zu bytes (run), %zu bytes (solve)\n", run.ring_table.size(), solve.ring_table.size());
  // abort() skips the exit handler that removes the scratch directory.
  std::error_code ignored;
  std::filesystem::remove_all(scratch_dir(), ignored);
  std::abort();
}

// A name field's text up to its first code 0, without its blanks.
std::string trimmed(const tembrix::NameField& field) {
  std::string name(field.data(), field.size());
  name = name.substr(0, name.find('\0'));
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Folder folder;
  if (bytes.rfind("#folder\n", 0) == 0) {
    folder = literal_folder(bytes);
  } else {
    FuzzedDataProvider in(data, size);
    folder = generated_folder(in);
  }
  current_input = &folder;
  const auto parameters = folder.find("Tembrix2.dat");
  if (parameters == folder.end() || parameters->second.kind != Kind::file) return 0;

  // Refuse what would make one input slow, or what the run would ask for on
  // the console, or a state file the run could not write in place of an
  // input (neither is a difference of reading).
  tembrix::RunParameters p;
  if (read_parameter_text(parameters->second.bytes, p) && tembrix::count_refusal(p).empty()) {
    if (p.ncirc > 12 || p.nbc > 40 || p.maxit > 3100) return 0;
    const std::string state = trimmed(p.fstate);
    if (state.empty() || (p.iradf == 1 && trimmed(p.fradii).empty())) return 0;
    if (const auto at = folder.find(state); at != folder.end() && at->second.kind != Kind::file) return 0;
  }

  const Answer run = run_answer(folder);
  if (run.errors.find("Sanitizer") != std::string::npos || run.errors.find("runtime error") != std::string::npos)
    report_difference("sanitizer report from the program", run, run);
  // The folder as it was before the run (which may write its state over an
  // input, or create a missing one).
  lay_out(folder);
  const Answer solve = solve_answer();

  if (!solve.broken.empty()) report_difference(solve.broken, run, solve);
  Answer taken = run;
  if (run.total_or_fault && solve.outcome == Outcome::fault && (solve.fault_flags & FE_INVALID) != 0 && !(solve.mtot < 0.0))
    taken.outcome = Outcome::fault;
  if (taken.outcome != solve.outcome) report_difference("outcome", run, solve);
  if (run.classified.outcome != solve.outcome) report_difference("outcome as run_outcome classifies the run", run, solve);
  switch (run.outcome) {
    case Outcome::negative_mass:
    case Outcome::read_error:
    case Outcome::refused:
      if (words(run.message) != words(solve.message)) report_difference("message", run, solve);
      break;
    case Outcome::fault:
      if (solve.fault_flags != 0 && run.message.find(tembrix::arithmetic_fault_name(solve.fault_flags)) == std::string::npos)
        report_difference("arithmetic fault", run, solve);
      break;
    case Outcome::negative_total_mass:
    case Outcome::ok: break;
  }
  if (run.ring_table != solve.ring_table) report_difference("ring-table bytes", run, solve);
  return 0;
}
