// The command line of tembrix2-params (CLI11).
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tembrix::params {

// Exit status of a bad command line, an unreadable file or a refused write;
// show's statuses 0 and 1 are those of ParameterReport::exit_status.
inline constexpr int bad_input_status = 2;

// What the command line asks for; show and write point at the subcommands.
struct CommandLine {
  CLI::App* show = nullptr;
  CLI::App* write = nullptr;
  std::string file = "Tembrix2.dat";   // show: the parameter file
  bool json = false;                   // show: one JSON object instead of the table
  std::string solve = "quick";         // show: the solve's notes, quick (when about a second), always or never
  std::optional<double> total;         // show, write: the total mass asked for, kg (the omtot that gives it)
  std::vector<std::string> settings;   // write: NAME=VALUE, in order
  std::string from;                    // write: the template ("" for the bundled example's lines)
  std::string output;                  // write: the file written
  bool round = false;                  // write: round what does not fit instead of refusing
};

// Declares the subcommands and options on app, storing into line (which
// must outlive app).
void configure_command_line(CLI::App& app, CommandLine& line);

// Parses argv into app. Returns nothing when the command should run; else the
// exit status after printing the help (0, or 2 when standard output cannot
// take it) or the error naming the bad argument and a hint on --help (2).
std::optional<int> parse_command_line(CLI::App& app, int argc, const char* const* argv);

// Writes text to standard output and flushes it; false when that fails (a
// full disk, a closed pipe): the caller reports it and ends with status 2.
bool print(std::string_view text);

}  // namespace tembrix::params
