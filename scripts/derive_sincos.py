#!/usr/bin/python3
"""Writes src/mathfn/cr_sincos_constants.h, the constants of the fast sine and cosine.

Everything is derived here with exact rational arithmetic (Python integers and
fractions): pi from Machin's formula, pi/64 split into three doubles, 64/pi,
the table of sin(i pi/64) as double-double pairs (from Taylor series in fixed
point with a proven error), the Taylor coefficients of sin and cos, and the
figures of the error bound the rounding test rests on. Regenerate and check:

    /usr/bin/python3 scripts/derive_sincos.py > src/mathfn/cr_sincos_constants.h
    /usr/bin/python3 scripts/derive_sincos.py --check   # exit 1 if the file differs

The kernel (src/mathfn/sincos_kernel.h) computes, for x = k pi/64 + r and the
table entries A = sin(i pi/64), B = cos(i pi/64) chosen from k,
    y = A cos r + B sin r = A + B r - A r^2/2 + a1 B r^3 + A r^4 C(r^2) + B r^5 S(r^2),
with the three leading terms and the cubic one as exact products, and the rest
summed in double. evaluation_error() below follows its operations one by one.
"""

import math
import sys
from fractions import Fraction

from generated_file import write_or_check

PI_BITS = 400  # pi to 2^-392: far below every figure below (the smallest is ~2^-160)
FAST_MAX = 2 ** 20  # |x| below this takes the fast path
STEPS = 64  # the table's step is pi/STEPS; a quarter turn is STEPS/2 steps
QUARTER = STEPS // 2
U = Fraction(1, 2 ** 53)  # unit roundoff of a double
FIX = 480  # fixed-point bits of the table's series: errors ~2^-465


def arctan_inv(n, scale):
    """floor-ish of scale * arctan(1/n) by the alternating series with integers."""
    total, term, k, sign = 0, scale // n, 1, 1
    while term:
        total += sign * (term // k)
        term //= n * n
        k += 2
        sign = -sign
    return total


def pi_fraction():
    """pi to within 2^-(PI_BITS - 8), Machin: pi = 16 atan(1/5) - 4 atan(1/239)."""
    guard = 32
    scale = 1 << (PI_BITS + guard)
    p = 16 * arctan_inv(5, scale) - 4 * arctan_inv(239, scale)
    # Each truncated term is off by less than 1 unit of scale; a few hundred
    # terms cost far less than the 32 guard bits.
    return Fraction(p >> guard, 1 << PI_BITS)


def sin_cos(t):
    """(sin t, cos t, err) for a rational 0 <= t <= 2, both within err.

    Fixed point with FIX bits: t is rounded down (1 unit), each term is the
    previous one times t^2 / (m (m + 1)) < 1, rounded down, so the error of the
    n-th term is at most n + 1 units; the series stop when the term is zero,
    and the first dropped term of an alternating series with decreasing terms
    bounds the rest (it is below one unit).
    """
    assert 0 <= t <= 2
    one = 1 << FIX
    tf = math.floor(t * one)
    t2 = tf * tf >> FIX
    sums = []
    steps = 0
    for first, m in ((tf, 2), (one, 1)):
        total, term, sign, n = 0, first, 1, 0
        while term:
            total += sign * term
            term = term * t2 // (one * m * (m + 1))
            m += 2
            sign = -sign
            n += 1
        sums.append(Fraction(total, one))
        steps = max(steps, n)
    err = Fraction((steps + 2) * (steps + 3), one)  # the terms' errors, summed, and the tail
    return sums[0], sums[1], err


def rn(q):
    """q rounded to the nearest double (Python's int/int division rounds correctly)."""
    return float(Fraction(q))


def dd(q):
    """q as a pair hi + lo of doubles, each rounded to nearest."""
    hi = rn(q)
    lo = rn(Fraction(q) - Fraction(hi))
    return hi, lo


def ulp(x):
    return Fraction(math.ulp(x))


def hexd(x):
    return float(x).hex()


def up_dyadic(q, bits):
    """The smallest multiple of 2^-bits at or above q."""
    return Fraction(math.ceil(q * 2 ** bits), 2 ** bits)


class Bound:
    """A computed double against its ideal real value: m bounds both in size,
    e bounds their difference. Each rounded operation adds u times the size of
    its result (round to nearest, no underflow: while |r| >= 2^-200 every value
    of the kernel is 0 or above 2^-900; sc_two_prod's comment says why a
    smaller r does no harm)."""

    def __init__(self, m, e=Fraction(0)):
        self.m = Fraction(m)
        self.e = Fraction(e)

    def __add__(self, other):
        m = self.m + other.m
        return Bound(m * (1 + U), self.e + other.e + U * m)

    def __sub__(self, other):
        return self + other

    def __mul__(self, other):
        m = self.m * other.m
        return Bound(m * (1 + U), self.m * other.e + other.m * self.e + self.e * other.e + U * m)

    def exact_scale(self, c):
        return Bound(self.m * abs(c), self.e * abs(c))

    def plus_error(self, extra):
        return Bound(self.m + extra, self.e + extra)


def main():
    """The header's text."""
    pi = pi_fraction()
    pi_err = Fraction(1, 2 ** (PI_BITS - 8))
    step = pi / STEPS

    # --- Reduction: x = k pi/64 + r.
    c1 = rn(step)
    c2 = rn(step - Fraction(c1))
    c3 = rn(step - Fraction(c1) - Fraction(c2))
    delta = abs(step - Fraction(c1) - Fraction(c2) - Fraction(c3)) + pi_err / STEPS
    inv = rn(STEPS / pi)
    assert Fraction(1, 32) <= Fraction(c1) < Fraction(1, 16) and ulp(c1) == Fraction(1, 2 ** 57)
    kmax = math.floor(FAST_MAX * Fraction(inv)) + 1
    assert kmax < 2 ** 27  # k * pi_over_64_b below is exact as a pair; k mod 2^51 comes from the bits
    # k is the integer nearest to fl(x * inv), and |fl(x * inv) - x * 64/pi| <=
    # |x| |inv - 64/pi| + u |x * inv| below FAST_MAX: so |k - x * 64/pi| <= 1/2 + dk
    # (64/pi moves by less than 8 pi_err with pi's error).
    dk = FAST_MAX * (abs(Fraction(inv) - STEPS / pi) + 8 * pi_err) + U * FAST_MAX * Fraction(inv)
    # w = x - k c1 is exact: for k != 0, |x| >= (1/2 - dk)/inv > 2^-6, so x is a
    # multiple of 2^-58, as k c1 is (ulp(c1) = 2^-57); a multiple of 2^-58 below
    # 2^-5 in size is a double, and the fused multiply-add rounds nothing.
    assert (Fraction(1, 2) - dk) / Fraction(inv) > Fraction(1, 64)
    r_true_max = step * (Fraction(1, 2) + dk)
    assert r_true_max + kmax * abs(step - Fraction(c1)) < Fraction(1, 32)
    # Absolute error of the reduced argument (rh + rl against x - k pi/64): pi/64's
    # representation, then low = (s.lo - p2.lo) - k c3 rounds three times
    # (s.lo <= u |s.hi|, p2.lo <= u |k c2|), each within u of its operands.
    k_c2 = kmax * abs(Fraction(c2)) * (1 + U)
    k_c3 = kmax * abs(Fraction(c3)) * (1 + U)
    reduce_abs = (kmax * delta + 2 * U * (U * k_c2) + 2 * U * k_c3) * (1 + 4 * U)
    reduce_rel = 3 * U * U  # u^2 |s.hi| in two of those roundings, |s.hi| <= |r| (1 + 2^-50)
    # R bounds |r|, the computed r = rh + rl and |rh|; a dyadic number so that
    # sin_cos takes its differences exactly.
    r_max = up_dyadic((r_true_max * (1 + reduce_rel) + reduce_abs) * (1 + 2 * U), 64)
    assert r_max < Fraction(1, 40) and r_max > pi / (2 * STEPS)

    # --- The table: T[i] = sin(i pi/64), i = 0..32, as pairs hi + lo.
    table = []
    table_err = []
    for i in range(QUARTER + 1):
        s, c, err = sin_cos(i * step)
        if i == QUARTER:
            s, err = Fraction(1), Fraction(0)  # sin(pi/2) = 1 exactly
        if i == 0:
            s, err = Fraction(0), Fraction(0)
        hi, lo = dd(s)
        # pi's error moves the angle by i pi_err/64; sin has slope at most 1.
        table_err.append(abs(s - Fraction(hi) - Fraction(lo)) + err + i * pi_err / STEPS)
        table.append((hi, lo))
    assert table[0] == (0.0, 0.0) and table[QUARTER] == (1.0, 0.0)
    # The kernel's fast two-sums need, whenever A != 0: |A| >= |B rh| (A + p),
    # |A r^2/2| >= |B r^3/6| (-q/2 + g), and |A + p| >= |q/2 + g| (their sum).
    a_min = Fraction(table[1][0])
    assert a_min > r_max * (1 + U)
    assert a_min / 2 * (1 - U) > r_max / 6 * (1 + U) ** 3
    assert (a_min - r_max * (1 + U)) * (1 - U) > r_max * r_max * (1 + U) ** 3

    # --- Series: sin r = r + a1 r^3 + r^5 (a2 + a3 z + a4 z^2 + a5 z^3 + ...),
    # cos r = 1 - z/2 + z^2 (b2 + b3 z + b4 z^2 + b5 z^3 + ...), z = r^2.
    a = [Fraction((-1) ** n, math.factorial(2 * n + 1)) for n in range(8)]
    b = [Fraction((-1) ** n, math.factorial(2 * n)) for n in range(8)]
    last = 5  # last kept powers of z
    a1h, a1l = dd(a[1])
    a1_err = abs(a[1] - Fraction(a1h) - Fraction(a1l))
    z_max = r_max * r_max
    # Alternating series with decreasing terms (|a_{n+1}| z < |a_n|): the first
    # dropped term bounds the rest.
    trunc_s = abs(a[last + 1]) * z_max ** (last - 1)  # of S(z), which is multiplied by r^5
    trunc_c = abs(b[last + 1]) * z_max ** (last - 1)  # of C(z), multiplied by r^4

    def horner(coef, z):
        """The kernel's Horner steps in double over coef[last..2] (stored rounded)."""
        acc = Bound(abs(coef[last]), abs(coef[last] - Fraction(rn(coef[last]))))
        for n in range(last - 1, 1, -1):
            acc = acc * z + Bound(abs(coef[n]), abs(coef[n] - Fraction(rn(coef[n]))))
        return acc

    def evaluation_error(ah, al, bh, bl, rho):
        """Bound on |computed hi + lo - (A cos r + B sin r)| for |rh| <= rho,
        A = ah + al, B = bh + bl, r = rh + rl, following the kernel's steps."""
        A, B = abs(Fraction(ah)), abs(Fraction(bh))
        Al, Bl = abs(Fraction(al)), abs(Fraction(bl))
        f = 1 + 4 * U  # slack for the sizes of rounded products
        rh = Bound(rho)
        rl = Bound(U * rho)  # |rl| <= ulp(rh)/2
        zh = Bound(rho * rho * f)
        zl = Bound(U * rho * rho * f)
        p, pe = Bound(B * rho * f), Bound(U * B * rho * f)  # p + pe = bh rh
        q, qe = Bound(A * rho * rho * f * f), Bound(U * A * rho * rho * f * f)  # q + qe = ah zh
        v, ve = Bound(p.m * zh.m * f), Bound(U * p.m * zh.m * f)  # v + ve = p zh
        g, ge = Bound(v.m * abs(Fraction(a1h)) * f), Bound(U * v.m * abs(Fraction(a1h)) * f)  # g + ge = v a1h
        h1 = A + p.m
        e1 = Bound(U * h1 * f)  # ah + p = h1 + e1
        mm = Fraction(1, 2) * q.m + g.m
        me = Bound(U * mm * f)  # -q/2 + g = m + me
        e2 = Bound(U * (h1 + mm) * f * f)  # h1 + m = h + e2
        # The tail t = (zh zh) (ah pc + p ps) against A r^4 C(r^2) + B r^5 S(r^2):
        # zh is within 3u + 4u^2 of r^2 (zl, 2 rh rl, rl^2), ah within al of A, p
        # within 3u + u^2 of B r (pe, bh rl, bl rh, bl rl), and the series'
        # truncations are errors of pc and ps.
        z_in = Bound(zh.m, (3 * U + 4 * U * U) * zh.m)
        pc = horner(b, z_in).plus_error(trunc_c)
        ps = horner(a, z_in).plus_error(trunc_s)
        a_in = Bound(A + Al, Al)
        p_in = Bound(p.m, (3 * U + U * U) * p.m * f)
        t = (z_in * z_in) * (a_in * pc + p_in * ps)
        # The corrections, in the kernel's order (exact scalings by 2 and 1/2 add nothing).
        corr_r = pe + (Bound(B) * rl + Bound(Bl) * rh)  # B r - p, but bl rl
        d = zl + rh.exact_scale(2) * rl  # r^2 - zh, but rl^2
        cubic = Bound(abs(Fraction(a1h))) * ((ve + p * d) + corr_r * zh) + v * Bound(abs(Fraction(a1l)))
        quad = qe + (Bound(A) * d + Bound(Al) * zh)
        lo = (((e1 + e2) + (me + Bound(Al))) + ((corr_r - quad.exact_scale(Fraction(1, 2))) + (ge + cubic))) + t
        # The final sum hi + lo is the rounding test's, not rounded here.
        # Terms the kernel leaves out (second order in u):
        r_lo = U * rho
        dropped = (
            Bl * r_lo  # bl rl of B r
            + Fraction(1, 2) * (A * r_lo ** 2 + Al * (3 * U * zh.m + r_lo ** 2))  # of A r^2
            # of a1 B r^3: a1h (p rl^2 + (B r - p)(r^2 - zh) + bl rl r^2), a1l (B r^3 - v), a1's error
            + abs(Fraction(a1h)) * (p.m * r_lo ** 2 + 4 * U * p.m * 4 * U * zh.m + Bl * r_lo * zh.m * 2)
            + abs(Fraction(a1l)) * (8 * U * v.m)
            + a1_err * B * rho ** 3 * 2
        )
        return lo.e + dropped

    # --- Relative bound: for each entry pair (A, B) = (T[i], T[32 - i]) the
    # value is sin(i pi/64 + r) (with r negated in odd quadrants), at least
    # min(sin(i pi/64 - R), sin(i pi/64 + R)) in size for i >= 1 (sin is concave
    # on [0, pi]); for i = 0 it is sin r, and every error term is then a multiple
    # of |rh| or higher powers (A = 0), so error/|y| is largest at |rh| = R.
    rel = Fraction(0)
    worst = 0
    for i in range(QUARTER + 1):
        ah, al = table[i]
        bh, bl = table[QUARTER - i]
        err = evaluation_error(ah, al, bh, bl, r_max)
        # The table's own errors: A's times cos r <= 1, B's times |sin r| <= R.
        err += table_err[i] + table_err[QUARTER - i] * r_max
        if i == 0:
            y_min = r_max * (1 - U) * (1 - r_max * r_max / 6)
            err += reduce_rel * r_max
        else:
            theta = i * step
            s_lo, _, e_lo = sin_cos(theta - r_max)
            s_hi, _, e_hi = sin_cos(min(theta + r_max, Fraction(2)))
            y_min = min(s_lo - e_lo, s_hi - e_hi) - pi_err
            err += reduce_rel * r_max
        if err / y_min > rel:
            rel, worst = err / y_min, i
    # The test's margin: 4x the bounds, rounded up to powers of two (it also
    # covers the rounding of the test's own e = eps * |y| + abs and of lo + e).
    eps_exp = math.ceil(math.log2(4 * rel))
    abs_exp = math.ceil(math.log2(4 * reduce_abs))
    trunc_sin_rel = abs(a[last + 1]) * z_max ** (last + 1)
    trunc_cos_rel = abs(b[last + 1]) * z_max ** (last + 1)

    def lg(q):
        return f"2^{math.log2(q):.1f}"

    out = []
    w = out.append
    w("// Generated by scripts/derive_sincos.py: do not edit; regenerate with")
    w("//   /usr/bin/python3 scripts/derive_sincos.py > src/mathfn/cr_sincos_constants.h")
    w("// Constants of the fast sine and cosine, every one derived there exactly.")
    w("#pragma once")
    w("")
    w("namespace tembrix::pmath::sincos_constants {")
    w("")
    w(f"// The fast path takes |x| < {FAST_MAX} (2^20): the step number k stays below {kmax}.")
    w(f"inline constexpr double fast_max = {hexd(FAST_MAX)};")
    w(f"// {STEPS}/pi rounded to nearest: k = nearest integer to x * sixty_four_over_pi, off by")
    w(f"// at most {lg(dk)} of a step, so |r| <= {hexd(r_max)} (pi/128 = {hexd(rn(step / 2))}).")
    w(f"inline constexpr double sixty_four_over_pi = {hexd(inv)};")
    w(f"// pi/{STEPS} = pi_over_64_a + pi_over_64_b + pi_over_64_c within {lg(delta)}; pi_over_64_a has")
    w("// the exponent of 1/32, so x - k * pi_over_64_a is a multiple of 2^-58 below 2^-5: exact.")
    w(f"inline constexpr double pi_over_64_a = {hexd(c1)};")
    w(f"inline constexpr double pi_over_64_b = {hexd(c2)};")
    w(f"inline constexpr double pi_over_64_c = {hexd(c3)};")
    w("")
    worst_tab = max(table_err[i] / Fraction(table[i][0]) for i in range(1, QUARTER + 1))
    w(f"// sin(i pi/{STEPS}) for i = 0..{QUARTER} as pairs {{hi, lo}}, each within {lg(worst_tab)} relative;")
    w(f"// cos(i pi/{STEPS}) is entry {QUARTER} - i.")
    w(f"alignas(16) inline constexpr double sin_table[{QUARTER + 1}][2] = {{")
    for i, (hi, lo) in enumerate(table):
        w(f"    {{{hexd(hi)}, {hexd(lo)}}},  // {i}")
    w("};")
    w("")
    w(f"// sin r = r + a1 r^3 + r^5 (a2 + a3 z + ... + a{last} z^{last - 2}), z = r^2, a_n = (-1)^n/(2n+1)!;")
    w("// a1 as a pair hi + lo, the rest in double.")
    w(f"inline constexpr double sin_a1_hi = {hexd(a1h)};")
    w(f"inline constexpr double sin_a1_lo = {hexd(a1l)};")
    for n in range(2, last + 1):
        w(f"inline constexpr double sin_a{n} = {hexd(rn(a[n]))};")
    w(f"// cos r = 1 - z/2 + z^2 (b2 + b3 z + ... + b{last} z^{last - 2}), b_n = (-1)^n/(2n)!.")
    for n in range(2, last + 1):
        w(f"inline constexpr double cos_b{n} = {hexd(rn(b[n]))};")
    w("")
    w("// Error bound of the fast result hi + lo against the exact sin x or cos x:")
    w(f"//   reduction, absolute: {lg(reduce_abs)} (pi/{STEPS}'s representation {lg(kmax * delta)});")
    w(f"//   reduction, relative to r: {lg(reduce_rel)};")
    w(f"//   series truncation, relative to the series: sin {lg(trunc_sin_rel)}, cos {lg(trunc_cos_rel)};")
    w(f"//   table entries, relative: {lg(worst_tab)};")
    w(f"//   evaluation (roundings, truncation, table, reduction's relative part), relative to")
    w(f"//   the value, worst over the table: {lg(rel)} (at entry {worst}).")
    w("// The rounding test takes 4x these, rounded up to powers of two:")
    w(f"// |error| <= err_rel * |value| + err_abs.")
    w(f"inline constexpr double err_rel = {hexd(2.0 ** eps_exp)};")
    w(f"inline constexpr double err_abs = {hexd(2.0 ** abs_exp)};")
    w("")
    w("}  // namespace tembrix::pmath::sincos_constants")
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(write_or_check(main(), "src/mathfn/cr_sincos_constants.h"))
