// solve and solve_batch: the run's phases in process, with nothing written,
// the GIL released while they run and Ctrl-C honoured (run_interruptible).
#include <cstdint>
#include <limits>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "params/parameter_writer.h"
#include "pybind/bindings.h"
#include "pybind/interruptible.h"
#include "solve/scan_cases.h"
#include "solve/solve.h"
#include "solve/solve_input.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

using Settings = std::vector<std::pair<std::string, params::RequestedValue>>;
using Values = std::optional<std::vector<double>>;

// What a run would read: the file itself when no value is set, else the file
// tembrix2-params write makes of the settings over the template (or the
// bundled example), read back; the radii and phase files beside the template
// (beside the working folder without one), unless given.
solve::SolveInput input_of(const Settings& settings, const std::optional<std::filesystem::path>& template_file,
                           const Values& radii, const Values& phases, bool round = false) {
  solve::SolveInput input;
  if (template_file && settings.empty()) {
    input = solve::read_solve_input(*template_file);
  } else {
    const params::ComposedFile composed = params::compose_parameter_file(settings, template_file, round);
    input = solve::input_from_text(composed.text, template_file ? template_file->parent_path() : ".");
  }
  if (radii) {
    input.radii = *radii;
    input.radii_fault.clear();
  }
  if (phases) {
    input.phases = *phases;
    input.phase_fault.clear();
  }
  return input;
}

py::array_t<double> array_of(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

py::dict dict_of(const solve::Solution& s) {
  py::dict d;
  d["outcome"] = solve::outcome_name(s.outcome);
  d["detail"] = s.detail;
  d["phase"] = s.phase;
  d["fault_flags"] = s.fault_flags;
  d["negative_body"] = s.negative_body;
  d["negative_ring"] = s.negative_ring;
  d["negative_omo"] = s.negative_omo;
  d["radius"] = array_of(s.radius);
  d["body_mass"] = array_of(s.body_mass);
  d["correction"] = array_of(s.correction);
  d["xm"] = array_of(s.xm);
  d["iterations"] = s.iterations;
  d["last_change"] = s.last_change;
  d["resmean"] = s.resmean;
  d["last_record"] = s.last_record;
  d["last_record_change"] = s.last_record_change;
  d["m0"] = s.m0;
  d["mtot"] = s.mtot;
  d["central_share"] = s.central_share;
  d["min_body_mass"] = s.min_body_mass;
  d["lightest_ring"] = s.lightest_ring;
  d["tunit"] = s.tunit;
  d["runit"] = s.runit;
  d["gfac"] = s.gfac;
  d["lunit"] = s.lunit;
  d["vunit"] = s.vunit;
  d["densu"] = s.densu;
  d["equilibrium_done"] = s.equilibrium_done;
  d["ring_table"] = py::bytes(solve::ring_table_text(s));
  return d;
}

py::dict solve_one(const Settings& settings, const std::optional<std::filesystem::path>& template_file,
                   const Values& radii, const Values& phases, int threads) {
  solve::Solution solution;
  run_interruptible([&](const StopToken& stop) {
    solution = solve::solve(input_of(settings, template_file, radii, phases), threads, &stop);
  });
  return dict_of(solution);
}

// The summary columns of many cases: outcome, detail, min_body_mass, mtot,
// central_share, iterations and the history's last record (number, measure),
// one list each. The cases run on `threads` threads.
py::tuple solve_batch(const std::vector<Settings>& cases, const std::optional<std::filesystem::path>& template_file,
                      const Values& radii, const Values& phases, int threads, bool round) {
  std::vector<solve::Solution> solutions;
  run_interruptible([&](const StopToken& stop) {
    std::vector<solve::SolveInput> inputs;
    inputs.reserve(cases.size());
    for (const Settings& settings : cases) inputs.push_back(input_of(settings, template_file, radii, phases, round));
    solutions = solve::solve_cases(inputs, threads, nullptr, &stop);
  });
  py::list outcome, detail, min_mass, mtot, share, iterations, last_record, last_record_change;
  for (const solve::Solution& s : solutions) {
    outcome.append(solve::outcome_name(s.outcome));
    detail.append(s.detail);
    const bool formed = s.equilibrium_done;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    min_mass.append(formed ? s.min_body_mass : nan);
    mtot.append(formed ? s.mtot : nan);
    share.append(formed ? s.central_share : nan);
    iterations.append(s.iterations);
    last_record.append(s.last_record);
    last_record_change.append(solve::as_printed(s.last_record_change));
  }
  return py::make_tuple(outcome, detail, min_mass, mtot, share, iterations, last_record, last_record_change);
}

}  // namespace

void bind_solve(py::module_& m) {
  m.def("solve", &solve_one, py::arg("settings"), py::arg("template_file"), py::arg("radii"), py::arg("phases"),
        py::arg("threads"), "The solve of one set-up: a dict of its outcome and values.");
  m.def("solve_batch", &solve_batch, py::arg("cases"), py::arg("template_file"), py::arg("radii"),
        py::arg("phases"), py::arg("threads"), py::arg("round"),
        "The solves of many set-ups: the summary columns.");
  m.def("as_printed", &solve::as_printed, py::arg("value"),
        "A real as a reader of the run's files gets it back (16 significant digits).");
}

}  // namespace tembrix::pybind
