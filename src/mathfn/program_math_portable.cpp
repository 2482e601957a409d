// The portable build: the program's own correctly rounded functions, which give
// the same bits on every machine and C library.
#include "mathfn/program_math.h"

#include "mathfn/cr_pow.h"
#include "mathfn/cr_pull_terms.h"
#include "mathfn/cr_sincos.h"

namespace tembrix::pmath {

double sin(double x) { return cr_sin(x); }
double cos(double x) { return cr_cos(x); }
void cos_of_differences_n(const double* a, double b, double* out, int n) { cr_cos_of_differences_n(a, b, out, n); }

double pow_third(double x) { return cr_pow_third(x); }
double pow_threehalf(double x) { return cr_pow_threehalf(x); }
void pow_threehalf_n(const double* x, double* out, int n) { cr_pow_threehalf_n(x, out, n); }
void pull_terms_n(const double* a, double own, double rho, double bias, double* out, int n) {
  cr_pull_terms_n(a, own, rho, bias, out, n);
}

}  // namespace tembrix::pmath
