// What a solve finds: the outcome with its cause, and the values of every
// phase that ran.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tembrix::solve {

// How a solve (and the run of the same files) ends.
enum class Outcome {
  ok,                   // the run writes its initial state
  negative_mass,        // a body of negative mass: the run reports it and writes no initial state
  negative_total_mass,  // the bodies' masses sum to a negative total: the run ends in an arithmetic fault
  fault,                // any other arithmetic fault (or an input file the run cannot read)
  refused,              // ncirc or nbc outside the table limits
  read_error,           // the parameter file does not read
};

// The outcome as the Python package and the sweep name it: "ok", "negative-mass", ...
const char* outcome_name(Outcome outcome);

struct Solution {
  Outcome outcome = Outcome::ok;
  // The cause in words, empty for ok: the run's own message for negative_mass,
  // read_error and refused; the total for negative_total_mass ("-3.1e31 kg");
  // the phase and the fault for fault.
  std::string detail;
  std::string phase;       // the phase a fault rose in ("" when none did)
  int fault_flags = 0;     // the fault flags raised (FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW)
  int negative_body = 0;   // negative_mass: the first body of negative mass (1 the central body)
  int negative_ring = 0;   // negative_mass: its circle (0 for the central body)
  double negative_omo = 0.0;  // negative_mass: its mass, a fraction of mtot

  // Per circle k = 1..ncirc at index k-1, as far as the phases ran.
  std::vector<double> radius;      // rad(k), metres
  std::vector<double> body_mass;   // cmass(k), kg: the ring table's body mass
  std::vector<double> correction;  // dxm(k): the ring table's last correction
  std::vector<double> xm;          // the solution: cmass(k) / omtot

  std::int64_t iterations = 0;  // residuals formed by the refinement
  double last_change = 0.0;     // the refinement's last change measure
  double resmean = 0.0;         // its residual measure at the end
  std::int64_t last_record = 0;      // the number of the history files' last record (0: none)
  double last_record_change = 0.0;   // its measure
  double m0 = 0.0;              // central mass, kg
  double mtot = 0.0;            // total mass, kg (m0 plus nbc times every body mass)
  double central_share = 0.0;   // m0 / mtot
  double min_body_mass = 0.0;   // the lightest body mass of any circle, kg
  int lightest_ring = 0;        // the first circle of that mass
  // Scales and code units.
  double tunit = 0.0;  // 1/s
  double runit = 0.0;  // m
  double gfac = 0.0;
  double lunit = 0.0;  // m
  double vunit = 0.0;  // code velocity of 1 m/s
  double densu = 0.0;
  bool equilibrium_done = false;  // the ring masses were formed without a fault
};

// The ring table a run of the same files writes (QxNcRMEr.dat): one record
// per circle k, rad(k), cmass(k), dxm(k), laid out by the run's own records;
// empty when the solve ended before the ring masses.
std::string ring_table_text(const Solution& solution);

// A real as a reader of the run's files gets it back: the program's text of
// it (16 significant digits) read as the nearest double.
double as_printed(double value);

}  // namespace tembrix::solve
