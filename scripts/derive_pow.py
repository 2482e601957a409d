#!/usr/bin/python3
"""Writes src/mathfn/cr_pow_third_constants.h, the constants of the fast x^third.

third is the double nearest 1/3, which is 1/3 - delta with delta = 1/(3 * 2^54)
exactly, so x^third = cbrt(x) * exp(-delta * ln x). The fast path forms cbrt(x)
to about 2^-98 by one correction of a double cube root, and needs ln x only
to about 2^-40 absolute, since delta * ln x is below 2^-45.8. Everything here
is exact rational arithmetic (Python integers and fractions): ln 2, the series
of ln, the start of the cube root, and the error bound the rounding test rests
on. Regenerate and check:

    /usr/bin/python3 scripts/derive_pow.py > src/mathfn/cr_pow_third_constants.h
    /usr/bin/python3 scripts/derive_pow.py --check   # exit 1 if the file differs
"""

import math
import sys
from fractions import Fraction

from generated_file import write_or_check

U = Fraction(1, 2 ** 53)  # unit roundoff of a double
THIRD = Fraction(0x15555555555555, 2 ** 54)  # the double nearest 1/3
DELTA = Fraction(1, 3) - THIRD
LN_MAX = Fraction(710)  # |ln x| < 710 for every normal double x (ln DBL_MAX = 709.78)
E_MAX = 1024  # |exponent| after the log's normalisation (m in [sqrt(1/2), sqrt 2))
CHECK = Fraction(1, 2 ** 46)  # the residual check: |a - y^3| <= CHECK * y^3
LOG_TERMS = 8  # ln m = 2 (s + s^3/3 + ... + s^15/15): 8 odd powers


def rn(q):
    """q rounded to the nearest double (Python's int/int division rounds correctly)."""
    q = Fraction(q)
    return q.numerator / q.denominator


def hexd(x):
    return float(x).hex()


def ln2_fraction(bits=300):
    """ln 2 = 2 atanh(1/3) = sum 2 / ((2k+1) 3^(2k+1)), to within 2^-bits."""
    total, k = Fraction(0), 0
    while True:
        term = Fraction(2, (2 * k + 1) * 3 ** (2 * k + 1))
        total += term
        # The rest is below term / 8 (ratio 1/9 per step, a geometric tail).
        if term < Fraction(1, 2 ** bits):
            return total
        k += 1


def icbrt_double(num, den):
    """The double nearest the cube root of num/den (1 <= num/den < 8), exactly."""
    scale = 2 ** 120
    target = num * scale ** 3 // den
    lo, hi = scale, 2 * scale  # cbrt lies in [1, 2) times scale
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if mid ** 3 <= target:
            lo = mid
        else:
            hi = mid
    return rn(Fraction(lo, scale))


def main():
    assert DELTA == Fraction(1, 3 * 2 ** 54)
    ln2 = ln2_fraction()
    ln2_err = Fraction(1, 2 ** 299)
    k_ln2 = rn(ln2)
    k_delta = rn(DELTA)
    k_third = rn(Fraction(1, 3))
    k_sqrt2 = rn(Fraction(math.isqrt(2 * 4 ** 60), 2 ** 60))
    cbrt2 = icbrt_double(2, 1)
    cbrt4 = icbrt_double(4, 1)
    # The start of the cube root on [1, 2): the chord 1 + (cbrt 2 - 1)(m - 1)
    # lies below cbrt m by at most 0.013; lifted by 2^-7 it is within 0.0065,
    # and three Newton steps square that error three times (to below 2^-52).
    # A worse start costs fallbacks only: the residual check refuses it.
    k_slope = rn(Fraction(cbrt2) - 1)
    k_base = rn(1 - Fraction(k_slope) + Fraction(1, 128))
    coef = [rn(Fraction(2, 2 * k + 1)) for k in range(LOG_TERMS)]

    # ln m for m in [sqrt2/2, sqrt2]: s = (m - 1)/(m + 1), |s| <= S.
    s_max = max(abs((Fraction(k_sqrt2) - 1) / (Fraction(k_sqrt2) + 1)),
                abs((Fraction(k_sqrt2) / 2 - 1) / (Fraction(k_sqrt2) / 2 + 1)))
    assert s_max < Fraction(1716, 10000)
    w_max = s_max * s_max
    # Truncation: the dropped terms 2 s^(2k+1)/(2k+1), k >= LOG_TERMS, a geometric tail.
    log_trunc = 2 * s_max ** (2 * LOG_TERMS + 1) / (2 * LOG_TERMS + 1) / (1 - w_max)
    # s itself: m - 1 exact (Sterbenz), m + 1 and the quotient round: |s'/s - 1| <= 2u + u^2;
    # ln m's slope in s is 2/(1 - s^2).
    log_s_err = 2 / (1 - w_max) * s_max * (2 * U + U * U)
    # Horner in double on w = s*s: size of ln m is below 2 S/(1 - S^2); each of the
    # LOG_TERMS steps, w, the coefficients and the final product round once each:
    # at most (3 LOG_TERMS + 3) u of that size, to first order, doubled for safety.
    log_size = 2 * s_max / (1 - w_max)
    log_round = 2 * (3 * LOG_TERMS + 3) * U * log_size
    # L = e * ln2 + ln m, |e| <= E_MAX: the constant's error, the product's and
    # the sum's rounding.
    l_err = (E_MAX * (abs(Fraction(k_ln2) - ln2) + ln2_err) + U * E_MAX * Fraction(k_ln2) * (1 + U)
             + log_trunc + log_s_err + log_round + U * LN_MAX * (1 + U))
    # u = third_delta * L and g = u - u^2/2 (1 - g = exp(-u) + O(u^3)), absolute.
    u_max = DELTA * LN_MAX * (1 + 4 * U)
    u_err = abs(Fraction(k_delta) - DELTA) * LN_MAX + Fraction(k_delta) * l_err + U * u_max
    g_max = u_max
    g_err = u_err * (1 + u_max) + U * u_max * u_max + U * g_max * (1 + U) + u_max ** 3 / 6

    # The cube root of a in [1, 8): y a double, y^2 = h2 + l2 and h2*y = p1 + e1
    # exactly, d = ((a - p1) - e1) - l2*y in double, checked |d| <= CHECK p1.
    # a - p1 is exact (Sterbenz: the check fails unless p1/2 <= a <= 2 p1).
    r_chk = CHECK
    d0 = (r_chk * (1 + U) + U + U * (1 + 2 * U)) * (1 + U)  # |a - p1| / p1
    d_err = U * (d0 + U) + U * r_chk * (1 + 2 * U) + U * U * (1 + 2 * U)
    # r = d / p1 against r_t = (a - y^3)/y^3, where |y^3/p1 - 1| <= 3u.
    r_err = 3 * U * (r_chk + d_err) * (1 + 4 * U) + d_err + U * r_chk
    r_true = r_chk * (1 + U) + r_err
    # c = y * (t - t*t), t = r * one_third: cbrt(a) = y (1 + r/3 - r^2/9 + 5 r^3/81 - ...).
    c_round = (r_true / 3) * (5 * U) + r_true * r_true / 9 * (6 * U)
    c_err = r_err / 3 * (1 + 2 * r_true) + abs(Fraction(k_third) - Fraction(1, 3)) * r_true * 2 + c_round \
        + Fraction(5, 81) * r_true ** 3 / (1 - r_true)
    c_max = (r_true / 3 + r_true * r_true / 9) * (1 + 8 * U)

    # The result relative to y: x^third / 2^q = (y + c)(1 - g) = y + (c - y g - c g);
    # lo = (c - y*g) - c*g in double.
    lo_max = c_max + g_max * (1 + c_max)
    lo_round = U * g_max + U * (c_max + g_max) * (1 + U) + U * c_max * g_max + U * lo_max
    total = c_err * (1 + g_max) + g_err * (1 + c_max) + lo_round
    # The value is at least y (1 - lo_max): relative to the value, a hair more.
    total = total / (1 - lo_max)
    # The test adds and subtracts e = err_rel * y to lo: 4x the bound, a power of two,
    # which also covers the rounding of lo +- e (below u (lo_max + err_rel)).
    eps_exp = math.ceil(math.log2(4 * total))
    eps = Fraction(2) ** eps_exp
    assert total + U * (lo_max + eps) < eps / 2

    def lg(q):
        return f"2^{math.log2(q):.1f}"

    out = []
    w = out.append
    w("// Generated by scripts/derive_pow.py: do not edit; regenerate with")
    w("//   /usr/bin/python3 scripts/derive_pow.py > src/mathfn/cr_pow_third_constants.h")
    w("// Constants of the fast x^third, every one derived there exactly.")
    w("#pragma once")
    w("")
    w("namespace tembrix::pmath::pow_third_constants {")
    w("")
    w("// third = 1/3 - delta, delta = 1/(3 * 2^54): third_delta is delta rounded to nearest.")
    w(f"inline constexpr double third_delta = {hexd(k_delta)};")
    w("// 1/3 rounded to nearest (the correction of the cube root multiplies by it).")
    w(f"inline constexpr double one_third = {hexd(k_third)};")
    w("// The start of the cube root of m in [1, 2): cbrt_base + cbrt_slope * m, within 0.0065;")
    w("// times the nearest doubles to 2^(1/3) and 4^(1/3) for a in [2, 4) and [4, 8).")
    w(f"inline constexpr double cbrt_base = {hexd(k_base)};")
    w(f"inline constexpr double cbrt_slope = {hexd(k_slope)};")
    w(f"inline constexpr double cbrt2 = {hexd(cbrt2)};")
    w(f"inline constexpr double cbrt4 = {hexd(cbrt4)};")
    w("// The residual check: y is refined only when |a - y^3| <= residual_bound * y^3.")
    w(f"inline constexpr double residual_bound = {hexd(rn(CHECK))};")
    w("")
    w(f"// ln x = e ln 2 + ln m, m in [sqrt2/2, sqrt2], |s| = |(m-1)/(m+1)| <= {float(s_max):.4f}:")
    w(f"// ln m = s (c0 + w (c1 + ... + w c{LOG_TERMS - 1})), w = s^2, c_k = 2/(2k+1) rounded.")
    w(f"inline constexpr double sqrt2 = {hexd(k_sqrt2)};")
    w(f"inline constexpr double ln2 = {hexd(k_ln2)};")
    for k, c in enumerate(coef):
        w(f"inline constexpr double log_c{k} = {hexd(c)};")
    w("")
    w("// Error bound of the fast result y + lo against the exact x^third / 2^q:")
    w(f"//   ln x, absolute: {lg(l_err)} (truncation {lg(log_trunc)}); g = 1 - exp(-delta ln x), absolute: {lg(g_err)};")
    w(f"//   cube root y + c, relative: {lg(c_err)} (residual {lg(d_err)} of y^3, r to {lg(r_err)});")
    w(f"//   rounding of lo: {lg(lo_round)}; total relative: {lg(total)}.")
    w("// The rounding test takes 4x that, rounded up to a power of two.")
    w(f"inline constexpr double err_rel = {hexd(rn(eps))};")
    w("")
    w("}  // namespace tembrix::pmath::pow_third_constants")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(write_or_check(main(), "src/mathfn/cr_pow_third_constants.h"))
