// The omtot that gives a wanted total mass. omtot and fcen fix the central
// mass, and the ring masses the solve finds grow with it in proportion (the
// state in code units does not depend on omtot), so one omtot reaches a
// wanted total; the omtot field's digits decide how near.
#pragma once

#include <stdexcept>
#include <string>

#include "parameters/parameter_table.h"
#include "params/parameter_report.h"
#include "solve/solve.h"
#include "textio/work_pool.h"

namespace tembrix::params {

// A total that cannot be asked of a set-up: not a positive finite mass, or a
// set-up whose solve does not end ok (no omtot changes that: the outcome
// does not depend on omtot).
class TotalRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a wanted total asks of the omtot field.
struct TotalRequest {
  double wanted = 0.0;          // the total mass asked for, kg
  double omtot = 0.0;           // the value the omtot field will hold (its text read back), kg
  std::string omtot_text;       // that field's text, e.g. "4.8637D26"
  double total = 0.0;           // mtot of the solve with that omtot, kg: what a run's trailer holds
  double central_mass = 0.0;    // m0 = fcen * omtot of that solve, kg
  double central_share = 0.0;   // m0 / mtot of that solve
  // (total - wanted) / wanted: 0 when the field holds the omtot exactly
  // enough for the solve to give the wanted total to the last bit.
  double relative_difference = 0.0;
  solve::Solution solution;     // the solve with that omtot: what a run of it gives
};

// Solves input as it stands, scales its omtot by wanted / mtot, takes the
// nearest value the omtot field holds exactly (its width of the fixed-column
// format), and solves again with that value to give the total a run of it
// will have. Throws TotalRequestError when wanted is not a positive finite
// mass or when either solve does not end ok (naming its outcome and cause).
// stop (may be null) ends either solve with WorkStopped.
TotalRequest request_total(const solve::SolveInput& input, double wanted, const StopToken* stop = nullptr);

// One sentence on request: the omtot to set and what it gives, with how near
// the total comes when the field cannot hold the exact omtot.
std::string total_request_text(const TotalRequest& request);

// Adds total_request_text(request) to report as a note on the omtot line, in
// its place among the notes (which stay in line order).
void note_total(ParameterReport& report, const TotalRequest& request);

}  // namespace tembrix::params
