// What a solve finds: the outcome with its cause, and the values of every
// phase that ran. Each outcome and each field is listed once here; the
// Python binding and its docstrings are made from these lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tembrix::solve {

// How a solve (and the run of the same files) ends: X(enumerator, name, meaning).
#define TEMBRIX_OUTCOMES(X)                                                                                      \
  X(ok, "ok", "the run writes its initial state")                                                              \
  X(negative_mass, "negative-mass", "a body of negative mass: the run reports it and writes no initial state") \
  X(negative_total_mass, "negative-total-mass",                                                                \
    "the bodies' masses sum to a negative total: the run ends in an arithmetic fault")                        \
  X(read_error, "read-error", "an input file does not read: the run ends with its read-error message")         \
  X(refused, "refused", "ncirc or nbc outside the table limits: the run refuses them")                         \
  X(fault, "fault", "any other arithmetic fault: the run ends with its diagnostic")

enum class Outcome {
#define TEMBRIX_OUTCOME_ENUMERATOR(id, name, meaning) id,
  TEMBRIX_OUTCOMES(TEMBRIX_OUTCOME_ENUMERATOR)
#undef TEMBRIX_OUTCOME_ENUMERATOR
};

// The outcome as the Python package, the scan and the sweep name it: "ok", "negative-mass", ...
const char* outcome_name(Outcome outcome);

// The outcomes' names in the order of TEMBRIX_OUTCOMES.
std::vector<std::string> outcome_names();

// The scalar fields of a solution: X(type, field, unit, doc). Unit "" for a
// text or a count, "1" for a dimensionless value.
#define TEMBRIX_SOLUTION_SCALARS(X)                                                                            \
  X(std::string, detail, "",                                                                                   \
    "The cause in words, empty for ok: the run's own message for negative-mass, read-error and refused; "      \
    "the total for negative-total-mass (\"-3.1e31 kg\"); the phase and the fault for fault.")                  \
  X(std::string, phase, "", "The phase a fault rose in (\"\" when none did).")                                 \
  X(int, fault_flags, "", "The fault flags raised (FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW), 0 when none.")    \
  X(int, negative_body, "", "negative-mass: the first body of negative mass (1 is the central body).")         \
  X(int, negative_ring, "", "negative-mass: its circle (0 for the central body).")                             \
  X(double, negative_omo, "1", "negative-mass: its mass, a fraction of mtot (code units).")                    \
  X(std::string, read_error_file, "", "read-error: the file as the run names it.")                             \
  X(int, read_error_line, "",                                                                                  \
    "read-error: the line of that file the read failed on (the record of the parameter file; 0 when the "     \
    "file did not open).")                                                                                     \
  X(std::int64_t, iterations, "", "Residuals formed by the refinement.")                                      \
  X(double, last_change, "1", "The refinement's last change measure.")                                        \
  X(double, resmean, "1", "Its residual measure at the end.")                                                 \
  X(std::int64_t, last_record, "", "The number of the history files' last record (0: none).")                 \
  X(double, last_record_change, "1", "The change measure of the history files' last record.")                 \
  X(double, m0, "kg", "The central mass.")                                                                    \
  X(double, first_estimate, "kg", "The layout's first estimate of a body mass, cmass(1) = (omtot - m0) / nbc.") \
  X(double, mtot, "kg", "The total mass (m0 plus nbc times every body mass).")                                \
  X(double, central_share, "1", "m0 / mtot.")                                                                 \
  X(double, min_body_mass, "kg", "The lightest body mass of any circle.")                                     \
  X(int, lightest_ring, "", "The first circle of that mass.")                                                 \
  X(double, tunit, "1/s", "The rotation's time scale.")                                                       \
  X(double, runit, "m", "The reference radius.")                                                              \
  X(double, gfac, "1", "The gravity factor of the scales.")                                                   \
  X(double, lunit, "m", "The code length unit.")                                                              \
  X(double, vunit, "s/m", "The code velocity of 1 m/s.")                                                      \
  X(double, densu, "1", "The density in code units.")                                                         \
  X(bool, split_done, "", "The mass split was formed without a fault: m0 and first_estimate hold it.")           \
  X(bool, layout_done, "", "The circle layout ran without a fault: radius holds every circle's radius.")       \
  X(bool, equilibrium_done, "", "The ring masses were formed without a fault.")

// The fields per circle k = 1..ncirc, at index k-1, as far as the phases ran: X(field, unit, doc).
#define TEMBRIX_SOLUTION_ARRAYS(X)                                                                  \
  X(radius, "m", "rad(k): the radius of each circle.")                                               \
  X(body_mass, "kg", "cmass(k): the ring table's body mass (empty until the ring masses are formed).") \
  X(correction, "1", "dxm(k): the ring table's last correction.")                                    \
  X(xm, "1", "The solution: cmass(k) / omtot.")

// The unit and the doc of a field, as the lists above give them.
struct FieldDoc {
  const char* unit;
  const char* doc;
};

// Every scalar field's unit and doc under the field's own name
// (field_docs::mtot.unit is "kg"), and the outcome's: for what shows a
// field elsewhere (the Python binding, the scan's columns) without a second text.
namespace field_docs {
inline constexpr FieldDoc outcome{"", "How the run of the same files ends: one of OUTCOMES."};
#define TEMBRIX_SOLUTION_FIELD_DOC(type, field, unit, doc) inline constexpr FieldDoc field{unit, doc};
TEMBRIX_SOLUTION_SCALARS(TEMBRIX_SOLUTION_FIELD_DOC)
#undef TEMBRIX_SOLUTION_FIELD_DOC
}  // namespace field_docs

struct Solution {
  Outcome outcome = Outcome::ok;
#define TEMBRIX_SOLUTION_SCALAR_MEMBER(type, field, unit, doc) type field{};
  TEMBRIX_SOLUTION_SCALARS(TEMBRIX_SOLUTION_SCALAR_MEMBER)
#undef TEMBRIX_SOLUTION_SCALAR_MEMBER
#define TEMBRIX_SOLUTION_ARRAY_MEMBER(field, unit, doc) std::vector<double> field;
  TEMBRIX_SOLUTION_ARRAYS(TEMBRIX_SOLUTION_ARRAY_MEMBER)
#undef TEMBRIX_SOLUTION_ARRAY_MEMBER
};

// The ring of body b of a set-up of nbc bodies per circle: body 1 is the
// central body (ring 0), body j of circle r is body 1 + (r - 1) * nbc + j.
int ring_of_body(int b, int nbc);

// The ring table a run of the same files writes (QxNcRMEr.dat): one record
// per circle k, rad(k), cmass(k), dxm(k), laid out by the run's own records;
// empty when the solve ended before the ring masses.
std::string ring_table_text(const Solution& solution);

// A real as a reader of the run's files gets it back: the program's text of
// it (16 significant digits) read as the nearest double.
double as_printed(double value);

}  // namespace tembrix::solve
