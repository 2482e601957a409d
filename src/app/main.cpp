#include <new>

#include "app/cli_help.h"
#include "app/driver.h"
#include "mathfn/mp_memory.h"
#include "textio/units.h"

int main(int argc, char** argv) {
  // Memory running out inside MPFR ends the run as it does anywhere else.
  tembrix::pmath::end_program_when_mp_memory_runs_out(tembrix::fatal_out_of_memory);
  try {
    if (const auto status = tembrix::answer_info_request(argc, argv)) return *status;
    return tembrix::run(argc, argv);
  } catch (const std::bad_alloc&) {
    // From any phase, on any of the pool's threads: the run cannot go on.
    tembrix::fatal_out_of_memory();
  }
}
