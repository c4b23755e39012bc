#!/usr/bin/env python3
"""Plain-python reference for CV1 and RM1 models of two groups fitted
jointly by ML with no cross-group constraints (each group's own fit; the
joint chi-square is the sum of the groups' (n - 1) F).

Group 1: the D10 cases. Group 2: D10 with V1 and V3 raised by 1, its
columns then taken in the order (V3, V1, V2), so that group 2's V1 is
group 1's V3 + 1, its V2 group 1's V1 + 1, its V3 group 1's V2.

The matrix analysed: covariances S of divisor N and means m; CV: c_ij =
s_ij / (m_i m_j); RM: raw moments r_ij = s_ij + m_i m_j with the means,
in moment form [[R + m m', m], [m', 1]] (Sigma the same with the model's
intercepts g: [[Phi + g g', g], [g', 1]]).
Fitting order: ascending rank sums of the row means and the row standard
deviations (divisor k - 1) of the analysed matrix's rows (diagonal
included), ties broken by the means (CV=FR, RM=FR).
CV1/RM1 in order (o1, o2, o3): Phi(o1,o1) = Phi(o1,o2) = Phi(o1,o3) = a,
Phi(o2,o2) = Phi(o2,o3) = b, Phi(o3,o3) = c; RM1 adds intercepts g_i equal
to Phi(i,i).
ML: F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p, chi-square (n - 1) F,
n = 10; SEs from the inverse of (n - 1)/2 tr(Sigma^-1 dSigma_a Sigma^-1
dSigma_b); the minimum by Newton steps on that information (Fisher
scoring) to a gradient below 1e-13. Also CV1 by AGLS with the weight at
the sample's coefficients (CV=FR) and at the model's (CV=M, its group 2
GROUP2_CVM), and by LS.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_correlation_reference import inverse  # noqa: E402

D10 = [(2, 3, 1), (4, 5, 3), (3, 4, 2), (5, 6, 4), (6, 7, 6), (4, 5, 3), (7, 8, 5), (5, 5, 4), (3, 4, 2), (6, 6, 5)]
GROUP2 = [(c + 1, a + 1, b) for (a, b, c) in D10]
# CV=M's group 2: D10's cases, then each case again as (V2, V1 + 2, V3 + 1)
# (twenty cases: with ten, the shifted group's weight of order 9 turns
# singular on the way to its fixed point, in one group as well).
GROUP2_CVM = D10 + [(b, a + 2, c + 1) for (a, b, c) in D10]


def moments(cases):
    n, p = len(cases), 3
    m = [sum(x[i] for x in cases) / n for i in range(p)]
    s = [[sum((x[i] - m[i]) * (x[j] - m[j]) for x in cases) / n for j in range(p)] for i in range(p)]
    return m, s


def det(a):
    # Laplace expansion along the first row (orders 3 and 4 here).
    if len(a) == 1:
        return a[0][0]
    return sum((-1) ** j * a[0][j] * det([row[:j] + row[j + 1:] for row in a[1:]]) for j in range(len(a)))


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def trace(a):
    return sum(a[i][i] for i in range(len(a)))


def fitting_order(a, means):
    p = len(a)
    rm = [sum(a[i]) / p for i in range(p)]
    rs = [math.sqrt(sum((v - rm[i]) ** 2 for v in a[i]) / (p - 1)) for i in range(p)]
    rank = [0] * p
    for k, i in enumerate(sorted(range(p), key=lambda i: rm[i])):
        rank[i] += k + 1
    for k, i in enumerate(sorted(range(p), key=lambda i: rs[i])):
        rank[i] += k + 1
    # computed order: ties of the rank sums broken with the larger mean first
    return sorted(range(p), key=lambda i: (rank[i], -means[i]))


def structure(order, theta, rm):
    a, b, c = theta
    phi = [[0.0] * 3 for _ in range(3)]
    o1, o2, o3 = order
    for (i, j, v) in ((o1, o1, a), (o1, o2, a), (o1, o3, a), (o2, o2, b), (o2, o3, b), (o3, o3, c)):
        phi[i][j] = phi[j][i] = v
    if not rm:
        return phi
    g = [phi[i][i] for i in range(3)]
    return [[phi[i][j] + g[i] * g[j] for j in range(3)] + [g[i]] for i in range(3)] + [g + [1.0]]


def analysed_matrix(cases, rm):
    """The matrix analysed (RM: in moment form), its fitting order and the
    means."""
    m, s = moments(cases)
    if rm:
        raw = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
        order = fitting_order(raw, m)
        S = [[raw[i][j] + m[i] * m[j] for j in range(3)] + [m[i]] for i in range(3)] + [m + [1.0]]
    else:
        S = [[s[i][j] / (m[i] * m[j]) for j in range(3)] for i in range(3)]
        order = fitting_order(S, m)
    return S, order, m


def fit(cases, rm):
    S, order, m = analysed_matrix(cases, rm)
    return fit_matrix(S, order, m, rm)


def fit_matrix(S, order, m, rm, df=9):
    """The ML fit of the matrix S analysed in the fitting order (RM: in
    moment form, its means m), T = df F."""
    p = len(S)
    theta = [S[order[0]][order[0]] * 0.5, S[order[1]][order[1]] * 0.5, S[order[2]][order[2]] * 0.5]
    if rm:
        theta = [m[order[0]], m[order[1]], m[order[2]]]
    h = 1e-6

    def dsig(t, k):
        up, dn = t[:], t[:]
        up[k] += h
        dn[k] -= h
        A, B = structure(order, up, rm), structure(order, dn, rm)
        return [[(A[i][j] - B[i][j]) / (2 * h) for j in range(p)] for i in range(p)]

    def F(t):
        sig = structure(order, t, rm)
        return math.log(det(sig)) + trace(mul(S, inverse(sig))) - math.log(det(S)) - p

    for _ in range(200):
        sig = structure(order, theta, rm)
        w = inverse(sig)
        d = [dsig(theta, k) for k in range(3)]
        r = [[S[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
        wrw = mul(mul(w, r), w)
        grad = [-sum(wrw[i][j] * d[k][i][j] for i in range(p) for j in range(p)) for k in range(3)]
        info = [[0.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) for b in range(3)] for a in range(3)]
        # the Fisher step on F/2's information: delta = -info^-1 grad / 2
        step = [-sum(v * g for v, g in zip(row, grad)) / 2 for row in inverse(info)]
        theta = [t + st for t, st in zip(theta, step)]
        if max(abs(g) for g in grad) < 1e-13:
            break
    sig = structure(order, theta, rm)
    w = inverse(sig)
    d = [dsig(theta, k) for k in range(3)]
    info = [[df * 0.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) for b in range(3)] for a in range(3)]
    cov = inverse(info)
    return order, theta, [math.sqrt(cov[k][k]) for k in range(3)], df * F(theta)


def cv_moments(cases):
    """The CV1 pieces of the AGLS fits: the packed pairs, the sample
    coefficients c_ij = s_ij / (m_i m_j), Gamma the covariance matrix
    (divisor N) of the cases' products of deviations and deviations (the
    sample covariances and means), the fitting order and the model's
    columns D over the packed coefficients."""
    n, p = len(cases), 3
    m, s = moments(cases)
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    q = len(pairs)
    cv = [s[i][j] / (m[i] * m[j]) for i, j in pairs]
    dev = [[x[i] - m[i] for i in range(p)] for x in cases]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
    k = q + p
    zbar = [sum(r[u] for r in z) / n for u in range(k)]
    G = [[sum((r[u] - zbar[u]) * (r[v] - zbar[v]) for r in z) / n for v in range(k)] for u in range(k)]
    full = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    order = fitting_order(full, m)
    unit = [structure(order, [1.0 if v == u else 0.0 for v in range(3)], False) for u in range(3)]
    Dm = [[unit[u][i][j] for u in range(3)] for i, j in pairs]
    return m, pairs, cv, G, full, order, Dm


def cv_weight(m, pairs, G, c):
    """(J Gamma J')^-1, J the delta method's Jacobian of the coefficients
    taken at the coefficients c (packed)."""
    q, k = len(pairs), len(G)
    J = [[0.0] * k for _ in range(q)]
    for u, (i, j) in enumerate(pairs):
        J[u][u] = 1 / (m[i] * m[j])
        J[u][q + i] -= c[u] / m[i]
        J[u][q + j] -= c[u] / m[j]
    JG = mul(J, G)
    return inverse([[sum(JG[r][t] * J[c2][t] for t in range(k)) for c2 in range(q)] for r in range(q)])


def agls(cases):
    """CV1 by AGLS: F = e' W e with W = (J Gamma J')^-1 held at the sample
    coefficients, Gamma the covariance matrix (divisor N) of the cases'
    products of deviations and deviations (the sample covariances and
    means), J the delta method's Jacobian of c_ij = s_ij / (m_i m_j); the
    model is linear in (a, b, c), so the minimum is the weighted
    least-squares solution. Chi-square (n - 1) F, SEs sqrt(diag(A^-1) /
    (n - 1)) with A = D' W D."""
    n = len(cases)
    m, pairs, cv, G, full, order, Dm = cv_moments(cases)
    q = len(pairs)
    W = cv_weight(m, pairs, G, cv)
    A = [[sum(Dm[r][u] * W[r][c] * Dm[c][v] for r in range(q) for c in range(q)) for v in range(3)] for u in range(3)]
    b = [sum(Dm[r][u] * W[r][c] * cv[c] for r in range(q) for c in range(q)) for u in range(3)]
    Ai = inverse(A)
    theta = [sum(Ai[u][v] * b[v] for v in range(3)) for u in range(3)]
    e = [cv[r] - sum(Dm[r][u] * theta[u] for u in range(3)) for r in range(q)]
    F = sum(e[r] * W[r][c] * e[c] for r in range(q) for c in range(q))
    return order, theta, [math.sqrt(Ai[u][u] / (n - 1)) for u in range(3)], (n - 1) * F


def agls_model_weight(cases):
    """CV1 by AGLS with CV=M: the weight (J Gamma J')^-1 with the Jacobian
    J taken at the model's coefficients sigma(theta) instead of the
    sample's; the estimates are the fixed point theta = argmin_t e(t)'
    W(theta) e(t), found by reweighting (with W held the minimum is the
    weighted least-squares solution) to a change below 1e-14. Chi-square
    (n - 1) F and SEs sqrt(diag(A^-1) / (n - 1)), A = D' W D, at the fixed
    point."""
    n = len(cases)
    m, pairs, cv, G, full, order, Dm = cv_moments(cases)
    q = len(pairs)

    def weight(sig):
        return cv_weight(m, pairs, G, sig)

    def sigma(t):
        return [sum(Dm[r][u] * t[u] for u in range(3)) for r in range(q)]

    theta = [full[o][o] * 0.5 for o in order]
    for _ in range(1000):
        W = weight(sigma(theta))
        A = [[sum(Dm[r][u] * W[r][c] * Dm[c][v] for r in range(q) for c in range(q)) for v in range(3)]
             for u in range(3)]
        b = [sum(Dm[r][u] * W[r][c] * cv[c] for r in range(q) for c in range(q)) for u in range(3)]
        Ai = inverse(A)
        new = [sum(Ai[u][v] * b[v] for v in range(3)) for u in range(3)]
        done = max(abs(x - y) for x, y in zip(new, theta)) < 1e-14
        theta = new
        if done:
            break
    W = weight(sigma(theta))
    A = [[sum(Dm[r][u] * W[r][c] * Dm[c][v] for r in range(q) for c in range(q)) for v in range(3)] for u in range(3)]
    Ai = inverse(A)
    e = [cv[r] - sigma(theta)[r] for r in range(q)]
    F = sum(e[r] * W[r][c] * e[c] for r in range(q) for c in range(q))
    return order, theta, [math.sqrt(Ai[u][u] / (n - 1)) for u in range(3)], (n - 1) * F


def least_squares(cases):
    """CV1 by LS: F = 1/2 tr((S - Sigma)^2), linear in (a, b, c), so theta
    = (D'VD)^-1 D'V s with V = 1/2 on the variances' and 1 on the
    covariances' packed places. SEs from the sandwich (D'VD)^-1 D'V G V D
    (D'VD)^-1 with the normal-theory covariance of the matrix analysed at
    the model, G(ij, kl) = (sigma_ik sigma_jl + sigma_il sigma_jk) / (n - 1).
    Chi-square: the ML function's one step from the LS estimates, (n - 1)
    (F - 1/2 g'H^-1 g), with F, g and H = tr(Sigma^-1 dSigma_a Sigma^-1
    dSigma_b) of the ML function there."""
    n, p = len(cases), 3
    m, s = moments(cases)
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    q = len(pairs)
    S = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    order = fitting_order(S, m)
    unit = [structure(order, [1.0 if v == u else 0.0 for v in range(3)], False) for u in range(3)]
    Dm = [[unit[u][i][j] for u in range(3)] for i, j in pairs]
    V = [0.5 if i == j else 1.0 for i, j in pairs]
    A = [[sum(Dm[r][u] * V[r] * Dm[r][v] for r in range(q)) for v in range(3)] for u in range(3)]
    b = [sum(Dm[r][u] * V[r] * S[i][j] for r, (i, j) in enumerate(pairs)) for u in range(3)]
    Ai = inverse(A)
    theta = [sum(Ai[u][v] * b[v] for v in range(3)) for u in range(3)]
    sig = structure(order, theta, False)
    G = [[(sig[i][k] * sig[j][l] + sig[i][l] * sig[j][k]) / (n - 1) for (k, l) in pairs] for (i, j) in pairs]
    B = [[sum(Dm[r][u] * V[r] * G[r][c] * V[c] * Dm[c][v] for r in range(q) for c in range(q)) for v in range(3)]
         for u in range(3)]
    cov = mul(mul(Ai, B), Ai)
    w = inverse(sig)
    F = math.log(det(sig)) + trace(mul(S, w)) - math.log(det(S)) - p
    r = [[S[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
    wrw = mul(mul(w, r), w)
    g = [-trace(mul(wrw, unit[u])) for u in range(3)]
    H = [[trace(mul(mul(w, unit[u]), mul(w, unit[v]))) for v in range(3)] for u in range(3)]
    Hi = inverse(H)
    step = sum(g[u] * Hi[u][v] * g[v] for u in range(3) for v in range(3))
    return order, theta, [math.sqrt(cov[u][u]) for u in range(3)], (n - 1) * (F - 0.5 * step)


def independence(cases, analysis):
    """The ML independence model's chi-square of a CV or RA group:
    Sigma = diag(A) fits A's diagonal, F = sum ln a_ii - ln|A|, times
    n - 1 (a CV matrix's value equals its covariances', the scale of each
    variable dropping out)."""
    m, s = moments(cases)
    if analysis == "CV":
        A = [[s[i][j] / (m[i] * m[j]) for j in range(3)] for i in range(3)]
    else:
        A = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
    return (len(cases) - 1) * (sum(math.log(A[i][i]) for i in range(3)) - math.log(det(A)))


def show(label, fitter, df, second=GROUP2):
    total = 0.0
    for name, cases in (("group 1", D10), ("group 2", second)):
        order, theta, se, chi = fitter(cases)
        total += chi
        print(label, name, "order", ["V%d" % (o + 1) for o in order])
        for lab, t, e in zip("abc", theta, se):
            print("  %s = %.6f (%.6f)" % (lab, t, e))
        print("  chi-square %.6f" % chi)
    print("  joint chi-square %.6f on %d df" % (total, df))


if __name__ == "__main__":
    show("CV1 ML", lambda cases: fit(cases, False), 6)
    show("RM1 ML", lambda cases: fit(cases, True), 12)
    show("CV1 AGLS", agls, 6)
    show("CV1 LS", least_squares, 6)
    show("CV1 AGLS CV=M", agls_model_weight, 6, GROUP2_CVM)
    for analysis in ("CV", "RA"):
        one, two = independence(D10, analysis), independence(GROUP2, analysis)
        print("%s ML independence: group 1 %.6f, group 2 %.6f, joint %.6f on 6 df (D10 twice %.6f)" %
              (analysis, one, two, one + two, 2 * one))
