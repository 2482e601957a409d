// The program's own correctly rounded sine and cosine (the portable build).
#pragma once

namespace tembrix::pmath {

// sin(x) and cos(x) rounded to the nearest double, for every double x, with the
// IEEE flags of the C library's functions (invalid for an infinite argument).
double cr_sin(double x);
double cr_cos(double x);

// out[k] = cr_cos(x[k]) for k = 0..n-1 (n >= 0), bits and flags, eight at a
// time where the CPU has AVX-512, four where it has AVX2 and fused
// multiply-adds. x and out may be the same array.
void cr_cos_n(const double* x, double* out, int n);

// out[k] = cr_cos(a[k] - b) for k = 0..n-1 (n >= 0), the difference rounded
// first: bits and flags, with the same batches as cr_cos_n, the differences
// formed in their registers. a and out may be the same array.
void cr_cos_of_differences_n(const double* a, double b, double* out, int n);

}  // namespace tembrix::pmath
