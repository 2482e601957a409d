#include "solve/solution.h"

namespace tembrix::solve {

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::ok: return "ok";
    case Outcome::negative_mass: return "negative-mass";
    case Outcome::negative_total_mass: return "negative-total-mass";
    case Outcome::fault: return "fault";
    case Outcome::refused: return "refused";
    case Outcome::read_error: return "read-error";
  }
  return "fault";
}

}  // namespace tembrix::solve
