// The fast path of the correctly rounded x^third. third, the double nearest
// 1/3, is 1/3 - delta with delta = 1/(3 * 2^54), so
//   x^third = cbrt(x) * exp(-delta ln x),
// and delta |ln x| < 2^-45.8 for every normal x: the cube root must be formed
// to about 2^-98, but ln x only to about 2^-40, which a short series in double
// gives. The constants and the error bound come from scripts/derive_pow.py.
#include "mathfn/cr_pow_third_fast.h"

#include <bit>
#include <cstdint>

#include "mathfn/cr_pow_third_constants.h"
#include "mathfn/double_double.h"

namespace tembrix::pmath::detail {

namespace {

namespace k = pow_third_constants;

constexpr std::uint64_t exponent_mask = 0x7ff0000000000000u;
constexpr std::uint64_t one_bits = 0x3ff0000000000000u;  // 1.0: m keeps x's fraction

double power_of_two(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52); }

// ln x to within 2^-42 absolute, for x = m * 2^e, m in [1, 2).
double log_coarse(double m, int e) {
  if (m > k::sqrt2) {
    m = m * 0.5;
    e = e + 1;
  }
  const double s = (m - 1.0) / (m + 1.0);  // m - 1 is exact: m lies in [0.7, 1.5]
  const double w = s * s;
  double p = k::log_c7;
  p = p * w + k::log_c6;
  p = p * w + k::log_c5;
  p = p * w + k::log_c4;
  p = p * w + k::log_c3;
  p = p * w + k::log_c2;
  p = p * w + k::log_c1;
  p = p * w + k::log_c0;
  return static_cast<double>(e) * k::ln2 + s * p;
}

}  // namespace

// The argument (figures in cr_pow_third_constants.h):
// x = m * 2^e = a * 2^(3q) with a in [1, 8). A double y near cbrt(a) comes from
// a chord and three Newton steps. Its residual a - y^3 is formed to 2^-98 of
// y^3 from the exact products y^2 = h2 + l2 and h2 * y = p1 + e1 (a - p1 is
// exact once the check has passed, by Sterbenz), and y is used only when
// |r| = |a - y^3| / y^3 <= 2^-46: a poor y costs a fallback, never a wrong
// result. Then cbrt(a) = y (1 + r/3 - r^2/9 + O(r^3)) = y + c, and with
// g = 1 - exp(-delta ln x) = u - u^2/2 + O(u^3), u = delta ln x,
// x^third / 2^q = (y + c)(1 - g) = y + lo, lo = c - y g - c g.
// That value is within err_rel/4 * y of y + lo; when y + (lo + e) and y + (lo - e)
// (e = err_rel * y) round to the same double, so does the exact value, rounding
// being monotonic. The test fails for about one argument in 2^39.
bool try_pow_third(double x, double* out) {
  if (x == 1.0) {
    *out = 1.0;  // the only exact power; the C library raises nothing for it
    return true;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t biased = (bits & exponent_mask) >> 52;
  // Subnormals (and anything not finite and positive) go to the exact path.
  if (biased == 0 || biased == 0x7ff || (bits >> 63) != 0) return false;
  const int e = static_cast<int>(biased) - 1023;
  const double m = std::bit_cast<double>((bits & ~exponent_mask) | one_bits);
  // e = 3q + s with 0 <= s <= 2 (floor division; e + 1026 > 0).
  const int q = (e + 1026) / 3 - 342;
  const int s = e - 3 * q;
  const double a = m * power_of_two(s);  // exact
  double y = (k::cbrt_base + k::cbrt_slope * m) * (s == 0 ? 1.0 : s == 1 ? k::cbrt2 : k::cbrt4);
  for (int step = 0; step < 3; ++step) {
    const double y2 = y * y;
    y = y - ((y2 * y) - a) / (y2 * 3.0);
  }

  const dd::Pair sq = dd::two_prod(y, y);
  const dd::Pair cube = dd::two_prod(sq.hi, y);
  const double d = ((a - cube.hi) - cube.lo) - (sq.lo * y);
  if (!(__builtin_fabs(d) <= k::residual_bound * cube.hi)) return false;
  const double r = d / cube.hi;
  const double t = r * k::one_third;
  const double c = y * (t - (t * t));

  const double u = k::third_delta * log_coarse(m, e);
  const double g = u - ((u * 0.5) * u);
  const double lo = (c - (y * g)) - (c * g);

  const double margin = k::err_rel * y;
  const double up = y + (lo + margin);
  const double down = y + (lo - margin);
  if (up != down) return false;
  // The value is irrational: the C library's pow raises inexact for it, and
  // nothing above need have.
  const volatile double tiny = 0x1p-80;
  const volatile double inexact = 1.0 + tiny;
  (void)inexact;
  *out = up * power_of_two(q);  // exact: q lies in [-341, 341]
  return true;
}

}  // namespace tembrix::pmath::detail
