// The default build: the C library's functions, as the program has always used
// them; the power 1.5 takes a faster way to the library's own bits.
#include "mathfn/program_math.h"

#include <cmath>

#include "mathfn/pow_threehalf.h"
#include "mathfn/pull_terms_steps.h"

namespace tembrix::pmath {

double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
void cos_of_differences_n(const double* a, double b, double* out, int n) {
  for (int k = 0; k < n; ++k) out[k] = std::cos(a[k] - b);
}

double pow_third(double x) { return std::pow(x, 1.0 / 3.0); }
double pow_threehalf(double x) { return libc_pow_threehalf(x); }
void pow_threehalf_n(const double* x, double* out, int n) { libc_pow_threehalf_n(x, out, n); }
void pull_terms_n(const double* a, double own, double rho, double bias, double* out, int n) {
  pull_terms_in_steps(a, own, rho, bias, out, n, cos_of_differences_n, pow_threehalf_n);
}

}  // namespace tembrix::pmath
