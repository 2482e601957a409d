// read_parameters and write_parameters: the parameter file by the program's
// own field table, reader and writer (the params companion's functions).
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include "params/parameter_report.h"
#include "params/parameter_writer.h"
#include "pybind/bindings.h"

namespace tembrix::pybind {

namespace py = pybind11;

namespace {

// Text of the file as Python text: bytes that are not UTF-8 (a name in another encoding)
// become lone surrogates, as Python's own file names do, and encode back to the same bytes.
py::str text(const std::string& bytes) {
  // PyUnicode_DecodeUTF8 returns a new reference, or null with a Python error already set;
  // "surrogateescape" turns each byte that is not valid UTF-8 into a lone surrogate rather than
  // failing.
  PyObject* decoded =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  // reinterpret_steal takes over that new reference, so the str is released once.
  return py::reinterpret_steal<py::str>(decoded);
}

py::object value_of(const std::optional<params::ParameterValue>& value) {
  if (!value) return py::none();
  // A name goes through text, because py::cast of a std::string decodes strictly and would raise
  // on bytes that are not UTF-8; an int32 or double is cast to int or float.
  if (const auto* name = std::get_if<std::string>(&*value)) return text(*name);
  return std::visit([](const auto& v) -> py::object { return py::cast(v); }, *value);
}

py::dict read(const std::filesystem::path& file) {
  params::ParameterReport report;
  {
    // show_parameters runs without the GIL; the report becomes Python objects only after this
    // block, with the lock held again.
    py::gil_scoped_release unlocked;
    report = params::show_parameters(file);
  }
  py::list fields;
  for (const params::FieldReading& f : report.fields) {
    // Raw columns go through text, so every byte of the file survives.
    fields.append(py::make_tuple(f.line, f.name, text(f.raw), value_of(f.value), f.unit, f.meaning));
  }
  py::list findings;
  for (const params::Finding& f : report.findings) {
    // f.severity is cast to the Severity enum that bind_parameters registers.
    findings.append(py::make_tuple(f.line, f.name, f.severity, text(f.message)));
  }
  py::dict d;
  d["fields"] = fields;
  d["findings"] = findings;
  d["exit_status"] = report.exit_status();
  d["text"] = py::bytes(report.text);
  return d;
}

std::vector<std::string> write(const std::filesystem::path& file,
                               const std::vector<std::pair<std::string, params::RequestedValue>>& settings,
                               const std::optional<std::filesystem::path>& template_file, bool round) {
  // The GIL stays released for the whole body: the arguments are already C++ values, and the
  // returned vector becomes a list only after return.
  py::gil_scoped_release unlocked;
  const params::ComposedFile composed = params::compose_parameter_file(settings, template_file, round);
  // Composing first means a refused request throws before the file is touched.
  params::write_parameter_file(file, composed);
  return composed.rounded;
}

}  // namespace

void bind_parameters(py::module_& m) {
  // Both classes derive from ValueError, so Python code may catch either as ValueError.
  py::register_exception<params::ParameterFileError>(m, "ParameterFileError", PyExc_ValueError);
  py::register_exception<params::ParameterWriteError>(m, "ParameterWriteError", PyExc_ValueError);
  py::enum_<params::Severity>(m, "Severity")
      .value("error", params::Severity::error)
      .value("warning", params::Severity::warning)
      .value("note", params::Severity::note);
  m.def("read_parameters", &read, py::arg("file"),
        "What tembrix2-params show reports: a dict of the fields, the findings, the exit status and the text "
        "read (bytes).");
  m.def("write_parameters", &write, py::arg("file"), py::arg("settings"), py::arg("template_file"),
        py::arg("round"), "Writes the file that tembrix2-params write writes; the messages of values rounded.");
}

}  // namespace tembrix::pybind
