// read_state: the initial-state file through the C++ reader, its arrays handed
// to numpy without a copy; Ctrl-C honoured (run_interruptible).
#include <memory>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "pybind/bindings.h"
#include "pybind/interruptible.h"
#include "statefile/initial_state.h"
#include "statefile/read_error.h"

namespace tembrix::pybind {

namespace py = pybind11;
using statefile::InitialState;

namespace {

// An array of `shape` and byte `strides` over `data`, kept alive by `owner`.
py::array_t<double> view(const double* data, std::vector<py::ssize_t> shape, std::vector<py::ssize_t> strides,
                         const py::capsule& owner) {
  return py::array_t<double>(std::move(shape), std::move(strides), data, owner);
}

py::dict state_dict(const std::string& path) {
  std::shared_ptr<InitialState> state;
  run_interruptible([&](const StopToken& stop) {
    state = std::make_shared<InitialState>(statefile::read_initial_state(path, &stop));
  });
  // One capsule owns the state; every array's base is that capsule.
  const py::capsule owner(new std::shared_ptr<InitialState>(state),
                          [](void* p) { delete static_cast<std::shared_ptr<InitialState>*>(p); });
  const statefile::StateBodies& b = state->bodies;
  const auto n = static_cast<py::ssize_t>(b.size());
  constexpr py::ssize_t double_bytes = sizeof(double);
  py::dict d;
  d["native"] = py::cast(state);
  d["mass"] = view(b.mass.data(), {n}, {double_bytes}, owner);
  d["radius"] = view(b.radius.data(), {n}, {double_bytes}, owner);
  // Positions and velocities are held axis by axis: x of every body, then y, then z.
  d["pos"] = view(b.pos.data(), {n, 3}, {double_bytes, n * double_bytes}, owner);
  d["vel"] = view(b.vel.data(), {n, 3}, {double_bytes, n * double_bytes}, owner);
  d["header_reals"] = state->header.reals;
  d["header_integers"] = state->header.integers;
  const statefile::StateTrailer& t = state->trailer;
  d["itag"] = t.itag;
  d["trailer_nbtot"] = t.nbtot;
  d["mtot"] = t.mtot;
  d["lunit"] = t.lunit;
  d["vunit"] = t.vunit;
  d["trailer_integers"] = t.fixed;
  return d;
}

}  // namespace

void bind_state_file(py::module_& m) {
  // The reader's error reaches Python with its file and line as attributes (line None when
  // the file could not be opened or read at all), beside the message.
  static py::exception<statefile::ReadError> read_error(m, "ReadError", PyExc_ValueError);
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const statefile::ReadError& e) {
      py::object error = py::reinterpret_borrow<py::object>(read_error.ptr())(e.what());
      error.attr("file") = e.file();
      error.attr("line") = e.line() == 0 ? py::object(py::none()) : py::object(py::int_(e.line()));
      PyErr_SetObject(read_error.ptr(), error.ptr());
    }
  });
  py::class_<InitialState, std::shared_ptr<InitialState>>(m, "InitialState",
                                                          "The C++ reader's state, for check_state.");
  m.def("read_state", &state_dict, py::arg("path"),
        "Reads an initial-state file: a dict of its arrays (sharing the reader's storage) and values.");
}

}  // namespace tembrix::pybind
