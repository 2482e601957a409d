/*
 * Turns the outcome list into names, maps a body number to its circle, reads a real back from its
 * printed text and lays out the ring table as the run writes it.
 */
#include "solve/solution.h"

#include <cstdlib>
#include <string>

#include "textio/item.h"
#include "textio/real_text.h"
#include "textio/record_layout.h"

namespace tembrix::solve {

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
#define TEMBRIX_OUTCOME_CASE(id, name, meaning) \
  case Outcome::id: return name;
    TEMBRIX_OUTCOMES(TEMBRIX_OUTCOME_CASE)
#undef TEMBRIX_OUTCOME_CASE
  }
  // Reached only for a value outside the listed enumerators, since every listed one returns inside
  // the switch.
  return "fault";
}

std::vector<std::string> outcome_names() {
  return {
#define TEMBRIX_OUTCOME_NAME(id, name, meaning) name,
      TEMBRIX_OUTCOMES(TEMBRIX_OUTCOME_NAME)
#undef TEMBRIX_OUTCOME_NAME
  };
}

// With nbc = 3, bodies 2 to 4 are on circle 1 and body 5 is on circle 2. Body 1, or any nbc below
// 1, gives 0.
int ring_of_body(int b, int nbc) { return b < 2 || nbc < 1 ? 0 : (b - 2) / nbc + 1; }

double as_printed(double value) {
  char text[max_real_text + 1] = {};
  format_real(value, text);
  std::string s(text);
  // Exponents are written with a sign and three digits, which strtod reads as they stand.
  return std::strtod(s.c_str(), nullptr);
}

std::string ring_table_text(const Solution& s) {
  std::string text;
  // Before the ring masses are formed, the arrays are not filled.
  if (!s.equilibrium_done) return text;
  for (std::size_t k = 0; k < s.radius.size(); ++k) {
    const Item items[] = {int_item(static_cast<int>(k + 1)), real_item(s.radius[k]), real_item(s.body_mass[k]),
                          real_item(s.correction[k])};
    lay_out_record(items, text);
  }
  return text;
}

}  // namespace tembrix::solve
