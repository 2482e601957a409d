// tembrix2-inspect: checks an initial state of tembrix2, weighs the balance
// of every body, and converts it to HDF5 or CSV. Exit status 0 when all is
// well, 1 when a check fails, 2 on a bad command line or unreadable input,
// 130 when Ctrl-C stopped the balance.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "inspect/balance_report.h"
#include "inspect/body_balance.h"
#include "inspect/check_report.h"
#include "inspect/command_line.h"
#include "inspect/csv_export.h"
#include "inspect/hdf5_export.h"
#include "inspect/progress_bar.h"
#include "inspect/replace_file.h"
#include "inspect/state_check.h"
#include "statefile/initial_state.h"
#include "statefile/read_error.h"
#include "statefile/ring_table.h"
#include "textio/work_pool.h"

namespace {

using namespace tembrix;

// Set by Ctrl-C; the balance's workers poll it between blocks of bodies.
StopToken interrupted;

extern "C" void on_interrupt(int) { interrupted.request_stop(); }

// Writes `text` to standard output; a report that cannot be written (a full
// disk, a closed pipe) is a failed run.
void print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw std::runtime_error("cannot write the report to standard output");
  }
}

// tembrix2-inspect balance: 0 when the balance holds, 1 when not, 130 when
// stopped by Ctrl-C (the figures then are not printed).
int balance(const inspect::Command& cmd, const statefile::InitialState& state) {
  std::string rings_name = cmd.rings;
  std::error_code ignored;
  if (rings_name.empty() && std::filesystem::exists(inspect::ring_table_beside(cmd.state), ignored)) {
    rings_name = inspect::ring_table_beside(cmd.state);
  }
  const std::size_t rings = rings_name.empty() ? 0 : statefile::read_ring_table(rings_name).size();
  if (cmd.per_ring && rings == 0) {
    throw std::runtime_error("--per-ring needs the ring table: no " + inspect::ring_table_beside(cmd.state) +
                             "; name one with --rings");
  }
  const std::size_t n = state.bodies.size();
  std::atomic<std::size_t> done{0};
  inspect::BalanceOptions options;
  options.stop = &interrupted;
  options.bodies_done = &done;
  std::signal(SIGINT, on_interrupt);
  inspect::BalanceResult result;
  try {
    inspect::ProgressBar bar("balance", done, n);
    result = inspect::body_balance(state, rings, options);
  } catch (const WorkStopped&) {
    std::fprintf(stderr, "tembrix2-inspect: balance stopped by Ctrl-C with the pull on %zu of %zu bodies summed; "
                 "nothing reported\n", done.load(), n);
    return 130;
  }
  std::signal(SIGINT, SIG_DFL);
  print(inspect::balance_report(result, cmd.state, rings_name, cmd.tolerance, cmd.per_ring));
  return inspect::balance_holds(result, cmd.tolerance) ? 0 : 1;
}

int run(const inspect::Command& cmd) {
  const statefile::InitialState state = statefile::read_initial_state(cmd.state);
  if (cmd.kind == inspect::Command::Kind::balance) return balance(cmd, state);
  if (cmd.kind == inspect::Command::Kind::check) {
    const std::string rings_name = cmd.rings.empty() ? inspect::ring_table_beside(cmd.state) : cmd.rings;
    const auto rings = statefile::read_ring_table(rings_name);
    inspect::CheckOptions options;
    options.tolerance = cmd.tolerance;
    const inspect::CheckResult result = inspect::check_state(state, rings, options);
    print(inspect::check_report(result, cmd.state, rings_name, state.bodies.size(), cmd.tolerance, cmd.per_ring));
    return result.holds() ? 0 : 1;
  }
  std::error_code ignored;
  if (std::filesystem::equivalent(cmd.state, cmd.output, ignored)) {
    throw std::runtime_error(cmd.output + ": is the state file itself; choose another output");
  }
  inspect::replace_file(cmd.output, [&](const std::string& temporary) {
    if (cmd.format == "hdf5") {
      inspect::write_hdf5(state, cmd.box ? inspect::Hdf5Layout::box : inspect::Hdf5Layout::exact, temporary);
    } else {
      inspect::write_csv(state, cmd.units == "si" ? inspect::CsvUnits::si : inspect::CsvUnits::code, temporary);
    }
  });
  return 0;
}

// Memory ran out: a fixed text, since there may be no memory left to build
// one. An output is written to a temporary that replace_file removes, so none
// is left.
int memory_ran_out() {
  std::fputs("tembrix2-inspect: memory ran out; nothing was written\n", stderr);
  return 2;
}

int run_command_line(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto cmd = inspect::parse_command_line(args, error);
  if (!cmd) {
    std::fprintf(stderr, "tembrix2-inspect: %s\nRun 'tembrix2-inspect --help' for the usage.\n", error.c_str());
    return 2;
  }
  if (cmd->kind == inspect::Command::Kind::help) {
    if (std::fwrite(cmd->help.data(), 1, cmd->help.size(), stdout) == cmd->help.size() && std::fflush(stdout) == 0) {
      return 0;
    }
    std::fputs("tembrix2-inspect: cannot write to standard output\n", stderr);
    return 2;
  }
  try {
    return run(*cmd);
  } catch (const std::bad_alloc&) {
    return memory_ran_out();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tembrix2-inspect: %s\n", e.what());
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_command_line(argc, argv);
  } catch (const std::bad_alloc&) {  // in reading the command line
    return memory_ran_out();
  }
}
