// read_rings: the ring table through the C++ reader, its columns handed to
// numpy without a copy.
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "pybind/bindings.h"
#include "statefile/ring_table.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

py::dict rings_dict(const std::string& path) {
  std::shared_ptr<RingTable> rings;
  {
    py::gil_scoped_release unlocked;
    rings = std::make_shared<RingTable>(RingTable{statefile::read_ring_table(path)});
  }
  const py::capsule owner(new std::shared_ptr<RingTable>(rings),
                          [](void* p) { delete static_cast<std::shared_ptr<RingTable>*>(p); });
  const auto n = static_cast<py::ssize_t>(rings->rows.size());
  // Each column strides over the rows of the table.
  const py::ssize_t row = sizeof(statefile::RingRow);
  const statefile::RingRow* first = rings->rows.data();
  py::dict d;
  d["native"] = py::cast(rings);
  d["radius"] = py::array_t<double>({n}, {row}, &first->radius, owner);
  d["body_mass"] = py::array_t<double>({n}, {row}, &first->body_mass, owner);
  d["correction"] = py::array_t<double>({n}, {row}, &first->correction, owner);
  return d;
}

}  // namespace

void bind_ring_table(py::module_& m) {
  py::class_<RingTable, std::shared_ptr<RingTable>>(m, "RingTable", "The C++ reader's ring table, for check_state.");
  m.def("read_rings", &rings_dict, py::arg("path"),
        "Reads a ring table: a dict of its columns (sharing the reader's storage).");
}

}  // namespace tembrix::pybind
