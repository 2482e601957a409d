// balance_state: the balance of every body, by the code of
// `tembrix2-inspect balance`, on a state read by read_state; Ctrl-C stops it.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "inspect/balance_report.h"
#include "inspect/body_balance.h"
#include "pybind/bindings.h"
#include "pybind/fields.h"
#include "pybind/interruptible.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

// The result, whether it holds and the report text, as (BalanceResult, holds, report).
py::tuple balance(const std::shared_ptr<statefile::InitialState>& state, std::size_t rings, unsigned threads,
                  double tolerance, const std::string& state_name, const std::string& rings_name, bool per_ring) {
  inspect::BalanceOptions options;
  options.threads = threads;
  inspect::BalanceResult r;
  std::string report;
  bool holds = false;
  // The sums run without the interpreter's lock, and Ctrl-C stops them.
  run_interruptible([&](const StopToken& stop) {
    options.stop = &stop;
    r = inspect::body_balance(*state, rings, options);
    report = inspect::balance_report(r, state_name, rings_name, tolerance, per_ring);
    holds = inspect::balance_holds(r, tolerance);
  });
  return py::make_tuple(std::move(r), holds, report);
}

// WorstBody, RingBalanceRow and BalanceResult, every field from their lists
// in inspect/body_balance.h; a RingBalanceRow also reads as the tuple
// (radius, radial, tangential).
void bind_results(py::module_& m) {
  using inspect::BalanceResult;
  using inspect::RingBalanceRow;
  using inspect::WorstBody;
  py::class_<WorstBody> worst(m, "WorstBody", "The body whose residual is largest in magnitude.");
#define TEMBRIX_BIND_WORST(type, field, unit, doc) \
  worst.def_readonly(#field, &WorstBody::field, field_doc(doc, unit).c_str());
  TEMBRIX_WORST_BODY_FIELDS(TEMBRIX_BIND_WORST)
#undef TEMBRIX_BIND_WORST

  py::class_<RingBalanceRow> row(m, "RingBalanceRow", "One ring's row of the balance.");
#define TEMBRIX_BIND_ROW(type, field, unit, doc) \
  row.def_readonly(#field, &RingBalanceRow::field, field_doc(doc, unit).c_str());
  TEMBRIX_RING_BALANCE_ROW_FIELDS(TEMBRIX_BIND_ROW)
#undef TEMBRIX_BIND_ROW
  def_tuple_protocol(row, [](const RingBalanceRow& r) {
    py::list fields;
#define TEMBRIX_ROW_ITEM(type, field, unit, doc) fields.append(py::cast(r.field));
    TEMBRIX_RING_BALANCE_ROW_FIELDS(TEMBRIX_ROW_ITEM)
#undef TEMBRIX_ROW_ITEM
    return py::tuple(fields);
  });

  py::class_<BalanceResult> result(m, "BalanceResult",
                                   "The balance of every body of a state and the figures of the whole state.");
#define TEMBRIX_BIND_SCALAR(type, field, unit, doc) \
  result.def_readonly(#field, &BalanceResult::field, field_doc(doc, unit).c_str());
  TEMBRIX_BALANCE_SCALARS(TEMBRIX_BIND_SCALAR)
#undef TEMBRIX_BIND_SCALAR
#define TEMBRIX_BIND_POINT(field, unit, doc)                                                                    \
  result.def_property_readonly(                                                                                \
      #field, [](const BalanceResult& r) { return point_tuple(r.field); }, field_doc(doc, unit).c_str());
  TEMBRIX_BALANCE_POINTS(TEMBRIX_BIND_POINT)
#undef TEMBRIX_BIND_POINT
#define TEMBRIX_BIND_ARRAY(type, field, unit, doc)                                                          \
  result.def_property_readonly(                                                                            \
      #field, [](const py::object& self) { return array_view(self.cast<const BalanceResult&>().field, self); }, \
      field_doc(doc, unit).c_str());
  TEMBRIX_BALANCE_ARRAYS(TEMBRIX_BIND_ARRAY)
#undef TEMBRIX_BIND_ARRAY
}

}  // namespace

void bind_body_balance(py::module_& m) {
  bind_results(m);
  m.def("balance_state", &balance, py::arg("state"), py::arg("rings"), py::arg("threads"), py::arg("tolerance"),
        py::arg("state_name"), py::arg("rings_name"), py::arg("per_ring"),
        "The balance of tembrix2-inspect balance: (BalanceResult, holds, report text).");
}

}  // namespace tembrix::pybind
