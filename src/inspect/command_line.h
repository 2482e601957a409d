// The command line of tembrix2-inspect (CLI11).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tembrix::inspect {

struct Command {
  enum class Kind { help, check, convert, balance } kind = Kind::help;
  std::string help;              // help: the text asked for (of the program or of one command)
  std::string state;             // the initial-state file
  std::string rings;             // check, balance: the ring table; empty: QxNcRMEr.dat beside the state
  double tolerance = 1e-9;       // check, balance
  bool per_ring = false;         // check, balance: a row for every ring
  std::string format;            // convert: "hdf5" or "csv"
  std::string output;            // convert
  std::string units = "code";    // convert: "code" or "si"
  bool box = false;              // convert: the HDF5 layout of SWIFT and yt.load (hdf5_export.h)
};

// Parses the arguments after the program name. Returns the command (help
// when --help or -h stands anywhere, with the help of the command it follows),
// or sets `error` to a one-line reason naming the bad argument and returns
// nothing when the line is not one of
//   --help | -h
//   check STATE [--rings RING_TABLE] [--tolerance T] [--per-ring]
//   balance STATE [--rings RING_TABLE] [--tolerance T] [--per-ring]
//   convert STATE --to hdf5|csv -o OUT [--units code|si] [--box]
// T must be a positive finite number; --units si is for CSV only, --box for
// HDF5 only; each option may be given once.
std::optional<Command> parse_command_line(const std::vector<std::string>& args, std::string& error);

// The ring table beside `state`: "QxNcRMEr.dat" in the state file's folder.
std::string ring_table_beside(const std::string& state);

}  // namespace tembrix::inspect
