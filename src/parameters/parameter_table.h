// The one list of the 17 fields of the parameter file: where each lies, how it
// is read, what it means, the limits of the data model, the label a written
// file gives it and its value in the bundled example. The reader, the
// companion tembrix2-params, the tests, the benchmarks and the fuzzers all
// take the fields from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/run_parameters.h"
#include "parameters/parameter_fields.h"

namespace tembrix {

// How a field's characters become a value: I (32-bit integer), D (double with
// 5 implied decimals) or A (12 characters taken as they stand).
enum class FieldKind { integer, real, name };

// One field of the parameter file.
struct ParameterField {
  int line;                  // record number, 1..17; record r holds field r
  std::string_view name;     // the name of the value in RunParameters and in the documentation
  FieldKind kind;
  std::size_t width;         // value columns from column 60: 12 (I, A), 5 (narrow I) or 11 (D)
  std::string_view unit;     // "kg", "m", "1" for dimensionless, "" for counts, switches and names
  std::string_view meaning;  // one line
  // The data model's limits of an integer, when it has any (ncirc, nbc): a
  // value outside them is refused by the run before any table is sized.
  std::int32_t min_value;
  std::int32_t max_value;
  bool limited;
  std::string_view label;          // columns 1-59 of a written record (at most 59 characters)
  std::string_view example_value;  // the value text of the bundled example, examples/Tembrix2.dat
  // Where the value goes; exactly one of the three is set, by kind.
  std::int32_t RunParameters::*integer_member;
  double RunParameters::*real_member;
  NameField RunParameters::*name_member;
};

namespace parameter_table_detail {

using P = RunParameters;
constexpr ParameterField integer(int line, std::string_view name, std::size_t width, std::string_view meaning,
                                 std::string_view label, std::string_view example, std::int32_t P::*member,
                                 std::optional<std::int32_t> limit = std::nullopt) {
  return {line,  name,    FieldKind::integer, width,  "",      meaning, limit ? 1 : 0, limit.value_or(0),
          limit.has_value(), label, example, member, nullptr, nullptr};
}
constexpr ParameterField real(int line, std::string_view name, std::string_view unit, std::string_view meaning,
                              std::string_view label, std::string_view example, double P::*member) {
  return {line, name, FieldKind::real, real_width, unit, meaning, 0, 0, false, label, example, nullptr, member, nullptr};
}
constexpr ParameterField name(int line, std::string_view field, std::string_view meaning, std::string_view label,
                              std::string_view example, NameField P::*member) {
  return {line, field, FieldKind::name, name_width, "", meaning, 0, 0, false, label, example, nullptr, nullptr, member};
}

}  // namespace parameter_table_detail

// The fields in record order. The widths are those of the fixed-column format
// (I12, I5, D11.5, A12); the limits are the table sizes of the run state.
inline constexpr std::array<ParameterField, 17> parameter_table = [] {
  namespace d = parameter_table_detail;
  using P = RunParameters;
  return std::array<ParameterField, 17>{
      d::integer(1, "ncirc", wide_integer_width, "number of circles", "Number of circles (1..1000)", "20", &P::ncirc,
                 max_circles),
      d::integer(2, "nbc", wide_integer_width, "number of bodies on each circle", "Bodies on each circle (1..1000)", "60", &P::nbc,
                 max_bodies_per_circle),
      d::real(3, "drad", "1", "computed radii: circle k >= 2 lies at k * drad times the radius of circle 1",
              "Radius step factor drad: circle k at k*drad*rad(1)", "1.0", &P::drad),
      d::integer(4, "iradf", narrow_integer_width, "1: the radii are read from the radii file; any other value: computed",
                 "Radii from the radii file (1) or computed (0)", "0", &P::iradf),
      d::name(5, "fradii", "name of the radii file (read when iradf = 1)", "Radii file name", "radii.dat",
              &P::fradii),
      d::real(6, "omtot", "kg", "total mass of the system", "Total mass omtot [kg]", "1.989D30", &P::omtot),
      d::real(7, "fcen", "1", "share of omtot held by the central body", "Share of the central body fcen", "0.95",
              &P::fcen),
      d::integer(8, "iphase", narrow_integer_width, "1: every circle starts at angle 0; any other value: even circles half a step on",
                 "Phase pattern: 1 all zero, 0 alternate half steps", "0", &P::iphase),
      d::integer(9, "iphf", narrow_integer_width, "1: the phase offsets are read from QxStrfi0.dat; otherwise written to QxStrfi1.dat",
                 "Phase offsets from QxStrfi0.dat (1) or not (0)", "0", &P::iphf),
      d::real(10, "period", "sidereal years", "rotation period of the rings", "Rotation period [sidereal years]",
              "1.0", &P::period),
      d::real(11, "eps", "1", "tolerance of the refinement (mean relative change)", "Tolerance of the refinement eps",
              "1.0D-13", &P::eps),
      d::integer(12, "maxit", wide_integer_width, "iteration limit of the refinement", "Iteration limit maxit", "200", &P::maxit),
      d::real(13, "tilt", "rad", "tilt of the ring plane about the x axis", "Tilt of the ring plane about x [rad]",
              "0.1", &P::tilt),
      d::real(14, "dens", "kg/m^3", "material density of the bodies", "Material density of the bodies [kg/m^3]",
              "2000.0", &P::dens),
      d::real(15, "hval", "1", "value copied into the header of the initial-state file",
              "Value for the state header (hval)", "0.01", &P::hval),
      d::name(16, "fstate", "name of the initial-state file", "Initial-state file name", "rings.dat", &P::fstate),
      d::integer(17, "itag", wide_integer_width, "integer copied into the trailer of the initial-state file",
                 "Tag for the state trailer (itag)", "1", &P::itag),
  };
}();

// The field of that name (exact, case-sensitive), or nullptr.
const ParameterField* find_parameter(std::string_view name);

}  // namespace tembrix
