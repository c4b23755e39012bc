#!/usr/bin/env python3
"""Plain-python reference for a WT=MIXTURE start's components analysed as
correlation structures.

Rebuilds the far clouds of mixture_start_zavcalc_test.cpp (20 cases near
(0, 0) and 20 near (far, far), the values as C++'s std::to_string writes
them, six decimals). The clouds are far apart, so the two-component normal
mixture's maximum likelihood components are the clouds themselves (the
posteriors are 0 and 1 to rounding); each component's moments are its
cloud's means and covariances with divisor 20, its share of the cases 1/2.

For ANALYSIS=CORRELATION the saturated model V2 = b V1 + E2 fitted to a
component's correlation matrix gives b = r and var E2 = 1 - r^2; the
pooled cases would give the correlation of all 40 cases instead. The
standard error of b is that of a correlation coefficient under
normality, (1 - r^2) / sqrt(n - 1), n = 20 the component's share of the
cases. For ANALYSIS=CM (the correlations above the raw means) the model
V1 = a1 + E1, V2 = a2 + b V1 + E2 gives a1 = m1 with standard error
sqrt(1 / (n - 1)) (V1's variance is 1) and a2 = m2 - b m1 with
sqrt((1 - r^2)(1 + m1^2 (1 - r^2)) / (n - 1)), the variance of E2's
mean and m1^2 times that of b. No package beyond the standard library.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import inv, mat, tr  # noqa: E402


def clouds(far):
    cases = []
    for i in range(40):
        base = 0.0 if i < 20 else far
        k = i % 20
        a = base + (k % 5) - 2 + 0.1 * (k // 5)
        b = base + ((3 * k) % 7) - 3 + (0.0 if i < 20 else 0.05 * k)
        cases.append((float("%.6f" % a), float("%.6f" % b)))
    return cases


def moments(cases):
    n = len(cases)
    m = [sum(c[v] for c in cases) / n for v in range(2)]
    s = lambda u, v: sum((c[u] - m[u]) * (c[v] - m[v]) for c in cases) / n
    return m, (s(0, 0), s(1, 0), s(1, 1))


def report(name, cases):
    m, (s11, s21, s22) = moments(cases)
    r = s21 / math.sqrt(s11 * s22)
    print("%s: means %.7f %.7f  covariances %.7f %.7f %.7f" % (name, m[0], m[1], s11, s21, s22))
    print("   correlation r = b %.7f (se %.7f)  var E2 = 1 - r^2 %.7f" % (r, (1 - r * r) / math.sqrt(19), 1 - r * r))
    e = 1 - r * r
    print("   CM: a1 = m1 %.7f (se %.7f)  a2 = m2 - r m1 %.7f (se %.7f)"
          % (m[0], math.sqrt(1 / 19), m[1] - r * m[0], math.sqrt(e * (1 + m[0] ** 2 * e) / 19)))


for far in (100.0, 12.0):
    cases = clouds(far)
    print("clouds at %g" % far)
    report(" component 1", cases[:20])
    report(" component 2", cases[20:])
    report(" all 40 cases", cases)


# ANALYSIS=AM: each component's augmented moment matrix, its covariances
# plus the products of its means (raw moments about zero), and with the
# constant V999 the row of its means and the constant's 1 below them. The
# model is fitted to that matrix as to a covariance matrix: by ML the
# information is (n - 1)/2 tr(A^-1 dA A^-1 dA) over the free parameters,
# here taken by central differences of the implied matrix A(theta) and
# inverted, independently of the closed forms.
def standard_errors(implied, theta, n):
    h = 1e-6
    a_inv = inv(implied(theta))
    d = []
    for k in range(len(theta)):
        up, down = list(theta), list(theta)
        up[k] += h
        down[k] -= h
        au, ad = implied(up), implied(down)
        d.append([[(au[i][j] - ad[i][j]) / (2 * h) for j in range(len(au))] for i in range(len(au))])
    info = [[(n - 1) / 2 * tr(mat(mat(a_inv, dk), mat(a_inv, dl))) for dl in d] for dk in d]
    cov = inv(info)
    return [math.sqrt(cov[k][k]) for k in range(len(theta))]


def augmented(name, cases):
    m, (s11, s21, s22) = moments(cases)
    r11, r21, r22 = s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2
    print("%s: AM raw moments %.7f %.7f %.7f" % (name, r11, r21, r22))
    # Without the constant: V2 = b V1 + E2 on the raw moments.
    b = r21 / r11
    theta = [b, r11, r22 - b * b * r11]

    def plain(t):
        return [[t[1], t[0] * t[1]], [t[0] * t[1], t[0] ** 2 * t[1] + t[2]]]

    se = standard_errors(plain, theta, len(cases))
    print("   AM: b %.7f (%.7f)  var V1 %.7f (%.7f)  var E2 %.7f (%.7f)"
          % (theta[0], se[0], theta[1], se[1], theta[2], se[2]))
    # With V999: V1 = a1 V999 + E1, V2 = a2 V999 + b V1 + E2.
    b = s21 / s11
    theta = [m[0], m[1] - b * m[0], b, s11, s22 - b * b * s11]

    def with_constant(t):
        a1, a2, b, e1, e2 = t
        m2 = a2 + b * a1
        return [[e1 + a1 * a1, b * e1 + a1 * m2, a1],
                [b * e1 + a1 * m2, b * b * e1 + e2 + m2 * m2, m2],
                [a1, m2, 1.0]]

    se = standard_errors(with_constant, theta, len(cases))
    print("   AM with V999: a1 %.7f (%.7f)  a2 %.7f (%.7f)  b %.7f (%.7f)  var E1 %.7f (%.7f)  var E2 %.7f (%.7f)"
          % tuple(x for pair in zip(theta, se) for x in pair))


for far in (12.0,):
    cases = clouds(far)
    print("clouds at %g, augmented moments" % far)
    augmented(" component 1", cases[:20])
    augmented(" component 2", cases[20:])
    augmented(" all 40 cases", cases)


# ANALYSIS=RA, CV and RM: the clouds at 12 moved by 10 (every mean
# positive, as the three analyses need). Each component's raw moments r =
# s + m m', its coefficients of variation and covariation c = s / (m m'),
# and for RM the raw moments above its means. The saturated V2 = b V1 + E2
# fitted by ML to a matrix M (n = 20) gives b = M21 / M11, var V1 = M11,
# var E2 = M22 - M21^2 / M11, the standard errors sqrt(var E2 / (19 M11)),
# M11 sqrt(2 / 19) and var E2 sqrt(2 / 19). RM's V1 = a1 V999 + E1,
# V2 = a2 V999 + b V1 + E2 gives a1 = m1 and a2 = m2 - b m1 with RA's b.
def transformed(name, cases):
    m, (s11, s21, s22) = moments(cases)
    raw = (s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2)
    cv = (s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2)
    for kind, (m11, m21, m22) in (("RA", raw), ("CV", cv)):
        b = m21 / m11
        e = m22 - b * m21
        q = math.sqrt(2 / 19)
        print("%s %s: matrix %.7f %.7f %.7f  b %.7f (%.7f)  var V1 %.7f (%.7f)  var E2 %.7f (%.7f)"
              % (name, kind, m11, m21, m22, b, math.sqrt(e / (19 * m11)), m11, m11 * q, e, e * q))
    b = raw[1] / raw[0]
    print("%s RM: a1 %.7f  b %.7f  a2 %.7f" % (name, m[0], b, m[1] - b * m[0]))


cases = [(a + 10.0, b + 10.0) for a, b in clouds(12.0)]
print("clouds at 12 moved by 10")
transformed(" component 1", cases[:20])
transformed(" component 2", cases[20:])
transformed(" all 40 cases", cases)


# CV1 V1 TO V2 on each component's coefficients of variation M: V1 = F1,
# V2 = F2, var F1 = cov(F1, F2) = phi, var F2 = psi, that is V2 = V1 + E
# with var V1 = phi and var E = tau = psi - phi, whose likelihood splits
# into V1's and E's: by ML phi = M11, tau = M22 - 2 M21 + M11, standard
# errors phi sqrt(2 / 19), sqrt(2 / 19) sqrt(phi^2 + tau^2) for psi; each
# group's chi-square 19 (ln|Sigma| + tr(M Sigma^-1) - ln|M| - 2), one
# degree of freedom each. RM1 V1 TO V2 of ANALYSIS=RA is the same model on
# the raw moments; CV2 (V1 = F1, V2 = F1 + F2) and CV3 (V2 = V1 + E2) are
# it too, var F2 = var E2 = tau with standard error tau sqrt(2 / 19).
def cv1(name, cases, raw=False):
    m, (s11, s21, s22) = moments(cases)
    m11, m21, m22 = s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2
    if raw:  # RM1 on the raw moments of ANALYSIS=RA
        m11, m21, m22 = s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2
        name += " RM1"
    phi, tau = m11, m22 - 2 * m21 + m11
    psi = phi + tau
    q = math.sqrt(2 / 19)
    dm, ds = m11 * m22 - m21 ** 2, phi * psi - phi * phi
    trace = (m11 * psi - 2 * m21 * phi + m22 * phi) / ds
    chi = 19 * (math.log(ds) + trace - math.log(dm) - 2)
    print("%s CV1: phi %.7f (%.7f)  psi %.7f (%.7f)  tau %.7f (%.7f)  chi-square %.7f"
          % (name, phi, phi * q, psi, q * math.sqrt(phi ** 2 + tau ** 2), tau, tau * q, chi))
    return chi


for raw in (False, True):
    print("chi-square of the two groups %.7f"
          % (cv1(" component 1", cases[:20], raw) + cv1(" component 2", cases[20:], raw)))


# CV4 V1 TO V2 (and RM4 of ANALYSIS=RA) on each component's matrix M:
# the simplex transformation T = U M U', U the successive differences
# along the user's order (row 1 keeps x1, row 2 forms x2 - x1), is
# fitted by V1 = F1 + E1, V2 = F2 + E2 with var E1 + cov(E1, E2) = 0 and
# var E2 + cov(E2, E1) = 0: Sigma = diag(phi1, phi2) + e [[1, -1], [-1,
# 1]], saturated, so phi1 = T11 + T21, phi2 = T22 + T21, e = -T21 (by ML,
# the standard errors from the information above, n = 20). Where e would
# be negative (the raw moments of component 2) it stays at its bound 0:
# phi = the diagonal of T and the chi-square is -19 ln(1 - r^2), r the
# correlation of T.
def simplex(name, cases, raw=False):
    m, (s11, s21, s22) = moments(cases)
    if raw:
        m11, m21, m22 = s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2
    else:
        m11, m21, m22 = s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2
    t11, t21, t22 = m11, m21 - m11, m22 - 2 * m21 + m11
    kind = "RM4" if raw else "CV4"
    print("%s %s: transformed %.7f %.7f %.7f" % (name, kind, t11, t21, t22))
    if t21 < 0:
        theta = [t11 + t21, t22 + t21, -t21]

        def implied(t):
            return [[t[0] + t[2], -t[2]], [-t[2], t[1] + t[2]]]

        se = standard_errors(implied, theta, len(cases))
        print("   phi1 %.7f (%.7f)  phi2 %.7f (%.7f)  e %.7f (%.7f)  chi-square 0"
              % tuple(x for pair in zip(theta, se) for x in pair))
    else:
        chi = -19 * math.log(1 - t21 ** 2 / (t11 * t22))
        print("   e at 0: phi1 %.7f  phi2 %.7f  chi-square %.7f" % (t11, t22, chi))


for raw in (False, True):
    simplex(" component 1", cases[:20], raw)
    simplex(" component 2", cases[20:], raw)


# CV1 V1 TO V2 in a computed order (CV=FR): the clouds at 12 moved by 10
# with the upper cloud's first item spread twice (2 ((k mod 5) - 2) in
# place of (k mod 5) - 2). Each component orders its own coefficients of
# variation M: the rows' means (M11 + M21) / 2 and (M21 + M22) / 2 and
# standard deviations |M11 - M21| / sqrt 2 and |M22 - M21| / sqrt 2 rank
# the two items alike in both components here, so no tie is broken; the
# first of the order takes var F = cov(F1, F2). Component 1 keeps V1
# first, component 2 puts V2 first, which is CV1 of the items swapped.
# RM1 of the raw moments (RM=FR) orders them the other way round.
def spread_cases():
    out = []
    for i in range(40):
        base = 0.0 if i < 20 else 12.0
        k = i % 20
        d = (k % 5) - 2
        a = base + (d if i < 20 else 2 * d) + 0.1 * (k // 5) + 10.0
        b = base + ((3 * k) % 7) - 3 + (0.0 if i < 20 else 0.05 * k) + 10.0
        out.append((float("%.6f" % a), float("%.6f" % b)))
    return out


def computed_order(name, cases, raw=False):
    m, (s11, s21, s22) = moments(cases)
    m11, m21, m22 = s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2
    if raw:  # RM1 of ANALYSIS=RA in a computed order (RM=FR)
        m11, m21, m22 = s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2
    by_mean = [1, 2] if (m11 + m21) / 2 <= (m21 + m22) / 2 else [2, 1]
    by_sd = [1, 2] if abs(m11 - m21) <= abs(m22 - m21) else [2, 1]
    assert by_mean == by_sd
    print("%s: row means %.7f %.7f  order V%d, V%d" % (name, (m11 + m21) / 2, (m21 + m22) / 2, *by_mean))
    first = by_mean[0] - 1
    swapped = [(c[1], c[0]) for c in cases] if first == 1 else cases
    return cv1(name, swapped, raw)


spread = spread_cases()
for raw in (False, True):
    print("spread clouds, computed order" + (", raw moments" if raw else ""))
    print("chi-square of the two groups %.7f"
          % (computed_order(" component 1", spread[:20], raw) + computed_order(" component 2", spread[20:], raw)))


# CV2 V1 TO V2 (RM2 of ANALYSIS=RA) in a computed order: each component's
# first item of the order o1 loads on its own factor, the second on both,
# V_o1 = F_o1 and V_o2 = F_o1 + F_o2, the factors uncorrelated. That is
# V_o2 = V_o1 + E with var E = var F_o2, CV1's likelihood in the same
# order: var F_o1 = phi and var F_o2 = tau above, with standard errors
# phi sqrt(2 / 19) and tau sqrt(2 / 19), and CV1's chi-square. CV3 (its
# chain's head V_o1 the independent V, V_o2 = V_o1 + E_o2) is that model
# again: var V_o1 = phi, var E_o2 = tau.
def second_form(name, cases, raw=False):
    m, (s11, s21, s22) = moments(cases)
    m11, m21, m22 = s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2
    if raw:
        m11, m21, m22 = s11 + m[0] ** 2, s21 + m[0] * m[1], s22 + m[1] ** 2
    order = [1, 2] if (m11 + m21) / 2 <= (m21 + m22) / 2 else [2, 1]
    if order[0] == 2:
        m11, m22 = m22, m11
    phi, tau, q = m11, m22 - 2 * m21 + m11, math.sqrt(2 / 19)
    print("%s %s: order V%d, V%d  var F%d %.7f (%.7f)  var F%d %.7f (%.7f)"
          % (name, "RM2" if raw else "CV2", *order, order[0], phi, phi * q, order[1], tau, tau * q))


for raw in (False, True):
    second_form(" component 1", spread[:20], raw)
    second_form(" component 2", spread[20:], raw)


# The Q letter in the user's order: CV1Q V1 TO V2 adds an error to each
# item and holds the last one's at 0, V1 = F1 + E1, V2 = F2 + E2 with
# var F1 = cov(F1, F2): Sigma = [[phi + e1, phi], [phi, psi]], saturated,
# so phi = M21, psi = M22 and e1 = M11 - M21 of each component's
# coefficients of variation; CV2Q (V2 = F1 + F2 + E2) and CV3Q (F2 = F1 +
# D2) give var F2 = var D2 = tau = M22 - M21 in place of psi. Standard
# errors from the information above (n = 20).
def q_letter(name, cases):
    m, (s11, s21, s22) = moments(cases)
    m11, m21, m22 = s11 / m[0] ** 2, s21 / (m[0] * m[1]), s22 / m[1] ** 2
    for kind, theta, implied in (
            ("CV1Q", [m21, m22, m11 - m21], lambda t: [[t[0] + t[2], t[0]], [t[0], t[1]]]),
            ("CV2Q", [m21, m22 - m21, m11 - m21], lambda t: [[t[0] + t[2], t[0]], [t[0], t[0] + t[1]]])):
        se = standard_errors(implied, theta, len(cases))
        print("%s %s: phi %.7f (%.7f)  %s %.7f (%.7f)  e1 %.7f (%.7f)"
              % (name, kind, theta[0], se[0], "psi" if kind == "CV1Q" else "tau", theta[1], se[1],
                 theta[2], se[2]))


q_letter(" component 1", cases[:20])
q_letter(" component 2", cases[20:])


# CV4 V1 TO V2 (RM4 of ANALYSIS=RA) in a computed order: the simplex
# transformation runs along each component's order o1, o2 (T11 = M_o1o1,
# T21 = M_o1o2 - M_o1o1, T22 = M_o2o2 - 2 M_o1o2 + M_o1o1) and the
# structure is the user's-order one above in that order, saturated here
# (T21 < 0 in every component): var F_o1 = T11 + T21, var F_o2 = T22 +
# T21, the error variances e = -T21, by ML (n = 20). The order is the one
# of the ranking above (row means and standard deviations agree).
def simplex_in_order(name, cases, raw=False):
    m, (s11, s21, s22) = moments(cases)
    if raw:
        M = [[s11 + m[0] ** 2, s21 + m[0] * m[1]], [s21 + m[0] * m[1], s22 + m[1] ** 2]]
    else:
        M = [[s11 / m[0] ** 2, s21 / (m[0] * m[1])], [s21 / (m[0] * m[1]), s22 / m[1] ** 2]]
    by_mean = [0, 1] if M[0][0] + M[0][1] <= M[1][0] + M[1][1] else [1, 0]
    by_sd = [0, 1] if abs(M[0][0] - M[0][1]) <= abs(M[1][1] - M[0][1]) else [1, 0]
    assert by_mean == by_sd
    a, b = by_mean
    t11, t21, t22 = M[a][a], M[a][b] - M[a][a], M[b][b] - 2 * M[a][b] + M[a][a]
    assert t21 < 0
    theta = [t11 + t21, t22 + t21, -t21]

    def implied(t):
        return [[t[0] + t[2], -t[2]], [-t[2], t[1] + t[2]]]

    se = standard_errors(implied, theta, len(cases))
    print("%s %s: order V%d, V%d  var F%d %.7f (%.7f)  var F%d %.7f (%.7f)  e %.7f (%.7f)"
          % (name, "RM4" if raw else "CV4", a + 1, b + 1, a + 1, theta[0], se[0], b + 1, theta[1], se[1],
             theta[2], se[2]))


for raw in (False, True):
    simplex_in_order(" component 1", spread[:20], raw)
    simplex_in_order(" component 2", spread[20:], raw)


# The Q letter in a computed order (CV=FR): the rows' means and standard
# deviations leave out the diagonal, so two items tie on both (each row
# holds M21 alone). A near-tie of the row means puts the item with the
# larger diagonal later, then the tie of the rank sums is broken by the
# items' means, the larger first. The structure is then the one of the Q
# letter above with the items in that order: the first item's error free,
# the last one's held at 0.
def q_in_order(name, cases):
    m, (s11, s21, s22) = moments(cases)
    m11, m22 = s11 / m[0] ** 2, s22 / m[1] ** 2
    by_mean = [2, 1] if m11 > m22 else [1, 2]
    ranks = {v: by_mean.index(v) + 1 + v for v in (1, 2)}  # the SDs keep V1, V2
    order = sorted((1, 2), key=lambda v: (ranks[v], -m[v - 1]))
    print("%s Q letter: order V%d, V%d" % (name, *order))
    q_letter(name + (" (items swapped)" if order[0] == 2 else ""),
             [(c[1], c[0]) for c in cases] if order[0] == 2 else cases)


q_in_order(" component 1", spread[:20])
q_in_order(" component 2", spread[20:])


# The start values of the first forms in the user's order (CV1 of
# ANALYSIS=CV, RM1 of RA and of RM), each component's: a factor's
# variance starts at its item's diagonal element of the component's
# matrix M (coefficients of variation, raw moments), the generated
# constraint var F1 = cov(F1, F2) then gives the covariance var F1; RM1
# of ANALYSIS=RM starts each intercept at the item's mean. With ITR=0 the
# fit reports these values as its estimates; the pooled cases' are shown
# for contrast.
def start_values(name, cases):
    m, (s11, s21, s22) = moments(cases)
    print("%s start: CV1 var F1 %.7f var F2 %.7f  RM1 of RA var F1 %.7f var F2 %.7f  RM1 of RM a1 %.7f a2 %.7f"
          % (name, s11 / m[0] ** 2, s22 / m[1] ** 2, s11 + m[0] ** 2, s22 + m[1] ** 2, m[0], m[1]))


print("clouds at 12 moved by 10, start values")
start_values(" component 1", cases[:20])
start_values(" component 2", cases[20:])
start_values(" all 40 cases", cases)


# RM1 of ANALYSIS=RA starts var F2 below var F1 = cov(F1, F2) on the
# moved clouds' first component (103.15 against 105.035): that start is
# not positive definite, and its fit finds no valid step, as a one-group
# run of that component's cases does. With the second item moved by 11 in
# place of 10 every component's start is positive definite; its RM1 fit:
raised = [(a, b + 1.0) for a, b in cases]
print("clouds at 12, the first item moved by 10, the second by 11")
start_values(" component 1", raised[:20])
start_values(" component 2", raised[20:])
print("chi-square of the two groups %.7f"
      % (cv1(" component 1", raised[:20], True) + cv1(" component 2", raised[20:], True)))
