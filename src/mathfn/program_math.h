// The sine, cosine and powers of the program. Every phase takes these
// functions from here and nowhere else, so one build option decides where they
// come from: the C library's (the default), or the program's own correctly
// rounded functions (TEMBRIX_PORTABLE_MATH), which give the same bits on every
// machine and C library.
#pragma once

namespace tembrix::pmath {

// sin(x) and cos(x) of an angle in radians. Raise the IEEE flags that the C
// library raises (invalid for an infinite argument).
double sin(double x);
double cos(double x);

// out[k] = cos(a[k] - b) for k = 0..n-1 (n >= 0): each difference rounded, then
// its cosine, bit for bit and flag for flag as the two steps one at a time; a
// and out may be the same array. The matrix asks for the cosines of a class's
// angles less a body's own angle at once, so that a build can compute several
// of them together, the differences in the registers of their cosines.
void cos_of_differences_n(const double* a, double b, double* out, int n);

// The two powers of the program, each the general power function with one
// fixed exponent (never a square or cube root): pow_third(x) is pow(x, third),
// third = 1.0 / 3.0 (the double nearest 1/3, 0x1.5555555555555p-2), the
// exponent of every cube root; pow_threehalf(x) is pow(x, 1.5), the distance
// law of the interaction matrix. Bit for bit the C library's pow with that
// exponent in the default build, correctly rounded in the portable one; both
// raise the IEEE flags of pow: invalid for a negative base, overflow when the
// result is too large.
double pow_third(double x);
double pow_threehalf(double x);

// out[k] = pow_threehalf(x[k]) for k = 0..n-1 (n >= 0), each bit for bit and
// flag for flag: the matrix asks for a circle's powers at once, so that a
// build can compute several of them together.
void pow_threehalf_n(const double* x, double* out, int n);

// out[k] = (1.0 - c) / pow_threehalf(b) for k = 0..n-1 (n >= 0), with
// c = cos(a[k] - own) * rho and b = bias - (c * 2.0): bit for bit and flag for
// flag the steps one at a time (cos_of_differences_n, the products and sums,
// pow_threehalf_n, the quotients). The inward radial pull on a body at angle
// own of bodies at angles a[k] on a circle of radius ratio rho, bias being
// (rho * rho) + 1.0: the matrix asks for a circle's terms at once, so that a
// build can take a register of bodies from its angles to its terms in one
// pass. a and out must not overlap.
void pull_terms_n(const double* a, double own, double rho, double bias, double* out, int n);

}  // namespace tembrix::pmath
