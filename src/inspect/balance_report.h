// The text that `tembrix2-inspect balance` prints, and its verdict.
#pragma once

#include <string>

#include "inspect/body_balance.h"

namespace tembrix::inspect {

// True when every radial residual and |2K/|W| - 1| are within `tolerance`
// (a NaN never is). The tangential residuals are reported, not judged: with
// distinct phase offsets they are the state's own, not a fault.
bool balance_holds(const BalanceResult& r, double tolerance);

// The summary: the state and its rings (`rings_name` the ring table read, or
// empty when none), the rotation and the barycentre, the worst radial and tangential residual
// with body and ring (1-based body numbers, as in the file), the energies, the
// virial ratio, the angular momentum, with `per_ring` a row for every ring,
// and the verdict against `tolerance`. Ends with a line end.
std::string balance_report(const BalanceResult& r, const std::string& state_name, const std::string& rings_name,
                           double tolerance, bool per_ring);

}  // namespace tembrix::inspect
