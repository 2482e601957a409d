/*
 * Answers the two command lines that need no run: a single "--help" or "--version".
 * answer_info_request recognises them and passes the usage text or the version line to print.
 * print writes the text to standard output and turns a short write or a failed flush into exit
 * status 1, with a line on standard error. Any other command line yields no value, so the caller
 * goes on to the run. version_text gives the same version string without the program name.
 */
#include "app/cli_help.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "app/program_version.h"

namespace tembrix {

namespace {

// Printed byte for byte by print; as a string_view its size leaves out any terminator, so fwrite
// sends exactly the text.
constexpr std::string_view usage_text =
    "Usage: tembrix2 [NAME ...]\n"
    "       tembrix2 --help | --version\n"
    "\n"
    "Prepares the starting configuration of a gravitational N-body model: a central\n"
    "body inside up to 1000 concentric rings of up to 1000 equal bodies in rigid\n"
    "rotation, with the body mass of every ring solved so that each ring is in radial\n"
    "balance. The bodies are written in code units (G = 1) as the initial-state file\n"
    "of an N-body integrator.\n"
    "\n"
    "There are no options. The program reads the parameter file Tembrix2.dat in the\n"
    "working directory (and, when that file asks for them, the radii file it names\n"
    "and the phase file QxStrfi0.dat) and writes, in the working directory:\n"
    "  ErTembri.dat   set-up report, or the report of an early end\n"
    "  QxStrfi1.dat   phase offset of every ring (unless read from QxStrfi0.dat)\n"
    "  1i, 2i, ...    convergence history of the refinement, 3000 iterations a file\n"
    "  QxNcRMEr.dat   ring table: ring, radius (m), body mass (kg), last correction\n"
    "  (fstate)       the initial-state file, named on line 16 of Tembrix2.dat\n"
    "An existing file of the same name is replaced. A NAME on the command line is\n"
    "used only for a file name left blank in Tembrix2.dat: each blank name takes the\n"
    "next unused NAME, and when none is left the name is asked for on the console.\n"
    "A normal run prints nothing.\n"
    "\n"
    "Exit status:\n"
    "  0  a normal run: every file written\n"
    "  1  the run ended early: a missing or unreadable parameter file, a number of\n"
    "     rings or of bodies per ring outside 1..1000, a negative body mass, a file\n"
    "     that cannot be read or written, or an arithmetic fault; the console,\n"
    "     standard error or ErTembri.dat say which\n"
    "\n"
    "  --help     show this text and exit (only as the sole argument)\n"
    "  --version  show the version and exit (only as the sole argument)\n"
    "\n"
    "Before the run: tembrix2-params show [Tembrix2.dat] lists every value as this\n"
    "program reads it, with the traps of the fixed columns; tembrix2-params write\n"
    "NAME=VALUE ... -o FILE writes a parameter file that reads back exactly.\n"
    "After the run: tembrix2-inspect check|convert STATE ... and tembrix2-plot RUN_DIR.\n"
    "Documentation: README.md at the top of the source tree, and the site that\n"
    "scripts/docs.sh builds into build/docs/html; installed, both are in\n"
    "share/doc/tembrix2/ under the installation prefix (the site in html/).\n";

// Writes text to standard output; a short write or a failed flush (a closed pipe,
// a full disk) is a failure, reported on standard error.
int print(std::string_view text) {
  // fwrite with an item size of 1 returns the bytes written, so a partial write (say 10 of 400)
  // compares unequal and counts as a failure.
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The flush is checked even after a full write, because buffered bytes may only fail at the
  // flush; a failed fwrite skips the flush entirely.
  if (written && std::fflush(stdout) == 0) return 0;
  std::fputs("tembrix2: cannot write to standard output\n", stderr);
  return 1;
}

}  // namespace

std::optional<int> answer_info_request(int argc, const char* const* argv) {
  // Anything but exactly one argument falls through: "tembrix2 --help x" has argc 3 and goes on to
  // the run with both words as names.
  if (argc != 2 || argv == nullptr || argv[1] == nullptr) return std::nullopt;
  const std::string_view request = argv[1];
  if (request == "--help") return print(usage_text);
  // The line is the program name, a space, the version and a newline, and it goes through the same
  // checked write as the usage text.
  if (request == "--version") return print("tembrix2 " + std::string(program_version) + "\n");
  return std::nullopt;
}

// The bare version, without the name or newline that --version adds.
std::string_view version_text() { return program_version; }

}  // namespace tembrix
