#include "solve/scan_columns.h"

#include <cstddef>
#include <limits>
#include <utility>

#include "solve/setup_warnings.h"

namespace tembrix::solve {

namespace {

// The doc of the warnings column, which is no field of a Solution; every
// other column's doc is its field's (field_docs), found by the column's name.
namespace column_docs {
using namespace field_docs;
inline constexpr FieldDoc warnings{
    "",
    "The set-up warnings tembrix2-params show gives for the same values (a circle on or inside the one "
    "before, values that make no sense for the run): \"field: message\" joined by \" | \", empty when none."};
}  // namespace column_docs

constexpr const char* unformed_note = "NaN where the solve ended before the ring masses (equilibrium_done false).";
constexpr const char* negative_note = "0 for every other outcome.";

// The scan's columns: X(name, alias, kind, value, note). name is the
// Solution field the column holds, whose unit and doc it takes, note
// appended; value is the case's value, an expression of s (its Solution)
// and input (the SolveInput solved); alias is the column's earlier name.
#define TEMBRIX_SCAN_COLUMNS(X)                                                                   \
  X(outcome, "status", text, outcome_name(s.outcome), "")                                         \
  X(detail, "", text, s.detail, "")                                                               \
  X(min_body_mass, "", real, formed(s, s.min_body_mass), unformed_note)                           \
  X(mtot, "total_mass_kg", real, formed(s, s.mtot), unformed_note)                                \
  X(central_share, "", real, formed(s, s.central_share), unformed_note)                           \
  X(iterations, "", integer, s.iterations, "")                                                    \
  X(last_record, "history_last", integer, s.last_record, "")                                      \
  X(last_record_change, "history_last_change", real, as_printed(s.last_record_change),            \
    "As the history file prints it: 16 significant digits.")                                      \
  X(negative_body, "", integer, s.negative_body, negative_note)                                   \
  X(negative_ring, "", integer, s.negative_ring, negative_note)                                   \
  X(negative_omo, "negative_mass", real, s.negative_omo, negative_note)                           \
  X(warnings, "", text, warnings_line(setup_warnings(input.params, s)), "")

// A value of the ring masses' phase: NaN when it did not complete.
double formed(const Solution& s, double value) {
  return s.equilibrium_done ? value : std::numeric_limits<double>::quiet_NaN();
}

// value as the column type of kind K holds it.
template <ColumnKind K, typename T>
ColumnValue column_value(T&& value) {
  using Type = std::variant_alternative_t<static_cast<std::size_t>(K), ColumnValue>;
  return ColumnValue(std::in_place_index<static_cast<std::size_t>(K)>, Type(std::forward<T>(value)));
}

std::string with_note(const char* doc, const char* note) {
  std::string text = doc;
  if (*note != '\0') text += std::string(" ") + note;
  return text;
}

}  // namespace

const std::vector<ScanColumn>& scan_columns() {
  static const std::vector<ScanColumn> columns = {
#define TEMBRIX_SCAN_COLUMN(name, alias, kind, value, note) \
  {#name, alias, ColumnKind::kind, column_docs::name.unit, with_note(column_docs::name.doc, note)},
      TEMBRIX_SCAN_COLUMNS(TEMBRIX_SCAN_COLUMN)
#undef TEMBRIX_SCAN_COLUMN
  };
  return columns;
}

const char* column_kind_name(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::text: return "text";
    case ColumnKind::real: return "real";
    case ColumnKind::integer: return "integer";
  }
  return "text";
}

std::vector<ColumnValue> scan_row(const Solution& s, const SolveInput& input) {
  return {
#define TEMBRIX_SCAN_VALUE(name, alias, kind, value, note) column_value<ColumnKind::kind>(value),
      TEMBRIX_SCAN_COLUMNS(TEMBRIX_SCAN_VALUE)
#undef TEMBRIX_SCAN_VALUE
  };
}

}  // namespace tembrix::solve
