// Parameter files of test runs, written field text by field text in the order
// and with the labels of the table of the fields; the texts stand as given, so
// a test can place any trap in a field.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "parameters/parameter_table.h"

namespace tembrix::test {

// One record of the parameter file: label padded to the column before the
// value columns, then the field text as it stands (traps included).
inline std::string parameter_line(const std::string& label, const std::string& field) {
  std::string line = label;
  line.resize(field_column - 1, ' ');
  return line + field + "\n";
}

// The 17 parameter records of a run, in the order and with the labels of the
// table of the fields. Field texts are placed from column 60 as they stand.
struct Parameters {
  std::string ncirc = "1", nbc = "3", drad = "1.0", iradf = "0", fradii = "radii.dat";
  std::string omtot = "2.0D30", fcen = "0.9", iphase = "0", iphf = "0", period = "1.0";
  std::string eps = "1.0D-12", maxit = "10", tilt = "0.0", dens = "1000.0", hval = "0.01";
  std::string fstate = "state.dat", itag = "7";

  // The text of the field of that name.
  const std::string& field(std::string_view name) const {
    const std::pair<std::string_view, const std::string*> texts[] = {
        {"ncirc", &ncirc},   {"nbc", &nbc},       {"drad", &drad},     {"iradf", &iradf},   {"fradii", &fradii},
        {"omtot", &omtot},   {"fcen", &fcen},     {"iphase", &iphase}, {"iphf", &iphf},     {"period", &period},
        {"eps", &eps},       {"maxit", &maxit},   {"tilt", &tilt},     {"dens", &dens},     {"hval", &hval},
        {"fstate", &fstate}, {"itag", &itag}};
    for (const auto& [n, text] : texts) {
      if (n == name) return *text;
    }
    std::abort();  // a field the table has and this struct lacks
  }

  std::string text() const {
    std::string s;
    for (const ParameterField& f : parameter_table) s += parameter_line(std::string(f.label), field(f.name));
    return s;
  }
};

}  // namespace tembrix::test
