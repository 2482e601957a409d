#include <new>

#include "app/cli_help.h"
#include "app/driver.h"
#include "textio/units.h"

int main(int argc, char** argv) {
  try {
    if (const auto status = tembrix::answer_info_request(argc, argv)) return *status;
    return tembrix::run(argc, argv);
  } catch (const std::bad_alloc&) {
    // From any phase, on any of the pool's threads: the run cannot go on.
    tembrix::fatal_out_of_memory();
  }
}
