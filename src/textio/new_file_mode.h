// The mode a new file gets from the process's file-creation mask.
#pragma once

#include <sys/types.h>

namespace tembrix {

// 0666 less the process's umask: the mode open(..., O_CREAT, 0666) would give
// a new file, for a file first created private (mkstemp) and then set with
// fchmod. The umask is read from /proc/self/status ("Umask:"), which leaves it
// untouched: setting it to read it back would change it for a moment for
// every thread of the process. Without that line (no /proc), 022 is taken,
// the usual mask.
mode_t new_file_mode();

}  // namespace tembrix
