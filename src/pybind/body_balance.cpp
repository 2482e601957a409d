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
  {
    using Struct = inspect::WorstBody;
    py::class_<Struct> cls(m, "WorstBody", "The body whose residual is largest in magnitude.");
    TEMBRIX_WORST_BODY_FIELDS(TEMBRIX_PY_FIELD)
  }
  {
    using Struct = inspect::RingBalanceRow;
    py::class_<Struct> cls(m, "RingBalanceRow", "One ring's row of the balance.");
    TEMBRIX_RING_BALANCE_ROW_FIELDS(TEMBRIX_PY_FIELD)
    TEMBRIX_PY_AS_TUPLE(TEMBRIX_RING_BALANCE_ROW_FIELDS)
  }
  using Struct = inspect::BalanceResult;
  py::class_<Struct> cls(m, "BalanceResult", "The balance of every body of a state and the figures of the whole state.");
  TEMBRIX_BALANCE_SCALARS(TEMBRIX_PY_FIELD)
  TEMBRIX_BALANCE_POINTS(TEMBRIX_PY_POINT)
  TEMBRIX_BALANCE_ARRAYS(TEMBRIX_PY_ARRAY)
}

}  // namespace

void bind_body_balance(py::module_& m) {
  bind_results(m);
  m.def("balance_state", &balance, py::arg("state"), py::arg("rings"), py::arg("threads"), py::arg("tolerance"),
        py::arg("state_name"), py::arg("rings_name"), py::arg("per_ring"),
        "The balance of tembrix2-inspect balance: (BalanceResult, holds, report text).");
}

}  // namespace tembrix::pybind
