// tembrix2-params: shows what a parameter file holds, as the program reads
// it, with its traps; and writes a parameter file that reads back exactly.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "params/command_line.h"
#include "params/parameter_report.h"
#include "params/parameter_writer.h"
#include "params/report_format.h"
#include "params/total_request.h"
#include "solve/solve_input.h"

namespace {

using namespace tembrix::params;

int refuse(const std::string& message) {
  std::fprintf(stderr, "tembrix2-params: %s\n", message.c_str());
  return bad_input_status;
}

int show(const std::string& file, bool json, const std::string& solve, const std::optional<double>& total) {
  const SolveNotes notes = solve == "always" ? SolveNotes::always
                           : solve == "never" ? SolveNotes::never
                                              : SolveNotes::quick;
  ParameterReport report = show_parameters(file, notes);
  std::string unreached;
  if (total) {
    try {
      note_total(report, request_total(tembrix::solve::read_solve_input(file), *total));
    } catch (const TotalRequestError& e) {
      unreached = e.what();  // the report still shows the file; the status says the total was not found
    }
  }
  if (!print(json ? report_json(report) : report_text(report))) return refuse("cannot write to standard output");
  if (!unreached.empty()) return refuse(unreached);
  return report.exit_status();
}

int write(const std::vector<std::string>& settings, const std::string& from, const std::string& output, bool round,
          const std::optional<double>& total) {
  std::vector<std::pair<std::string, RequestedValue>> requested;
  for (const std::string& s : settings) requested.push_back(parse_setting(s));
  const std::optional<std::filesystem::path> template_file =
      from.empty() ? std::nullopt : std::optional<std::filesystem::path>(from);
  ComposedFile composed = compose_parameter_file(requested, template_file, round);
  std::string total_text;
  if (total) {
    for (const auto& [name, value] : requested) {
      if (name == "omtot") return refuse("omtot=VALUE and --total both set omtot: give one of them");
    }
    // The run reads its radii and phase files in its working folder: the output's.
    const std::filesystem::path folder = std::filesystem::path(output).parent_path();
    const TotalRequest r =
        request_total(tembrix::solve::input_from_text(composed.text, folder.empty() ? "." : folder), *total);
    requested.emplace_back("omtot", r.omtot);
    composed = compose_parameter_file(requested, template_file, round);
    total_text = total_request_text(r);
  }
  write_parameter_file(output, composed);
  for (const std::string& r : composed.rounded) std::fprintf(stderr, "tembrix2-params: rounded: %s\n", r.c_str());
  if (!total_text.empty()) std::fprintf(stderr, "tembrix2-params: %s\n", total_text.c_str());
  return 0;
}

// Memory ran out: a fixed text, since there may be no memory left to build
// one. A parameter file is written to a hidden temporary and renamed only
// when complete, so none is left.
int memory_ran_out() {
  std::fputs("tembrix2-params: memory ran out; nothing was written\n", stderr);
  return bad_input_status;
}

int run_command_line(int argc, char** argv) {
  CommandLine line;
  CLI::App app("tembrix2-params", "tembrix2-params");
  configure_command_line(app, line);
  if (const auto status = parse_command_line(app, argc, argv)) return *status;
  try {
    if (line.show->parsed()) return show(line.file, line.json, line.solve, line.total);
    return write(line.settings, line.from, line.output, line.round, line.total);
  } catch (const std::bad_alloc&) {
    return memory_ran_out();
  } catch (const std::exception& e) {
    return refuse(e.what());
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
