/*
 * Builds the CLI11 parser for the three commands and turns the program's arguments into a Command,
 * turning away lines CLI11 alone would accept but the program cannot use. make_app binds every
 * option to a field of one Command, so parse_command_line creates that Command first and builds
 * the app over it. It then screens the first word itself, lets CLI11 parse, and afterwards checks
 * option combinations and empty strings. A help request comes back as a Command of kind help
 * holding the text CLI11 would print, so the caller decides how to write it.
 */
#include "inspect/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

namespace tembrix::inspect {

namespace {

// A positive finite number, read whole by std::from_chars.
const CLI::Validator positive_number(
    [](std::string& text) -> std::string {
      // std::from_chars takes no leading '+' or blank, so "+1" and " 1" are refused as well.
      double v = 0.0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      // Worked cases: "1e-3x" stops before 'x' so end falls short; "inf" parses but is not finite;
      // "nan" fails !(v > 0) because every comparison with NaN is false; "0" and "-2" fail v > 0.
      if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || !(v > 0.0)) {
        return "needs a positive number, not '" + text + "'";
      }
      // An empty message is CLI11's sign that the text passed.
      return {};
    },
    "T>0", "positive number");

// The arguments check and balance share: STATE, --rings and --tolerance.
void add_state_rings_tolerance(CLI::App& sub, Command& cmd, const std::string& rings_help,
                               const std::string& tolerance_help) {
  sub.add_option("STATE", cmd.state, "the initial-state file")->required();
  sub.add_option("--rings", cmd.rings, rings_help);
  // capture_default_str lets the help show the default tolerance 1e-9 taken from the Command
  // field.
  sub.add_option("--tolerance", cmd.tolerance, tolerance_help)->capture_default_str()->check(positive_number);
}

// The program and its three commands, storing into cmd (which must outlive it).
std::unique_ptr<CLI::App> make_app(Command& cmd) {
  auto app = std::make_unique<CLI::App>(
      "Checks an initial state written by tembrix2, weighs the balance of every body, and converts it for other\n"
      "tools.\n"
      "Exit status: 0 all is well, 1 a check failed, 2 bad command line or unreadable input, 130 stopped by Ctrl-C.",
      "tembrix2-inspect");
  // Exactly one command: none or two is a parse error.
  app->require_subcommand(1, 1);
  app->set_help_flag("-h,--help", "show this text and exit");

  CLI::App* check = app->add_subcommand("check", "checks the balance and the invariants of an initial state");
  check->footer(
      "Direct-sum diagnostics in code units (G = 1): the radial balance of the first body of every ring, the rigid\n"
      "rotation in one plane, the ring masses and radii of the ring table (QxNcRMEr.dat beside STATE unless --rings\n"
      "names another), centre of mass, momentum, angular momentum against the header, total mass 1; each within\n"
      "the relative tolerance T. Exit status 0 when every check holds, 1 when one fails.");
  add_state_rings_tolerance(*check, cmd, "the ring table (default: QxNcRMEr.dat beside STATE)",
                            "relative tolerance of every check");
  check->add_flag("--per-ring", cmd.per_ring, "a row for every ring: its radius, body mass and residual");

  CLI::App* balance = app->add_subcommand("balance", "the balance of every body, the energies and the virial ratio");
  balance->footer(
      "Direct summation over all pairs in code units (G = 1, no softening): the pull on every body against the\n"
      "centripetal acceleration of its circle about the rotation axis, which is read from the state (through the\n"
      "barycentre, along the angular momentum, at the rate |L| / I). Prints the worst relative radial and tangential\n"
      "residual with its body and ring, the kinetic and potential energy, 2K/|W| and the angular momentum; with\n"
      "--per-ring a row for every ring. The ring table (QxNcRMEr.dat beside STATE unless --rings names another)\n"
      "only numbers the rings; without it the rings are not named. Exit status 0 when every radial residual and\n"
      "|2K/|W| - 1| are within T, 1 when not, 2 when an input cannot be read, 130 when stopped by Ctrl-C.");
  add_state_rings_tolerance(*balance, cmd, "the ring table (default: QxNcRMEr.dat beside STATE, when there is one)",
                            "relative tolerance of the radial residuals and of 2K/|W| - 1");
  balance->add_flag("--per-ring", cmd.per_ring, "a row for every ring: its radius and its worst residuals");

  CLI::App* convert = app->add_subcommand("convert", "writes the bodies of an initial state as HDF5 or CSV");
  convert->footer(
      "Writes the bodies to OUT: HDF5 in the Gadget/SWIFT initial-conditions layout (Header, PartType1, Units;\n"
      "code units, every number the state's), or CSV with the columns id,mass,x,y,z,vx,vy,vz,radius in code units\n"
      "or, with --units si, in kg, m and m/s. With --box the HDF5 file is what SWIFT and yt.load take as it is:\n"
      "every coordinate moved by BoxSize/2 into [0, BoxSize), the central body alone in PartType5, the units read\n"
      "from the Units group. OUT is written completely or left as it was.");
  convert->add_option("STATE", cmd.state, "the initial-state file")->required();
  convert->add_option("--to", cmd.format, "the output format")->required()->check(CLI::IsMember({"hdf5", "csv"}));
  convert->add_option("-o,--output", cmd.output, "the output file")->required();
  convert->add_option("--units", cmd.units, "units of the CSV columns")
      ->capture_default_str()
      ->check(CLI::IsMember({"code", "si"}));
  convert->add_flag("--box", cmd.box, "HDF5 for SWIFT and yt.load: the system at the centre of its box");

  // An option given twice is an error, not "the last one wins".
  for (CLI::App* sub : {check, convert, balance}) {
    // With Throw, "--tolerance 1 --tolerance 2" fails the parse instead of keeping 2.
    for (CLI::Option* option : sub->get_options()) option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
  return app;
}

}  // namespace

std::optional<Command> parse_command_line(const std::vector<std::string>& args, std::string& error) {
  Command cmd;
  const auto app = make_app(cmd);
  // A first word that is neither an option nor a command is named as such.
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && args[0] != "check" && args[0] != "convert" &&
      args[0] != "balance") {
    error = "unknown command '" + args[0] + "'; the commands are check, balance and convert";
    return std::nullopt;
  }
  // A lone "-" (size 1) goes on to CLI11; -h and --help may stand before the command and yield the
  // program's help.
  if (!args.empty() && args[0].size() > 1 && args[0][0] == '-' && args[0] != "-h" && args[0] != "--help") {
    error = "unknown option '" + args[0] + "'; a command comes first: check, balance or convert";
    return std::nullopt;
  }
  // CLI11 takes a vector of arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app->parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    std::ostringstream out, err;
    // app->exit writes the help text into `out`; the Command built here keeps its default kind
    // help and no other field.
    app->exit(e, out, err);
    Command help;
    help.help = out.str();
    return help;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return std::nullopt;
  }
  // require_subcommand(1, 1) leaves only these three, so anything not check or balance is convert.
  cmd.kind = app->got_subcommand("check")     ? Command::Kind::check
             : app->got_subcommand("balance") ? Command::Kind::balance
                                              : Command::Kind::convert;
  // units defaults to "code", so only an explicit "--units si" is caught here.
  if (cmd.kind == Command::Kind::convert && cmd.units == "si" && cmd.format == "hdf5") {
    error = "--units si is for CSV; the HDF5 file keeps code units and gives them in its Units group";
    return std::nullopt;
  }
  if (cmd.kind == Command::Kind::convert && cmd.box && cmd.format != "hdf5") {
    error = "--box is for HDF5; a CSV file keeps the positions of the state";
    return std::nullopt;
  }
  // CLI11 accepts an empty argument ("") for the required STATE, so emptiness is checked after
  // parsing.
  if (cmd.state.empty()) {
    const char* name = cmd.kind == Command::Kind::check     ? "check"
                       : cmd.kind == Command::Kind::balance ? "balance"
                                                            : "convert";
    error = "STATE is empty; " + std::string(name) +
            " needs the initial-state file";
    return std::nullopt;
  }
  // As with STATE, -o "" passes CLI11's required check and is caught here.
  if (cmd.kind == Command::Kind::convert && cmd.output.empty()) {
    error = "-o is empty; convert needs the output file";
    return std::nullopt;
  }
  return cmd;
}

std::string ring_table_beside(const std::string& state) {
  // Example: state "runs/a.bin" gives "runs/QxNcRMEr.dat"; a bare "a.bin" has an empty parent path
  // and gives "QxNcRMEr.dat" in the current directory.
  return (std::filesystem::path(state).parent_path() / "QxNcRMEr.dat").string();
}

}  // namespace tembrix::inspect
