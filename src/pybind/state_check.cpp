// check_state: the diagnostics of `tembrix2-inspect check` on a state and a
// ring table read by read_state and read_rings.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "inspect/check_report.h"
#include "inspect/state_check.h"
#include "pybind/bindings.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

py::dict check(const std::shared_ptr<statefile::InitialState>& state,
               const std::shared_ptr<RingTable>& rings, double tolerance, unsigned threads,
               const std::string& state_name, const std::string& rings_name) {
  inspect::CheckOptions options;
  options.tolerance = tolerance;
  options.threads = threads;
  inspect::CheckResult r;
  std::string report;
  {
    py::gil_scoped_release unlocked;
    r = inspect::check_state(*state, rings->rows, options);
    report = inspect::check_report(r, state_name, rings_name, state->bodies.size(), tolerance);
  }
  py::dict d;
  d["rings"] = r.rings;
  d["bodies_per_ring"] = r.bodies_per_ring;
  d["axis"] = r.axis;
  d["rate"] = r.rate;
  py::list balance;
  for (const inspect::RingBalance& b : r.balance) balance.append(py::make_tuple(b.radius, b.body_mass, b.residual));
  d["balance"] = balance;
  py::list checks;
  for (const inspect::CheckLine& c : r.checks) checks.append(py::make_tuple(c.name, c.worst, c.where, c.holds));
  d["checks"] = checks;
  d["holds"] = r.holds();
  d["report"] = report;
  return d;
}

}  // namespace

void bind_state_check(py::module_& m) {
  // A state and a ring table that describe different ring sets.
  py::register_exception<std::invalid_argument>(m, "MismatchError", PyExc_ValueError);
  m.def("check_state", &check, py::arg("state"), py::arg("rings"), py::arg("tolerance"), py::arg("threads"),
        py::arg("state_name"), py::arg("rings_name"),
        "The checks of tembrix2-inspect check: a dict of the result and the report text.");
}

}  // namespace tembrix::pybind
