// The columns a scan gives for each case, after its swept values: listed
// once (scan_columns.cpp), with their kinds, units and docs, so that the
// Python table, its docs and its aliases are made from this list alone.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "solve/solution.h"
#include "solve/solve.h"

namespace tembrix::solve {

// What a column holds; the index of each kind is that of its type in ColumnValue.
enum class ColumnKind { text, real, integer };

// One case's value in one column: text, real or integer, by the column's kind.
using ColumnValue = std::variant<std::string, double, std::int64_t>;

struct ScanColumn {
  std::string name;   // the name of the Solution field it holds ("warnings": the set-up warnings)
  std::string alias;  // an earlier name of the column that the table still answers to, "" when none
  ColumnKind kind;
  std::string unit;   // "kg", "1" for a dimensionless value, "" for a text or a count
  std::string doc;    // the field's doc, with what the column adds to it
};

// The columns in their order.
const std::vector<ScanColumn>& scan_columns();

// The kind's name as the binding gives it: "text", "real" or "integer".
const char* column_kind_name(ColumnKind kind);

// One case's values in the order of scan_columns(): from solution, the solve
// of input (input's parameters give the set-up warnings).
std::vector<ColumnValue> scan_row(const Solution& solution, const SolveInput& input);

}  // namespace tembrix::solve
