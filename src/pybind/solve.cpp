// solve and solve_batch: the run's phases in process, with nothing written,
// the GIL released while they run and Ctrl-C honoured (run_interruptible).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "params/parameter_writer.h"
#include "params/total_request.h"
#include "pybind/bindings.h"
#include "pybind/fields.h"
#include "pybind/interruptible.h"
#include "solve/run_outcome.h"
#include "solve/scan_cases.h"
#include "solve/scan_columns.h"
#include "solve/setup_warnings.h"
#include "solve/solve.h"
#include "solve/solve_input.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

using Settings = std::vector<std::pair<std::string, params::RequestedValue>>;
using Values = std::optional<std::vector<double>>;

// The parameter file a solve starts from: a file, the bytes a Parameters
// holds of one (then file names it and gives the folder), or neither (the
// bundled example in the working folder).
struct Template {
  std::optional<std::filesystem::path> file;
  std::optional<std::string> text;
};

// What a run would read: the template itself when no value is set, else the
// file tembrix2-params write makes of the settings over the template (or the
// bundled example), read back; the radii and phase files beside the template
// (beside the working folder without one), unless given.
solve::SolveInput input_of(const Settings& settings, const Template& from, const Values& radii,
                           const Values& phases, bool round = false) {
  // With no template file, files beside the template are looked for in the working folder.
  const std::filesystem::path folder = from.file ? from.file->parent_path() : ".";
  solve::SolveInput input;
  // Four cases, chosen by whether template text is held and whether any setting is given. For
  // example, held text with no settings is read unchanged under the file's own name, or
  // "Tembrix2.dat" without a file. Held text with settings is first composed into new parameter
  // text.
  if (from.text && settings.empty()) {
    input = solve::input_from_text(*from.text, folder, from.file ? from.file->filename().string() : "Tembrix2.dat");
  } else if (from.text) {
    // compose_parameter_text is given this name to identify the template: the file's full path
    // when there is one.
    const std::string name = from.file ? from.file->string() : "the parameters";
    input = solve::input_from_text(params::compose_parameter_text(settings, *from.text, name, round).text, folder);
  } else if (from.file && settings.empty()) {
    // A file with no settings is read straight from disk. Nothing is composed, so `round` has no
    // effect here.
    input = solve::read_solve_input(*from.file);
  } else {
    // Settings over a file, or over no template at all (file is then nullopt). Here and at the
    // other composing branch, `round` is passed on.
    input = solve::input_from_text(params::compose_parameter_file(settings, from.file, round).text, folder);
  }
  // Assigned after every branch, so each case of a batch gets the same radii and phases, including
  // their absence, whichever branch built its input.
  input.radii = radii;
  input.phases = phases;
  return input;
}

// No base object is given, so pybind11 copies the values. The array does not depend on the
// Solution staying alive.
py::array_t<double> array_of(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

using File = std::optional<std::filesystem::path>;
using Text = std::optional<std::string>;

solve::Solution solve_one(const Settings& settings, const File& file, const Text& text, const Values& radii,
                          const Values& phases, int threads) {
  const Template from{file, text};
  solve::Solution solution;
  // input_of runs inside the interruptible call too, so reading or composing the template happens
  // under the same stop token as the solve.
  run_interruptible([&](const StopToken& stop) {
    solution = solve::solve(input_of(settings, from, radii, phases), threads, &stop);
  });
  return solution;
}

// The omtot that gives a set-up the total mass `total` (kg), with the solve of it.
params::TotalRequest solve_total(const Settings& settings, const File& file, const Text& text, const Values& radii,
                                 const Values& phases, double total) {
  const Template from{file, text};
  params::TotalRequest request;
  run_interruptible([&](const StopToken& stop) {
    // request_total finds the omtot for `total`. Its TotalRequestError reaches Python as the
    // ValueError subclass registered in bind_solve.
    request = params::request_total(input_of(settings, from, radii, phases), total, &stop);
  });
  return request;
}

// A column of n cases as numpy makes it: an array of float64, int64 or (text) object.
py::array column_array(solve::ColumnKind kind, std::size_t n) {
  // The switch has no default. A text column falls through to the numpy call below.
  switch (kind) {
    case solve::ColumnKind::real: return py::array_t<double>(static_cast<py::ssize_t>(n));
    case solve::ColumnKind::integer: return py::array_t<std::int64_t>(static_cast<py::ssize_t>(n));
    case solve::ColumnKind::text: break;
  }
  // Text columns need dtype object because each cell holds a Python str. numpy.empty fills them
  // with None until they are written.
  return py::module_::import("numpy").attr("empty")(n, py::arg("dtype") = "object").cast<py::array>();
}

// The scan's columns of many cases, name -> numpy array in the order of
// scan_columns(), one row per case (empty arrays of the columns' types for no case). The cases run on `threads` threads.
py::dict solve_batch(const std::vector<Settings>& cases, const File& file, const Text& text, const Values& radii,
                     const Values& phases, int threads, bool round) {
  // All inputs are composed before any case is solved, so a template that fails to compose stops
  // the batch before any solve runs.
  const Template from{file, text};
  std::vector<solve::Solution> solutions;
  std::vector<std::vector<solve::ColumnValue>> rows;
  run_interruptible([&](const StopToken& stop) {
    std::vector<solve::SolveInput> inputs;
    inputs.reserve(cases.size());
    for (const Settings& settings : cases) inputs.push_back(input_of(settings, from, radii, phases, round));
    // No progress counter is passed. solve_cases runs each case on a single thread, so `threads`
    // spreads cases, not the rows of one matrix.
    solutions = solve::solve_cases(inputs, threads, nullptr, &stop);
    rows.reserve(solutions.size());
    // solutions[i] is paired with inputs[i] because the warnings column reads the input's
    // parameters as well as the solve.
    for (std::size_t i = 0; i < solutions.size(); ++i) rows.push_back(solve::scan_row(solutions[i], inputs[i]));
  });
  py::dict table;
  const std::vector<solve::ScanColumn>& columns = solve::scan_columns();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // The array's dtype comes from the column's kind. The raw write below is correct only because
    // scan_row builds each value at the variant index of that same kind.
    py::array array = column_array(columns[c].kind, rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Each column is one-dimensional, so row i is element i.
      const auto index = static_cast<py::ssize_t>(i);
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // Strings go in through Python item assignment, so the object array holds references.
            // Reals and integers are written straight into the buffer as their variant type.
            if constexpr (std::is_same_v<T, std::string>) {
              array[py::int_(index)] = py::str(value);
            } else {
              *static_cast<T*>(array.mutable_data(index)) = value;
            }
          },
          rows[i][c]);
    }
    // The dict keeps scan_columns() order. With zero cases, every column is still present as an
    // empty array of its kind.
    table[py::str(columns[c].name)] = array;
  }
  return table;
}

void bind_solution(py::module_& m) {
  py::class_<solve::Solution> solution(m, "Solution",
                                       "What a solve of one set-up finds, as a run of the same files would.");
  // outcome is exposed as its name string, the same strings as OUTCOMES, not as a bound enum.
  solution.def_property_readonly(
      "outcome", [](const solve::Solution& s) { return solve::outcome_name(s.outcome); },
      solve::field_docs::outcome.doc);
// Expanded once for each scalar field that TEMBRIX_SOLUTION_SCALARS lists. field_doc joins the
// field's doc with its unit.
#define TEMBRIX_BIND_SCALAR(type, field, unit, doc) \
  solution.def_readonly(#field, &solve::Solution::field, field_doc(doc, unit).c_str());
  TEMBRIX_SOLUTION_SCALARS(TEMBRIX_BIND_SCALAR)
#undef TEMBRIX_BIND_SCALAR
#define TEMBRIX_BIND_ARRAY(field, unit, doc)                                                            \
  solution.def_property_readonly(                                                                      \
      #field, [](const solve::Solution& s) { return array_of(s.field); }, field_doc(doc, unit).c_str());
  TEMBRIX_SOLUTION_ARRAYS(TEMBRIX_BIND_ARRAY)
#undef TEMBRIX_BIND_ARRAY
  solution.def_property_readonly(
      "ring_table", [](const solve::Solution& s) { return py::bytes(solve::ring_table_text(s)); },
      "The ring table QxNcRMEr.dat that a run of the same files writes, laid out by the program's own record "
      "writer (empty when the solve ended before the ring masses).");
  // OUTCOMES is a tuple in outcome_names() order, built once when the module is bound.
  const std::vector<std::string> outcomes = solve::outcome_names();
  py::tuple names(outcomes.size());
  for (std::size_t i = 0; i < outcomes.size(); ++i) names[i] = outcomes[i];
  m.attr("OUTCOMES") = names;
}

// SCAN_COLUMNS: (name, alias, kind, unit, doc) of every column solve_batch gives, in order.
void bind_scan_columns(py::module_& m) {
  // Built from scan_columns() at binding time. The kind is given by its name ("real", "integer",
  // "text"), and the result is stored as a tuple.
  py::list columns;
  for (const solve::ScanColumn& c : solve::scan_columns()) {
    columns.append(py::make_tuple(c.name, c.alias, solve::column_kind_name(c.kind), c.unit, c.doc));
  }
  m.attr("SCAN_COLUMNS") = py::tuple(columns);
}

}  // namespace

void bind_solve(py::module_& m) {
  bind_solution(m);
  bind_scan_columns(m);
  m.def(
      "run_outcome",
      [](int status, const py::bytes& console, const py::bytes& errors, const std::filesystem::path& folder) {
        // The bytes objects are copied into std::strings for run_outcome's string_view parameters.
        return solve::run_outcome(status, std::string(console), std::string(errors), folder);
      },
      py::arg("status"), py::arg("console"), py::arg("errors"), py::arg("folder"),
      "How a finished run in folder ended: a Solution with the outcome and its details as a solve names them.");
  m.def("ring_of_body", &solve::ring_of_body, py::arg("body"), py::arg("nbc"),
        "The ring of a body (1 is the central body, ring 0) of a set-up of nbc bodies per circle.");
  m.def("solve", &solve_one, py::arg("settings"), py::arg("template_file"), py::arg("template_text"), py::arg("radii"), py::arg("phases"),
        py::arg("threads"), "The solve of one set-up: its Solution.");
  // Registered before TotalRequest is bound so that solve_total's failure maps to a ValueError
  // subclass.
  py::register_exception<params::TotalRequestError>(m, "TotalRequestError", PyExc_ValueError);
  py::class_<params::TotalRequest>(m, "TotalRequest", "The omtot that gives a wanted total mass, and what it gives.")
      .def_readonly("wanted", &params::TotalRequest::wanted, "The total mass asked for, kg.")
      .def_readonly("omtot", &params::TotalRequest::omtot, "The omtot to set: the value its field holds, kg.")
      .def_readonly("omtot_text", &params::TotalRequest::omtot_text, "The omtot field's text of it.")
      .def_readonly("total", &params::TotalRequest::total, "mtot of a run with that omtot, kg.")
      .def_readonly("central_mass", &params::TotalRequest::central_mass, "m0 of that run, kg.")
      .def_readonly("central_share", &params::TotalRequest::central_share, "m0 / mtot of that run.")
      .def_readonly("relative_difference", &params::TotalRequest::relative_difference,
                    "(total - wanted) / wanted: how near the field's digits let the total come.")
      .def_readonly("solution", &params::TotalRequest::solution, "The solve with that omtot.")
      .def_property_readonly("text", &params::total_request_text, "The request in one sentence, as show says it.");
  // `total` is the wanted total mass in kg; `wanted` on the result reports it back.
  m.def("solve_total", &solve_total, py::arg("settings"), py::arg("template_file"), py::arg("template_text"), py::arg("radii"),
        py::arg("phases"), py::arg("total"), "The omtot that gives a set-up a total mass, and the solve of it.");
  // Unlike solve, this takes `round`, which is applied only where a case's settings are composed
  // over the template.
  m.def("solve_batch", &solve_batch, py::arg("cases"), py::arg("template_file"), py::arg("template_text"), py::arg("radii"),
        py::arg("phases"), py::arg("threads"), py::arg("round"),
        "The solves of many set-ups: SCAN_COLUMNS by name, numpy arrays of one row per case.");
  m.def(
      "setup_warnings",
      [](const std::filesystem::path& parameter_file) {
        py::gil_scoped_release unlocked;  // a layout alone: no matrix, nothing to interrupt
        const solve::SolveInput input = solve::read_solve_input(parameter_file);
        // A file that does not read gives an empty string, the same as a file with no warnings.
        if (input.read_error) return std::string();
        // Solving only up to the circle layout is enough for setup_warnings, which is given the
        // parameters and this partial Solution.
        const solve::Solution s = solve::solve_until(input, Phase::circle_layout);
        return solve::warnings_line(solve::setup_warnings(input.params, s));
      },
      py::arg("parameter_file"),
      "The set-up warnings of a parameter file as the scan's warnings column gives them (empty when none, or when "
      "the file does not read).");
  // Rounds to 16 significant digits, the form the scan's last_record_change column holds.
  m.def("as_printed", &solve::as_printed, py::arg("value"),
        "A real as a reader of the run's files gets it back (16 significant digits).");
}

}  // namespace tembrix::pybind
