// A circle's pull terms with the program's own correctly rounded functions
// (the portable build).
#pragma once

namespace tembrix::pmath {

// pull_terms_n (program_math.h) with cr_cos and cr_pow_threehalf: bits and
// flags. A register of bodies at a time from its angles to its terms where the
// CPU has AVX-512, or AVX2 and fused multiply-adds, and rho is finite; one
// step at a time otherwise. a and out must not overlap.
void cr_pull_terms_n(const double* a, double own, double rho, double bias, double* out, int n);

}  // namespace tembrix::pmath
