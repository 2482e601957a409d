// tembrix2._native: the C++ readers, checks and parameter functions that the
// package tembrix2 wraps. Nothing here is meant to be called directly.
#include <string>

#include "app/cli_help.h"
#include "pybind/bindings.h"

PYBIND11_MODULE(_native, m) {
  m.doc() = "The C++ half of the tembrix2 package; use the package tembrix2 instead.";
  tembrix::pybind::bind_state_file(m);
  tembrix::pybind::bind_ring_table(m);
  tembrix::pybind::bind_state_check(m);
  tembrix::pybind::bind_body_balance(m);
  tembrix::pybind::bind_parameters(m);
  tembrix::pybind::bind_solve(m);
  m.attr("version") = std::string(tembrix::version_text());
}
