// balance_state: the balance of every body, by the code of
// `tembrix2-inspect balance`, on a state read by read_state; Ctrl-C stops it.
#include <memory>
#include <stdexcept>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "inspect/balance_report.h"
#include "inspect/body_balance.h"
#include "pybind/bindings.h"
#include "pybind/interruptible.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

py::tuple worst(const inspect::WorstBody& w) { return py::make_tuple(w.value, w.body, w.ring); }

py::dict balance(const std::shared_ptr<statefile::InitialState>& state, std::size_t rings, unsigned threads,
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
  py::dict d;
  d["rings"] = r.rings;
  d["bodies_per_ring"] = r.bodies_per_ring;
  d["centre"] = r.centre;
  d["axis"] = r.axis;
  d["rate"] = r.rate;
  d["angular_momentum"] = r.angular_momentum;
  d["kinetic"] = r.kinetic;
  d["potential"] = r.potential;
  d["virial_ratio"] = r.virial_ratio;
  // numpy copies of the per-body figures.
  const auto n = static_cast<py::ssize_t>(r.radial.size());
  d["distance"] = py::array_t<double>(n, r.distance.data());
  d["radial"] = py::array_t<double>(n, r.radial.data());
  d["tangential"] = py::array_t<double>(n, r.tangential.data());
  d["worst_radial"] = worst(r.worst_radial);
  d["worst_tangential"] = worst(r.worst_tangential);
  py::list rows;
  for (const inspect::RingBalanceRow& row : r.per_ring) {
    rows.append(py::make_tuple(row.radius, worst(row.radial), worst(row.tangential)));
  }
  d["per_ring"] = rows;
  d["holds"] = holds;
  d["report"] = report;
  return d;
}

}  // namespace

void bind_body_balance(py::module_& m) {
  m.def("balance_state", &balance, py::arg("state"), py::arg("rings"), py::arg("threads"), py::arg("tolerance"),
        py::arg("state_name"), py::arg("rings_name"), py::arg("per_ring"),
        "The balance of tembrix2-inspect balance: a dict of the result and the report text.");
}

}  // namespace tembrix::pybind
