/*
 * Builds and parses the command line of tembrix2-params with CLI11. configure_command_line
 * declares the show and write subcommands and binds each option straight to a field of
 * CommandLine, so it must run before parse_command_line, which fills those fields during
 * app.parse. CLI11 signals both a help request and a bad argument by throwing ParseError;
 * parse_command_line turns either into an exit status. print is the shared way to write to
 * standard output, so a failed write is reported rather than lost.
 */
#include "params/command_line.h"

#include <cstdio>
#include <sstream>

namespace tembrix::params {

void configure_command_line(CLI::App& app, CommandLine& line) {
  app.description(
      "Shows what a parameter file of tembrix2 holds, as the program reads it, with every trap of its fixed\n"
      "columns; writes a parameter file that the program reads back exactly.\n"
      "Exit status: show 0 (nothing to say), 1 (warnings), 2 (the run would stop with a read error, or the\n"
      "file cannot be read); write 0 (written), 2 (refused: the file is left as it was); 2 on a bad command line.");
  // Exactly one subcommand is required: a command line without one is a parse error and ends with
  // status 2.
  app.require_subcommand(1, 1);
  app.set_help_flag("-h,--help", "show this text and exit");

  line.show = app.add_subcommand("show", "show every field as the program reads it, then the findings");
  // capture_default_str lets the help show the default already held in line.file.
  line.show->add_option("FILE", line.file, "the parameter file")->capture_default_str();
  line.show->add_flag("--json", line.json, "print one JSON object {\"fields\": [...], \"findings\": [...]}");
  // The value is checked against the three words here, so the mapping to SolveNotes later needs no
  // error branch.
  line.show
      ->add_option("--solve", line.solve,
                   "what the solve of the run's phases finds, in the notes: quick (when it takes about a second "
                   "at most), always, or never")
      ->check(CLI::IsMember({"quick", "always", "never"}))
      ->capture_default_str();
  line.show->add_option("--total", line.total,
                        "a total mass M in kg: name the omtot that gives it (solving the file twice)");

  line.write = app.add_subcommand("write", "write a parameter file that the program reads back exactly");
  line.write->add_option("NAME=VALUE", line.settings,
                         "a field and its value, e.g. drad=1.0 fstate=run1.dat; the other lines come from the template");
  line.write->add_option("--from", line.from, "template: its other lines are kept as they are "
                                              "(default: the bundled example's lines)");
  // Required: without -o the write subcommand fails to parse rather than choosing a file itself.
  line.write->add_option("-o,--output", line.output, "the file to write (complete, or left as it was)")->required();
  line.write->add_option("--total", line.total,
                         "a total mass M in kg: write the omtot that gives it (solving the file twice; "
                         "omtot=VALUE is then refused)");
  line.write->add_flag("--round", line.round,
                       "write the nearest value that fits a field instead of refusing (reported on standard error)");
}

std::optional<int> parse_command_line(CLI::App& app, int argc, const char* const* argv) {
  try {
    app.parse(argc, argv);
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    std::ostringstream out, err;
    const int status = app.exit(e, out, err);
    // Status 0 is the help request: its text was collected in out. For an error, whatever app.exit
    // wrote to err is dropped in favour of the message below.
    if (status == 0) {
      if (print(out.str())) return 0;
      std::fputs("tembrix2-params: cannot write to standard output\n", stderr);
      return bad_input_status;
    }
    std::fprintf(stderr, "tembrix2-params: %s\nRun with --help for more information.\n", e.what());
    return bad_input_status;
  }
}

// Both the count written and the flush are checked, so an error that only shows on flushing (a
// closed pipe, a full disk) still counts as a failure.
bool print(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace tembrix::params
