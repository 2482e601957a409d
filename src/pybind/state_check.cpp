// check_state: the diagnostics of `tembrix2-inspect check` on a state and a
// ring table read by read_state and read_rings.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "inspect/check_report.h"
#include "inspect/state_check.h"
#include "pybind/bindings.h"
#include "pybind/fields.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

// The result and the report text, as (CheckResult, report).
py::tuple check(const std::shared_ptr<statefile::InitialState>& state, const std::shared_ptr<RingTable>& rings,
                double tolerance, unsigned threads, const std::string& state_name, const std::string& rings_name) {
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
  return py::make_tuple(std::move(r), report);
}

// RingBalance, CheckLine and CheckResult, every field from their lists in
// inspect/state_check.h; a RingBalance also reads as the tuple (radius,
// body_mass, residual).
void bind_results(py::module_& m) {
  {
    using Struct = inspect::RingBalance;
    py::class_<Struct> cls(m, "RingBalance", "One ring's first body and its balance.");
    TEMBRIX_RING_BALANCE_FIELDS(TEMBRIX_PY_FIELD)
    TEMBRIX_PY_AS_TUPLE(TEMBRIX_RING_BALANCE_FIELDS)
  }
  {
    using Struct = inspect::CheckLine;
    py::class_<Struct> cls(m, "CheckLine", "One check over the whole state.");
    TEMBRIX_CHECK_LINE_FIELDS(TEMBRIX_PY_FIELD)
  }
  using Struct = inspect::CheckResult;
  py::class_<Struct> cls(m, "CheckResult", "The checks of a state against its ring table.");
  TEMBRIX_CHECK_SCALARS(TEMBRIX_PY_FIELD)
  TEMBRIX_CHECK_POINTS(TEMBRIX_PY_POINT)
  cls.def_property_readonly("holds", &Struct::holds, "Whether every check holds.");
}

}  // namespace

void bind_state_check(py::module_& m) {
  // A state and a ring table that describe different ring sets.
  py::register_exception<std::invalid_argument>(m, "MismatchError", PyExc_ValueError);
  bind_results(m);
  m.def("check_state", &check, py::arg("state"), py::arg("rings"), py::arg("tolerance"), py::arg("threads"),
        py::arg("state_name"), py::arg("rings_name"),
        "The checks of tembrix2-inspect check: (CheckResult, report text).");
}

}  // namespace tembrix::pybind
