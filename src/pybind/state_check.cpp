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
  using inspect::CheckLine;
  using inspect::CheckResult;
  using inspect::RingBalance;
  py::class_<RingBalance> ring(m, "RingBalance", "One ring's first body and its balance.");
#define TEMBRIX_BIND_RING(type, field, unit, doc) \
  ring.def_readonly(#field, &RingBalance::field, field_doc(doc, unit).c_str());
  TEMBRIX_RING_BALANCE_FIELDS(TEMBRIX_BIND_RING)
#undef TEMBRIX_BIND_RING
  def_tuple_protocol(ring, [](const RingBalance& b) {
    py::list fields;
#define TEMBRIX_RING_ITEM(type, field, unit, doc) fields.append(py::cast(b.field));
    TEMBRIX_RING_BALANCE_FIELDS(TEMBRIX_RING_ITEM)
#undef TEMBRIX_RING_ITEM
    return py::tuple(fields);
  });

  py::class_<CheckLine> line(m, "CheckLine", "One check over the whole state.");
#define TEMBRIX_BIND_LINE(type, field, unit, doc) \
  line.def_readonly(#field, &CheckLine::field, field_doc(doc, unit).c_str());
  TEMBRIX_CHECK_LINE_FIELDS(TEMBRIX_BIND_LINE)
#undef TEMBRIX_BIND_LINE

  py::class_<CheckResult> result(m, "CheckResult", "The checks of a state against its ring table.");
#define TEMBRIX_BIND_SCALAR(type, field, unit, doc) \
  result.def_readonly(#field, &CheckResult::field, field_doc(doc, unit).c_str());
  TEMBRIX_CHECK_SCALARS(TEMBRIX_BIND_SCALAR)
#undef TEMBRIX_BIND_SCALAR
#define TEMBRIX_BIND_POINT(field, unit, doc)                                                                    \
  result.def_property_readonly(                                                                                \
      #field, [](const CheckResult& r) { return point_tuple(r.field); }, field_doc(doc, unit).c_str());
  TEMBRIX_CHECK_POINTS(TEMBRIX_BIND_POINT)
#undef TEMBRIX_BIND_POINT
  result.def_property_readonly("holds", &CheckResult::holds, "Whether every check holds.");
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
