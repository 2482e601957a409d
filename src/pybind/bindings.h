// The parts of the native module, one per concern; module.cpp calls each once.
#pragma once

#include <vector>

#include <pybind11/pybind11.h>

#include "statefile/ring_table.h"

namespace tembrix::pybind {

// The rows of a ring table as one Python object (a bare vector would be a list).
struct RingTable {
  std::vector<statefile::RingRow> rows;
};

// Adds read_state and its error class StateFileError to `m`.
void bind_state_file(pybind11::module_& m);

// Adds read_rings to `m`; its errors are StateFileError (bind_state_file first).
void bind_ring_table(pybind11::module_& m);

// Adds check_state and its error class MismatchError to `m`.
void bind_state_check(pybind11::module_& m);

// Adds balance_state to `m`; a ring count that does not fit the state raises
// MismatchError (bind_state_check first).
void bind_body_balance(pybind11::module_& m);

// Adds read_parameters, write_parameters, their error classes and Severity to `m`.
void bind_parameters(pybind11::module_& m);

// Adds solve and solve_batch to `m` (bind_parameters first: their write errors).
void bind_solve(pybind11::module_& m);

}  // namespace tembrix::pybind
