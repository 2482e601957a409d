// Elementwise division, as many lanes at a time as the CPU runs: the matrix
// divides a batch of numerators by a batch of powers.
#pragma once

namespace tembrix::pmath {

// out[k] = num[k] / den[k] for k = 0..n-1 (n >= 0), each the IEEE quotient
// bit for bit, raising the flags those divisions raise; eight at a time where
// the CPU has AVX-512, four where it has AVX2. out may be num or den.
void quotients_n(const double* num, const double* den, double* out, int n);

}  // namespace tembrix::pmath
