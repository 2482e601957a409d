// What happens when GNU MP, under MPFR, cannot allocate memory. Its manual
// leaves no way back from a failed allocation (an allocation function must end
// the program; a longjmp or an exception through it has undefined results),
// and by default it prints a message of its own and aborts: the program that
// links MPFR names how it ends instead.
#pragma once

namespace tembrix::pmath {

// Gives GNU MP allocation functions that call end (which must not return)
// when memory runs out: the first thread to run out calls it, any other
// waits for the program to end. Call once at the start of main, before any
// MPFR is used.
void end_program_when_mp_memory_runs_out(void (*end)());

}  // namespace tembrix::pmath
