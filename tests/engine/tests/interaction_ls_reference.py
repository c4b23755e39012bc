#!/usr/bin/env python3
"""Offline reference for the LS and AGLS fits of int.zav to int500.dat (plain python).

The model, written out by hand: F1, F3 unit variances with covariance phi;
the product F7 = phi + D7, Var(D7) = 1 + phi^2 (normal factors), D7
uncorrelated with F1 and F3; F8 = g1 F1 + g3 F3 + b F7 + D8, Var(D8) = psi;
V1 = a1 + F1 + E1, V2 = a2 + F1 + E2, V3 = a3 + F3 + E3, V4 = a4 + F3 + E4,
V5 = a5 + F8 + E5 with the error variances 1, .25, 1, .25, .25. The mean of
F7 equals phi (the generated constraint), so the ten parameters are
a1..a5, phi, g1, g3, b, psi.

The moment vector: the central covariances (divisor N - 1) by rows, the
five means and the third central moment (1/N) sum d2 d4 d5, whose model
value is E(F1 F3 b D7) = b (1 + phi^2). The LS estimates minimise the sum
of squared residuals of that vector (Gauss-Newton to 1e-12).

Gamma is the covariance (divisor N - 1) of the cases' moment vectors:
d_i d_j, x_i and d2 d4 d5 - (d2 s45 + d4 s25 + d5 s24). The standard
errors are the sandwich (J'J)^-1 J' Gamma J (J'J)^-1 / (N - 1), the
statistic (N - 1) (e' G^-1 e - e' G^-1 J (J' G^-1 J)^-1 J' G^-1 e)
(Browne 1984, eq. 2.20b) on 21 - 10 = 11 degrees of freedom.

The robust statistics of the LS fit: the base T = (N - 1) e'e, U = I -
J (J'J)^-1 J', the scaled statistic T d / tr(U G) and the mean- and
variance-adjusted one T tr(U G) / tr((U G)^2) on the integer part of
tr(U G)^2 / tr((U G)^2) + 0.5 degrees of freedom (Satorra and Bentler
1994); the robust standard errors are the sandwich ones above. The
robust independence model: the diagonal model of the covariances, means
free, whose residual weight in the normal-theory metric of diag(S)^-1 is
1/(s_ii s_jj) at each covariance (i > j) and 0 elsewhere, so that
tr(U0 G) = sum over i > j of G_(ij),(ij) / (s_ii s_jj); the robust
independence chi-square is T0 d0 / tr(U0 G) for the independence
chi-square T0 on d0 degrees of freedom (15 here, as the report counts
them), and the robust fit indices take qs = T d / tr(U G), T the
statistic above. Of two groups ("groups" below) tr(U0 G) is the sum of
the groups' (each group's G and S its own), on 2 x 15 degrees of freedom.

The distribution-free (AGLS) fit minimises e' G^-1 e from the LS
estimates (Gauss-Newton with J' G^-1 J); its chi-square is (N - 1) times
the minimum, its standard errors sqrt(diag (J' G^-1 J)^-1 / (N - 1)) and
their corrected form those times sqrt(N / (N - 22)) (22 moments, the
constant's counted). The independence model of the covariances in the
same weight: with V the leading 15 x 15 block of G^-1 and s the sample
covariances, (N - 1) min over diagonal matrices D of (s - D)' V (s - D);
the covariance part of the fit, (N - 1) e_c' V e_c (e_c the covariance
residuals at the AGLS estimates), gives the normed and non-normed fit
indices 1 - q / T0 and (T0 - 10 q / 11) / (T0 - 10), the independence
model on 15 - 5 = 10 degrees of freedom.

With an argument x the product's mean is fixed at x (F7 = xV999 + D7,
no generated constraint) and the mean of V5 is a5 + b x.

With the argument "lm" (before x, if any) it prints the univariate LM
statistics of lm_tests() instead, with "lm-agls" those of the AGLS fit
(weight Gamma^-1, at the AGLS estimates).

With the argument "wald" it prints the Wald statistics of F8,F7 and of
F8,F7 with F8,F1 in the LS sandwich instead, and the delta-method SE of
V5's indirect effect b phi of V999.

With the argument "crobust" it fits the moments of CROBUST=2.0,1.25
instead (robust_fit below); with "huber" those of HU=0.1.

With the argument "second-order" it prints instead the rank of the
derivatives of the 20 second-order moments (covariances and means, the
third-order moment left out) with respect to the ten parameters and a
free Var(D7), which is what a normal-theory ML or GLS fit would have:
b enters only through a5 + b phi and b^2 Var(D7) + psi, so the rank is 9
of 11 and such a fit is not identified.

With the argument "groups" it fits two groups instead: the first 200
cases of int500.dat and the last 300, the same model in each with the
product's coefficient b equal in both (19 parameters). The joint LS fit
minimises sum_g c_g e_g'e_g with c_g = (n_g - 1)/(N - G), each group's
moment vector from its own cases; the standard errors are the sandwich
H^-1 (sum_g c_g J_g' G_g J_g) H^-1 / (N - G), H = sum_g c_g J_g'J_g, and
the statistic sum_g (n_g - 1) e_g' G_g^-1 e_g less the part that the
parameters explain (Browne's statistic of the stacked groups) on
42 - 19 = 23 degrees of freedom. The robust statistics of that fit: the
base T = sum_g (n_g - 1) e_g'e_g and U Gamma of the stacked groups, whose
block (g, h) is [g = h] G_g - c_g J_g H^-1 J_h' G_h (U = W - W J H^-1 J'W
with W = blockdiag(c_g I), times the groups' Gamma over c_g); the scaled
statistic T d / tr(U G) and the adjusted one T tr(U G) / tr((U G)^2) as
for one group.

With "groups-crobust" or "groups-huber" the same two-group LS fit of
each group's moments under CROBUST=2.0,1.25 or HU=0.1 (robust_moments_of
of its own cases), the groups' Gammas those moments' extended ones; and
"groups-agls-crobust", "groups-agls-huber" the AGLS fit below of them.

With the argument "groups-agls" it fits the two groups by AGLS from the
joint LS estimates: Gauss-Newton on T = sum_g (n_g - 1) e_g' G_g^-1 e_g
(the chi-square, on 23 degrees of freedom), the standard errors
sqrt(diag A^-1) with A = sum_g (n_g - 1) J_g' G_g^-1 J_g and their
corrected form in each group's report, those of the group's parameters
times sqrt(n_g / (n_g - 22)) (the shared b in both groups); each group's
independence model of its covariances in the leading 15 x 15 block of
G_g^-1, as for one group, summed (on 2 x 10 degrees of freedom), and the
covariance part of the fit likewise, with the indices 1 - q / T0 and
(T0 - 20 q / 23) / (T0 - 20).

With the argument "groups-wald" (then optionally a comma-separated order
of like parameters) it prints the Wald statistics of that two-group LS
fit in its sandwich over N - G: dropping group 2's g1, and the equality
of the groups' like parameters, each alone and cumulated in the order
given. With "groups-lm" (then optionally group,name candidates in order)
it prints the univariate LM statistics of the two-group LS fit in the
metric of the fit, (N - G) g^2 / d with the groups' moments weighted by
c_g, of every tested parameter of lm_tests() in either group and of
releasing b's equality, and the multivariate ones of the candidates in
the order given; "groups-lm-agls" the same at the AGLS estimates of
"groups-agls", each group's moments weighted by c_g G_g^-1.

Prints the estimates, their standard errors and the statistic."""
import math
import sys
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ERR = [1.0, 0.25, 1.0, 0.25, 0.25]


def read_cases(first=0, last=None):
    rows = []
    with open(os.path.join(HERE, "int500.dat")) as f:
        for line in f:
            if line.strip():
                rows.append([float(v) for v in line.split()])
    return rows[first:last]


def solve(A, b):
    n = len(A)
    M = [A[i][:] + [b[i]] for i in range(n)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[p] = M[p], M[c]
        for r in range(n):
            if r != c:
                f = M[r][c] / M[c][c]
                for k in range(c, n + 1):
                    M[r][k] -= f * M[c][k]
    return [M[i][n] / M[i][i] for i in range(n)]


def inverse(A):
    n = len(A)
    cols = [solve(A, [1.0 if i == j else 0.0 for i in range(n)]) for j in range(n)]
    return [[cols[j][i] for j in range(n)] for i in range(n)]


SECOND_ORDER = len(sys.argv) > 1 and sys.argv[1] == "second-order"
WALD = len(sys.argv) > 1 and sys.argv[1] == "wald"
GROUPS = len(sys.argv) > 1 and sys.argv[1] in ("groups", "groups-crobust", "groups-huber")
GROUPS_AGLS = len(sys.argv) > 1 and sys.argv[1] in ("groups-agls", "groups-agls-crobust", "groups-agls-huber")
GROUPS_WALD = len(sys.argv) > 1 and sys.argv[1] == "groups-wald"
GROUPS_LM = len(sys.argv) > 1 and sys.argv[1] in ("groups-lm", "groups-lm-agls", "groups-lm-robust")
GROUPS_LM_ROBUST = len(sys.argv) > 1 and sys.argv[1] == "groups-lm-robust"
GROUPS_LM_AGLS = len(sys.argv) > 1 and sys.argv[1] == "groups-lm-agls"
LM = len(sys.argv) > 1 and sys.argv[1] in ("lm", "lm-agls")
LM_EQUAL = len(sys.argv) > 1 and sys.argv[1] == "lm-equal"
CROBUST = len(sys.argv) > 1 and sys.argv[1] in ("crobust", "huber")
HUBER = len(sys.argv) > 1 and sys.argv[1] in ("huber", "groups-huber", "groups-agls-huber")
GROUPS_ROBUST = len(sys.argv) > 1 and sys.argv[1] in ("groups-crobust", "groups-huber", "groups-agls-crobust",
                                                      "groups-agls-huber")
LAST300 = (WALD or LM) and len(sys.argv) > 2 and sys.argv[2] == "last300"
FIRST200 = LM and len(sys.argv) > 2 and sys.argv[2] == "first200"
AGLS = len(sys.argv) > 1 and sys.argv[1] == "lm-agls"
FIXED_MEAN = (float(sys.argv[-1]) if len(sys.argv) > 1 and sys.argv[-1] not in ("lm", "lm-agls", "second-order", "wald", "groups",
                                                                   "groups-agls", "groups-lm",
                                                                   "groups-lm-agls", "lm-equal", "crobust", "huber",
                                                                   "groups-crobust", "groups-huber",
                                                                   "groups-agls-crobust", "groups-agls-huber")
              and not GROUPS_WALD and not GROUPS_LM and not LM_EQUAL and sys.argv[-1] not in ("last300", "first200") else None)


def model(t):
    a1, a2, a3, a4, a5, phi, g1, g3, b, psi = t
    mean7 = phi if FIXED_MEAN is None else FIXED_MEAN
    # Loadings of the V's on (F1, F3, F8) and the covariances of F1, F3, F8.
    v8 = g1 * g1 + g3 * g3 + 2 * g1 * g3 * phi + b * b * (1 + phi * phi) + psi
    c81 = g1 + g3 * phi
    c83 = g3 + g1 * phi
    base = [0, 0, 1, 1, 2]  # the factor of each V: F1, F1, F3, F3, F8
    C = [[1.0, phi, c81], [phi, 1.0, c83], [c81, c83, v8]]
    cov = []
    for i in range(5):
        for j in range(i + 1):
            cov.append(C[base[i]][base[j]] + (ERR[i] if i == j else 0.0))
    means = [a1, a2, a3, a4, a5 + b * mean7]
    third = b * (1 + phi * phi)
    return cov + means + [third]


def jacobian(t, h=1e-6):
    """Central differences of the model moments, one row per parameter."""
    J = []
    for p in range(10):
        tp = t[:]
        tp[p] += h
        tm = t[:]
        tm[p] -= h
        fp, fm = model(tp), model(tm)
        J.append([(fp[k] - fm[k]) / (2 * h) for k in range(len(fp))])
    return J


def sample_moments(first=0, last=None):
    """The cases, their means, deviations, covariances (divisor N - 1) and
    the moment vector."""
    X = read_cases(first, last)
    N = len(X)
    m = [sum(r[i] for r in X) / N for i in range(5)]
    D = [[r[i] - m[i] for i in range(5)] for r in X]
    S = [[sum(d[i] * d[j] for d in D) / (N - 1) for j in range(5)] for i in range(5)]
    third = sum(d[1] * d[3] * d[4] for d in D) / N
    s = [S[i][j] for i in range(5) for j in range(i + 1)] + m + [third]
    return N, m, D, S, third, s


def ls_fit(s):
    """Gauss-Newton on the sum of squared residuals of the moment vector."""
    t = [0.0] * 5 + [0.3, 0.5, 0.4, 0.3, 0.25]
    for _ in range(100):
        f = model(t)
        e = [f[k] - s[k] for k in range(len(s))]
        J = jacobian(t)
        JJ = [[sum(J[p][k] * J[q][k] for k in range(len(s))) for q in range(10)] for p in range(10)]
        Je = [sum(J[p][k] * e[k] for k in range(len(s))) for p in range(10)]
        step = solve(JJ, Je)
        t = [t[p] - step[p] for p in range(10)]
        if max(abs(v) for v in step) < 1e-12:
            break
    return t


def case_gamma(N, m, D, S):
    """Gamma of the case moment vectors (divisor N - 1)."""
    vec = []
    for d in D:
        v = [d[i] * d[j] for i in range(5) for j in range(i + 1)]
        v += [d[i] + m[i] for i in range(5)]
        v.append(d[1] * d[3] * d[4] - (d[1] * S[3][4] + d[3] * S[1][4] + d[4] * S[1][3]))
        vec.append(v)
    q = len(vec[0])
    mv = [sum(v[k] for v in vec) / N for k in range(q)]
    return [[sum((v[a] - mv[a]) * (v[b] - mv[b]) for v in vec) / (N - 1) for b in range(q)] for a in range(q)]


def independence_trace(G, S):
    """tr(U0 G) of the diagonal model of the covariances, means free, in
    the metric of diag(S)^-1: the sum over i > j of G_(ij),(ij) / (s_ii s_jj)."""
    rows = [(i, j) for i in range(5) for j in range(i + 1)]
    return sum(G[a][a] / (S[i][i] * S[j][j]) for a, (i, j) in enumerate(rows) if i != j)


def sandwich(J, G):
    """(J'J)^-1 and the LS sandwich (J'J)^-1 J' G J (J'J)^-1."""
    q = len(G)
    JJi = inverse([[sum(J[p][k] * J[r][k] for k in range(q)) for r in range(10)] for p in range(10)])
    mid = [[sum(J[p][a] * G[a][b] * J[r][b] for a in range(q) for b in range(q)) for r in range(10)]
           for p in range(10)]
    cov = [[sum(JJi[p][a] * mid[a][b] * JJi[b][r] for a in range(10) for b in range(10)) for r in range(10)]
           for p in range(10)]
    return JJi, cov


def agls_fit(s, t, Gi):
    """Gauss-Newton on e' Gamma^-1 e from t; the estimates and the last
    J' Gamma^-1 J."""
    q = len(s)
    ta = t[:]
    for _ in range(100):
        fa = model(ta)
        ea = [fa[k] - s[k] for k in range(q)]
        Ja = jacobian(ta)
        GJa = [[sum(Gi[a][b] * Ja[p][b] for b in range(q)) for a in range(q)] for p in range(10)]
        JGJa = [[sum(Ja[p][a] * GJa[r][a] for a in range(q)) for r in range(10)] for p in range(10)]
        JGea = [sum(GJa[p][a] * ea[a] for a in range(q)) for p in range(10)]
        step = solve(JGJa, JGea)
        ta = [ta[p] - step[p] for p in range(10)]
        if max(abs(v) for v in step) < 1e-12:
            break
    return ta, JGJa


def main():
    N, m, D, S, third, s = sample_moments()
    t = ls_fit(s)
    f = model(t)
    J = jacobian(t)
    e = [f[k] - s[k] for k in range(len(s))]
    q = len(s)
    G = case_gamma(N, m, D, S)
    JJi, cov = sandwich(J, G)
    se = [(cov[p][p] / (N - 1)) ** 0.5 for p in range(10)]
    Gi = inverse(G)
    Ge = [sum(Gi[a][b] * e[b] for b in range(q)) for a in range(q)]
    GJ = [[sum(Gi[a][b] * J[p][b] for b in range(q)) for a in range(q)] for p in range(10)]
    JGJ = [[sum(J[p][a] * GJ[r][a] for a in range(q)) for r in range(10)] for p in range(10)]
    JGe = [sum(J[p][a] * Ge[a] for a in range(q)) for p in range(10)]
    x = solve(JGJ, JGe)
    T = (N - 1) * (sum(e[a] * Ge[a] for a in range(q)) - sum(JGe[p] * x[p] for p in range(10)))
    P = [[sum(J[p][a] * JJi[p][r] * J[r][b] for p in range(10) for r in range(10)) for b in range(q)]
         for a in range(q)]
    UG = [[sum(((1.0 if a == c else 0.0) - P[a][c]) * G[c][b] for c in range(q)) for b in range(q)]
          for a in range(q)]
    t1 = sum(UG[a][a] for a in range(q))
    t3 = sum(UG[a][b] * UG[b][a] for a in range(q) for b in range(q))
    base = (N - 1) * sum(v * v for v in e)
    names = ["a1", "a2", "a3", "a4", "a5", "phi", "g1", "g3", "b", "psi"]
    for n, v, w in zip(names, t, se):
        print("%-4s %12.6f %12.6f" % (n, v, w))
    print("sample third moment %.6f, model %.6f" % (third, f[-1]))
    print("statistic %.6f on %d df" % (T, q - 10))
    print("base %.6f, tr(UG) %.6f, tr(UG)^2 %.6f, tr((UG)^2) %.6f" % (base, t1, t1 * t1, t3))
    print("scaled %.6f on %d df" % (base * (q - 10) / t1, q - 10))
    print("adjusted %.6f on %d df" % (base * t1 / t3, max(int(t1 * t1 / t3 + 0.5), 1)))
    t0 = independence_trace(G, S)
    print("robust independence: tr(U0G) %.6f, 15 / tr(U0G) %.6f, qs %.6f" % (t0, 15 / t0, T * (q - 10) / t1))
    distribution_free(s, t, Gi, N)


def distribution_free(s, t, Gi, N):
    """Prints the AGLS fit of s in the weight Gi = Gamma^-1 from the LS
    estimates t: the estimates, standard errors and their corrected form,
    the chi-square, the independence model of the covariances and the
    indices of the covariance part."""
    q = len(s)
    ta, JGJa = agls_fit(s, t, Gi)
    fa = model(ta)
    ea = [fa[k] - s[k] for k in range(q)]
    Fa = sum(ea[a] * Gi[a][b] * ea[b] for a in range(q) for b in range(q))
    cova = inverse(JGJa)
    sea = [(cova[p][p] / (N - 1)) ** 0.5 for p in range(10)]
    # The independence model of the covariances in the leading block.
    V = [[Gi[a][b] for b in range(15)] for a in range(15)]
    diag = [i * (i + 1) // 2 + i for i in range(5)]
    A = [[V[diag[i]][diag[j]] for j in range(5)] for i in range(5)]
    gv = [sum(V[diag[i]][c] * s[c] for c in range(15)) for i in range(5)]
    dv = solve(A, gv)
    ei = s[:15]
    for i in range(5):
        ei[diag[i]] -= dv[i]
    chi0 = (N - 1) * sum(ei[a] * V[a][b] * ei[b] for a in range(15) for b in range(15))
    qc = (N - 1) * sum(ea[a] * V[a][b] * ea[b] for a in range(15) for b in range(15))
    names = ["a1", "a2", "a3", "a4", "a5", "phi", "g1", "g3", "b", "psi"]
    print("distribution-free fit:")
    for n, v, w in zip(names, ta, sea):
        print("%-4s %12.6f %12.6f %12.6f" % (n, v, w, w * (N / (N - 22.0)) ** 0.5))
    print("chi-square %.6f, independence %.6f on 10 df" % ((N - 1) * Fa, chi0))
    print("covariance part %.6f, NFI %.6f, NNFI %.6f" % (qc, 1 - qc / chi0, (chi0 - 10 * qc / 11) / (chi0 - 10)))


# The tested parameters of the LM test: (name, index into the extras of
# expanded(), value in the model). Loadings V_i on F_j are 0, the factor
# variances 1.
LM_TESTS = [("V3,F1", 0, 0.0), ("V4,F1", 1, 0.0), ("V1,F3", 2, 0.0), ("V2,F3", 3, 0.0), ("V5,F1", 4, 0.0),
            ("V5,F3", 5, 0.0), ("F1,F1", 6, 1.0), ("F3,F3", 7, 1.0), ("V1,F1", 8, 1.0), ("V3,F3", 9, 1.0),
            ("E1,E1", 10, 1.0)]
# Two more, which the robust test of two groups carries.
EXTRA_TESTS = [("V2,F1", 11, 1.0), ("E2,E2", 12, 0.25)]


def expanded(t, x):
    """The moments of the model with the tested parameters x: the loadings
    V3,F1, V4,F1, V1,F3, V2,F3, V5,F1, V5,F3, the variances of F1, F3, the
    loadings V1,F1 and V3,F3 and the variance of E1 (and, when given, the
    loading V2,F1 and the variance of E2).
    Var(D7) = v1 v3 + phi^2, the mean of F7 is phi (the constraint), and
    E(Fa Fb D7) = s_a1 s_b3 + s_a3 s_b1 (Isserlis)."""
    a1, a2, a3, a4, a5, phi, g1, g3, b, psi = t
    l31, l41, l13, l23, l51, l53, v1, v3, l11, l33, e1 = x[:11]
    l21, e2 = x[11:13] if len(x) > 11 else (1.0, ERR[1])
    P = [[v1, phi], [phi, v3]]  # F1, F3
    # Loadings on F1, F3 (through F8 for V5) and on the centred D7, D8.
    L = [[l11, l13], [l21, l23], [l31, l33], [l41, 1.0], [l51 + g1, l53 + g3]]
    err = [e1, e2] + ERR[2:]
    q8 = [0.0, 0.0, 0.0, 0.0, 1.0]  # V5's loading on D7 (times b) and D8
    v7 = v1 * v3 + phi * phi
    cov = []
    for i in range(5):
        for j in range(i + 1):
            c = sum(L[i][a] * P[a][c2] * L[j][c2] for a in range(2) for c2 in range(2))
            c += q8[i] * q8[j] * (b * b * v7 + psi) + (err[i] if i == j else 0.0)
            cov.append(c)
    means = [a1, a2, a3, a4, a5 + b * (phi if FIXED_MEAN is None else FIXED_MEAN)]
    third = b * sum(L[1][p] * L[3][r] * (P[p][0] * P[r][1] + P[p][1] * P[r][0]) for p in range(2) for r in range(2))
    return cov + means + [third]


def candidate_column(t, i, h):
    """The derivatives of the expanded model's moments in the tested
    parameter i at the model (central differences)."""
    x0 = [0.0] * 6 + [1.0] * 5 + [1.0, 0.25]
    xp, xm = x0[:], x0[:]
    xp[i] += h
    xm[i] -= h
    return [(a - b) / (2 * h) for a, b in zip(expanded(t, xp), expanded(t, xm))]


def robust_carried(stats, cov, n):
    """The robust statistics of the significant candidates (p < .05) of
    stats (name: (g, r, LM, value in the model), in the order given): each
    alone n g^2 / cov(r, r), and those at 0 given those held at their
    non-zero values; cov(r, s) is the covariance of the gradients, r'
    Gamma s."""
    carried = [k for k in stats if stats[k][2] > 3.841459]
    at_one = [k for k in carried if stats[k][3] != 0.0]
    V = {(a, b): cov(stats[a][1], stats[b][1]) for a in carried for b in carried}
    for k in carried:
        print("robust %-6s alone %10.6f" % (k, n * stats[k][0] ** 2 / V[(k, k)]))
    Vz = [[V[(a, b)] for b in at_one] for a in at_one]
    for k in carried:
        if k in at_one:
            continue
        w = solve(Vz, [V[(z, k)] for z in at_one])
        gc = stats[k][0] - sum(w[j] * stats[z][0] for j, z in enumerate(at_one))
        vc = V[(k, k)] - sum(w[j] * V[(z, k)] for j, z in enumerate(at_one))
        print("robust %-6s given %s %10.6f" % (k, ",".join(at_one), n * gc * gc / vc))


def lm_tests(h=1e-6):
    """Univariate LM statistics 499 g^2 / d at the LS estimates: g = J_i'e,
    d = r_i'r_i with r_i = J_i - J_F (J_F'J_F)^-1 J_F'J_i over the 21
    moments (with AGLS the inner products in Gamma^-1, at its estimates). The robust ones of the significant parameters (p < .05):
    the multipliers g_C and their sandwich V = r_C' Gamma r_C; each alone
    499 g_i^2 / V_ii, and those at 0 conditioned on those held at 1,
    499 (g_i - V_iZ V_ZZ^-1 g_Z)^2 / (V_ii - V_iZ V_ZZ^-1 V_Zi)."""
    N, m, D, S, _, s = (sample_moments(200, None) if LAST300 else sample_moments(0, 200) if FIRST200
                        else sample_moments())
    x0 = [0.0] * 6 + [1.0] * 5
    q = len(s)
    G = case_gamma(N, m, D, S)
    t = ls_fit(s)
    # The weight of the fit: I, or Gamma^-1 at the AGLS estimates.
    W = [[1.0 if a == b else 0.0 for b in range(q)] for a in range(q)]
    if AGLS:
        W = inverse(G)
        t = agls_fit(s, t, W)[0]

    def dot(u, v):
        return sum(u[a] * W[a][b] * v[b] for a in range(q) for b in range(q) if W[a][b] != 0.0)

    assert max(abs(a - b) for a, b in zip(expanded(t, x0), model(t))) < 1e-12
    e = [a - b for a, b in zip(expanded(t, x0), s)]
    JF = jacobian(t)
    JJ = [[dot(JF[p], JF[r]) for r in range(10)] for p in range(10)]
    stats = {}
    for name, i, value in LM_TESTS:
        ji = candidate_column(t, i, h)
        c = solve(JJ, [dot(JF[p], ji) for p in range(10)])
        r = [ji[k] - sum(c[p] * JF[p][k] for p in range(10)) for k in range(q)]
        g = dot(ji, e)
        d = dot(r, r)
        if abs(d) < 1e-9:  # V5's own loadings duplicate F8's regressions
            print("LM %-6s not identified (d %.1e)" % (name, d))
            continue
        stats[name] = (g, r, (N - 1) * g * g / d, value)
        print("LM %-6s %10.6f  (g %.6f, d %.6f)" % (name, (N - 1) * g * g / d, g, d))
    if AGLS:
        return
    robust_carried(stats, lambda a, b: sum(a[k] * G[k][l] * b[l] for k in range(q) for l in range(q)), N - 1)


def lm_equal(h=1e-6):
    """The LM tests of the LS fit under the user's constraint g1 = g3
    ((F8,F1) = (F8,F3)), in the model written with one g for both (nine
    parameters): the univariate statistics (N - 1) g^2 / d of lm_tests()
    with J_F the nine parameters' columns; releasing the constraint is g3
    as a parameter of its own (its column d m / d g3); the robust ones
    (N - 1) g^2 / (r' Gamma r), of the significant candidates alone and
    those at 0 given those held at 1 (as in lm_tests())."""
    N, m, D, S, _, s = sample_moments()
    q = len(s)
    G = case_gamma(N, m, D, S)

    def full(u):
        return u[:7] + [u[6]] + u[7:]

    def jac9(u):
        J = []
        for p in range(9):
            up, um = u[:], u[:]
            up[p] += h
            um[p] -= h
            fp, fm = model(full(up)), model(full(um))
            J.append([(fp[k] - fm[k]) / (2 * h) for k in range(q)])
        return J

    u = [0.0] * 5 + [0.3, 0.45, 0.3, 0.25]
    for _ in range(100):
        e = [a - b for a, b in zip(model(full(u)), s)]
        J = jac9(u)
        JJ = [[sum(J[p][k] * J[r][k] for k in range(q)) for r in range(9)] for p in range(9)]
        step = solve(JJ, [sum(J[p][k] * e[k] for k in range(q)) for p in range(9)])
        u = [u[p] - step[p] for p in range(9)]
        if max(abs(v) for v in step) < 1e-12:
            break
    t = full(u)
    JF = jac9(u)
    JJ = [[sum(JF[p][k] * JF[r][k] for k in range(q)) for r in range(9)] for p in range(9)]
    e = [a - b for a, b in zip(model(t), s)]
    print("estimates " + " ".join("%.6f" % v for v in u))

    def test(ji):
        c = solve(JJ, [sum(JF[p][k] * ji[k] for k in range(q)) for p in range(9)])
        r = [ji[k] - sum(c[p] * JF[p][k] for p in range(9)) for k in range(q)]
        g = sum(a * b for a, b in zip(ji, e))
        d = sum(a * a for a in r)
        return g, r, d

    release = jacobian(t)[7]
    g, r, d = test(release)
    vr = sum(r[k] * G[k][l] * r[l] for k in range(q) for l in range(q))
    print("release g1 = g3: LM %.6f, robust %.6f" % ((N - 1) * g * g / d, (N - 1) * g * g / vr))
    released = (g, r)
    stats = {}
    for name, i, value in LM_TESTS:
        ji = candidate_column(t, i, h)
        g, r, d = test(ji)
        if abs(d) < 1e-9:
            print("LM %-6s not identified (d %.1e)" % (name, d))
            continue
        stats[name] = (g, r, (N - 1) * g * g / d, value)
        print("LM %-6s %10.6f" % (name, (N - 1) * g * g / d))
    robust_carried(stats, lambda a, b: sum(a[k] * G[k][l] * b[l] for k in range(q) for l in range(q)), N - 1)
    # The robust test of the constraints together, cumulated in the order
    # given (names of candidates, "release" for the user's constraint):
    # (N - 1) g' V^-1 g, V = r' Gamma r over the set.
    order = sys.argv[2:]
    pick = {n: (stats[n][0], stats[n][1]) for n in stats}
    pick["release"] = released
    for k in range(1, len(order) + 1):
        gs = [pick[n][0] for n in order[:k]]
        rs = [pick[n][1] for n in order[:k]]
        Vs = [[sum(a[i] * G[i][j] * b[j] for i in range(q) for j in range(q)) for b in rs] for a in rs]
        x = solve(Vs, gs)
        print("robust cumulative %-7s %10.6f" % (order[k - 1], (N - 1) * sum(a * b for a, b in zip(gs, x))))


def wald_tests():
    """The Wald statistics of b (F8,F7) and of b with g1 (F8,F1) in the LS
    sandwich C = (J'J)^-1 J' Gamma J (J'J)^-1: 499 b^2 / C_bb and 499
    x' C_xx^-1 x. With "wald last300" of the last 300 cases alone (the
    second of two groups whose parameters are all their own: the joint fit
    separates into the groups' own fits, and the run's sandwich block of
    group g is the group's own over n_g - 1)."""
    N, m, D, S, _, s = sample_moments(200, None) if LAST300 else sample_moments()
    t = ls_fit(s)
    C = sandwich(jacobian(t), case_gamma(N, m, D, S))[1]
    b, g1 = 8, 6
    print("Wald F8,F7 %.6f" % ((N - 1) * t[b] ** 2 / C[b][b]))
    x = solve([[C[b][b], C[b][g1]], [C[g1][b], C[g1][g1]]], [t[b], t[g1]])
    print("Wald F8,F7 and F8,F1 %.6f" % ((N - 1) * (t[b] * x[0] + t[g1] * x[1])))
    # The indirect effect of V999 on V5 through F7's mean phi: b phi.
    p = 5
    v = t[p] ** 2 * C[b][b] + t[b] ** 2 * C[p][p] + 2 * t[b] * t[p] * C[b][p]
    print("effect b phi %.6f, SE %.6f" % (t[b] * t[p], (v / (N - 1)) ** 0.5))


def second_order(t):
    """The covariances and means with Var(D7) = t[10] free."""
    a1, a2, a3, a4, a5, phi, g1, g3, b, psi, v7 = t
    v8 = g1 * g1 + g3 * g3 + 2 * g1 * g3 * phi + b * b * v7 + psi
    c81 = g1 + g3 * phi
    c83 = g3 + g1 * phi
    base = [0, 0, 1, 1, 2]
    C = [[1.0, phi, c81], [phi, 1.0, c83], [c81, c83, v8]]
    cov = [C[base[i]][base[j]] + (ERR[i] if i == j else 0.0) for i in range(5) for j in range(i + 1)]
    return cov + [a1, a2, a3, a4, a5 + b * phi]


def rank(rows, tol=1e-8):
    M = [r[:] for r in rows]
    r = 0
    for c in range(len(M[0])):
        p = max(range(r, len(M)), key=lambda i: abs(M[i][c]), default=None)
        if p is None or abs(M[p][c]) < tol:
            continue
        M[r], M[p] = M[p], M[r]
        for i in range(len(M)):
            if i != r:
                f = M[i][c] / M[r][c]
                M[i] = [M[i][k] - f * M[r][k] for k in range(len(M[i]))]
        r += 1
        if r == len(M):
            break
    return r


def second_order_rank(h=1e-6):
    t = [0.1, -0.1, 0.05, -0.05, 0.02, 0.3, 0.4, 0.35, 0.25, 0.3, 1.09]
    J = []
    for p in range(len(t)):
        tp, tm = t[:], t[:]
        tp[p] += h
        tm[p] -= h
        fp, fm = second_order(tp), second_order(tm)
        J.append([(fp[k] - fm[k]) / (2 * h) for k in range(len(fp))])
    print("second-order moments: rank %d of %d parameters" % (rank(J), len(t)))


def groups_fit(quiet=False):
    """The joint LS fit of two groups with b equal in both (printed unless
    quiet)."""
    out = (lambda *a: None) if quiet else print
    if GROUPS_ROBUST:
        # Each group's robust moments and their extended Gamma from its own
        # cases.
        data, robust_gammas = [], []
        for first, last in ((0, 200), (200, None)):
            data.append(robust_moments_of(first, last))
            robust_gammas.append(robust_moments_of.gamma)
    else:
        data = [sample_moments(0, 200), sample_moments(200, None)]
    gamma_of = (lambda g: robust_gammas[g]) if GROUPS_ROBUST else (lambda g: case_gamma(*data[g][:4]))
    groups_fit.gamma_of = gamma_of
    ntot = sum(d[0] for d in data)
    c = [(d[0] - 1.0) / (ntot - 2) for d in data]

    def split(u):
        return [u[:10], u[10:18] + [u[8]] + u[18:]]

    def jac(u, h=1e-6):
        """Central differences of each group's moments in the 19 parameters."""
        out = [[], []]
        for p in range(19):
            up = u[:]
            up[p] += h
            um = u[:]
            um[p] -= h
            fp = [model(t) for t in split(up)]
            fm = [model(t) for t in split(um)]
            for g in range(2):
                out[g].append([(fp[g][k] - fm[g][k]) / (2 * h) for k in range(21)])
        return out

    u = [0.0] * 5 + [0.3, 0.5, 0.4, 0.3, 0.25] + [0.0] * 5 + [0.3, 0.5, 0.4, 0.25]
    for _ in range(100):
        J = jac(u)
        e = [[model(t)[k] - data[g][5][k] for k in range(21)] for g, t in enumerate(split(u))]
        H = [[sum(c[g] * sum(J[g][p][k] * J[g][r][k] for k in range(21)) for g in range(2)) for r in range(19)]
             for p in range(19)]
        Je = [sum(c[g] * sum(J[g][p][k] * e[g][k] for k in range(21)) for g in range(2)) for p in range(19)]
        step = solve(H, Je)
        u = [u[p] - step[p] for p in range(19)]
        if max(abs(v) for v in step) < 1e-12:
            break
    J = jac(u)
    e = [[model(t)[k] - data[g][5][k] for k in range(21)] for g, t in enumerate(split(u))]
    Hi = inverse([[sum(c[g] * sum(J[g][p][k] * J[g][r][k] for k in range(21)) for g in range(2))
                   for r in range(19)] for p in range(19)])
    mid = [[0.0] * 19 for _ in range(19)]
    A = [[0.0] * 19 for _ in range(19)]
    b = [0.0] * 19
    T = 0.0
    for g in range(2):
        N, m, D, S, third, s = data[g]
        G = gamma_of(g)
        Gi = inverse(G)
        GJ = [[sum(G[a][k] * J[g][p][k] for k in range(21)) for a in range(21)] for p in range(19)]
        GiJ = [[sum(Gi[a][k] * J[g][p][k] for k in range(21)) for a in range(21)] for p in range(19)]
        Gie = [sum(Gi[a][k] * e[g][k] for k in range(21)) for a in range(21)]
        for p in range(19):
            b[p] += (N - 1) * sum(GiJ[p][a] * e[g][a] for a in range(21))
            for r in range(19):
                mid[p][r] += c[g] * sum(J[g][p][a] * GJ[r][a] for a in range(21))
                A[p][r] += (N - 1) * sum(J[g][p][a] * GiJ[r][a] for a in range(21))
        T += (N - 1) * sum(e[g][a] * Gie[a] for a in range(21))
    x = solve(A, b)
    T -= sum(b[p] * x[p] for p in range(19))
    cov = [[sum(Hi[p][a] * mid[a][k] * Hi[k][r] for a in range(19) for k in range(19)) for r in range(19)]
           for p in range(19)]
    se = [(cov[p][p] / (ntot - 2)) ** 0.5 for p in range(19)]
    names = ["a1", "a2", "a3", "a4", "a5", "phi", "g1", "g3", "b", "psi"]
    names = ["1:" + n for n in names] + ["2:" + n for n in names if n != "b"]
    for n, v, w in zip(names, u, se):
        out("%-6s %12.6f %12.6f" % (n, v, w))
    for g in range(2):
        out("group %d: third moment sample %.6f, model %.6f" % (g + 1, data[g][5][-1], model(split(u)[g])[-1]))
    out("statistic %.6f on %d df" % (T, 42 - 19))
    # The traces over the stacked groups: the off-diagonal blocks of U Gamma
    # enter tr((U G)^2).
    Gs = [gamma_of(g) for g in range(2)]
    UG = [[None, None], [None, None]]
    for g in range(2):
        HJ = [[sum(Hi[p][r] * J[g][r][k] for r in range(19)) for k in range(21)] for p in range(19)]
        for h in range(2):
            JG = [[sum(J[h][p][a] * Gs[h][a][k] for a in range(21)) for k in range(21)] for p in range(19)]
            blk = [[c[g] * -sum(HJ[p][i] * JG[p][k] for p in range(19)) for k in range(21)] for i in range(21)]
            if g == h:
                for i in range(21):
                    for k in range(21):
                        blk[i][k] += Gs[g][i][k]
            UG[g][h] = blk
    t1 = sum(UG[g][g][i][i] for g in range(2) for i in range(21))
    t2 = sum(UG[g][h][i][k] * UG[h][g][k][i] for g in range(2) for h in range(2) for i in range(21)
             for k in range(21))
    base = sum((data[g][0] - 1) * sum(v * v for v in e[g]) for g in range(2))
    out("LS base %.6f, tr(UG) %.6f, tr((UG)^2) %.6f" % (base, t1, t2))
    out("scaled %.6f on %d df" % (base * 23 / t1, 23))
    out("adjusted %.6f on %d df" % (base * t1 / t2, int(t1 * t1 / t2 + 0.5)))
    t0 = sum(independence_trace(Gs[g], data[g][3]) for g in range(2))
    out("robust independence: tr(U0G) %.6f, 30 / tr(U0G) %.6f, qs %.6f" % (t0, 30 / t0, T * 23 / t1))
    return data, c, u, split, jac, [[v / (ntot - 2) for v in row] for row in cov]


def groups_lm(h=1e-6):
    """Univariate LM statistics at the joint LS estimates, in the metric of
    the fit: (N - G) g^2 / d with g = sum_g c_g J_gi'e_g and d = r'W r,
    r = J_i - J_F (J_F'W J_F)^-1 J_F'W J_i over the stacked moments,
    W = blockdiag(c_g I), J_F the 19 parameters' columns; J_i the column of
    one group's tested parameter (0 in the other group's rows). Releasing
    the equality of b is group 2's b as a parameter of its own. With
    "groups-lm-robust" also the robust statistics (robust_carried) of the
    release and the candidates, and those of the given order cumulated
    ("release" names the release)."""
    if GROUPS_LM_AGLS:
        data, c, u, split, jac, W = groups_agls(quiet=True)
    else:
        data, c, u, split, jac, _ = groups_fit(quiet=True)
        W = [[[1.0 if a == b else 0.0 for b in range(21)] for a in range(21)] for _ in range(2)]
    ntot = sum(d[0] for d in data)
    t = split(u)
    JF = jac(u)
    e = [[model(t[g])[k] - data[g][5][k] for k in range(21)] for g in range(2)]

    def dot(x, y):
        return sum(c[g] * sum(x[g][a] * W[g][a][b] * y[g][b] for a in range(21) for b in range(21)
                              if W[g][a][b] != 0.0) for g in range(2))

    cols = [[JF[0][p], JF[1][p]] for p in range(19)]
    JJ = [[dot(cols[p], cols[r]) for r in range(19)] for p in range(19)]

    def residual(ji):
        cc = solve(JJ, [dot(cols[p], ji) for p in range(19)])
        return [[ji[g][k] - sum(cc[p] * cols[p][g][k] for p in range(19)) for k in range(21)] for g in range(2)]

    def lm(ji):
        r = residual(ji)
        gi = dot(ji, e)
        d = dot(r, r)
        return (ntot - 2) * gi * gi / d if abs(d) > 1e-9 else None

    named = {}
    values = {}

    for g in range(2):
        for name, i, value in LM_TESTS + (EXTRA_TESTS if GROUPS_LM_ROBUST else []):
            col = candidate_column(t[g], i, h)
            ji = [col, [0.0] * 21] if g == 0 else [[0.0] * 21, col]
            named["%d,%s" % (g + 1, name)] = ji
            values["%d,%s" % (g + 1, name)] = value
            v = lm(ji)
            print("LM %d,%-6s %s" % (g + 1, name, "not identified" if v is None else "%10.6f" % v))
    tp, tm = t[1][:], t[1][:]
    tp[8] += h
    tm[8] -= h
    col = [(a - b) / (2 * h) for a, b in zip(model(tp), model(tm))]
    print("LM release b %10.6f" % lm([[0.0] * 21, col]))
    order = sys.argv[2:]
    if GROUPS_LM_ROBUST:
        # The robust statistics: Var(g) = sum_g c_g r_g' Gamma_g s_g / (N - G)
        # of the stacked residual columns (each group's moments' covariance
        # Gamma_g / (n_g - 1), c_g^2 / (n_g - 1) = c_g / (N - G)).
        Gs = [case_gamma(*data[g][:4]) for g in range(2)]

        def cov(a, b):
            return sum(c[g] * sum(a[g][k] * Gs[g][k][m] * b[g][m] for k in range(21) for m in range(21))
                       for g in range(2))

        stats = {}
        for n, ji in list(named.items()) + [("release", [[0.0] * 21, col])]:
            r = residual(ji)
            d = dot(r, r)
            if abs(d) > 1e-9:
                gi = dot(ji, e)
                stats[n] = (gi, r, (ntot - 2) * gi * gi / d, values.get(n, 0.0))
        released = stats.pop("release")
        v = cov(released[1], released[1])
        print("robust release b %10.6f" % ((ntot - 2) * released[0] ** 2 / v))
        robust_carried(stats, cov, ntot - 2)
        stats["release"] = released
        for k in range(1, len(order) + 1):
            gs = [stats[n][0] for n in order[:k]]
            Vs = [[cov(stats[a][1], stats[b][1]) for b in order[:k]] for a in order[:k]]
            x = solve(Vs, gs)
            print("robust cumulative %-8s %10.6f" % (order[k - 1], (ntot - 2) * sum(a * b for a, b in zip(gs, x))))
        return
    # The multivariate statistic of the first k of the given order
    # (group,name ...): (N - G) g' D^-1 g, D the residual columns' products.
    for k in range(1, len(order) + 1):
        js = [named[n] for n in order[:k]]
        rs = [residual(j) for j in js]
        gv = [dot(j, e) for j in js]
        D = [[dot(a, b) for b in rs] for a in rs]
        x = solve(D, gv)
        print("cumulative %-8s %10.6f" % (order[k - 1], (ntot - 2) * sum(a * b for a, b in zip(gv, x))))


def groups_wald():
    """Wald statistics in the joint LS fit's sandwich: dropping group 2's
    g1, the shared b (either group's side), b with group 2's g1, and the
    equality of like parameters of the two groups, one at a time and
    cumulated in the order given."""
    data, c, u, split, jac, V = groups_fit(quiet=True)
    print("drop 2:g1 %.6f" % (u[16] ** 2 / V[16][16]))
    # The shared b (one parameter, 1:b and 2:b alike under the constraint):
    # dropping either side drops it, b^2 / C_bb.
    print("drop b %.6f" % (u[8] ** 2 / V[8][8]))
    x = [u[8], u[16]]
    w = solve([[V[8][8], V[8][16]], [V[16][8], V[16][16]]], x)
    print("drop b, 2:g1 %.6f" % (x[0] * w[0] + x[1] * w[1]))
    # The like parameters' places in the 19: (group 1, group 2).
    like = {"phi": (5, 15), "psi": (9, 18), "a1": (0, 10), "a2": (1, 11), "a3": (2, 12), "a4": (3, 13),
            "a5": (4, 14), "g1": (6, 16), "g3": (7, 17)}

    def statistic(names):
        d = [u[like[n][0]] - u[like[n][1]] for n in names]
        A = [[V[like[m][0]][like[n][0]] + V[like[m][1]][like[n][1]] - V[like[m][0]][like[n][1]] -
              V[like[m][1]][like[n][0]] for n in names] for m in names]
        x = solve(A, d)
        return sum(a * b for a, b in zip(d, x))

    for n in sorted(like):
        print("equal %-4s %.6f" % (n, statistic([n])))
    order = sys.argv[2].split(",") if len(sys.argv) > 2 else []
    for k in range(1, len(order) + 1):
        print("cumulative %-4s %.6f" % (order[k - 1], statistic(order[:k])))


def groups_agls(quiet=False):
    """The distribution-free fit of the two groups from the joint LS
    estimates (printed unless quiet)."""
    out = (lambda *a: None) if quiet else print
    data, c, u, split, jac, _ = groups_fit(quiet=True)
    Gs = [groups_fit.gamma_of(g) for g in range(2)]
    Gis = [inverse(G) for G in Gs]
    n = [data[g][0] - 1.0 for g in range(2)]

    def normal_equations(u):
        J = jac(u)
        e = [[model(t)[k] - data[g][5][k] for k in range(21)] for g, t in enumerate(split(u))]
        A = [[0.0] * 19 for _ in range(19)]
        b = [0.0] * 19
        T = 0.0
        for g in range(2):
            GiJ = [[sum(Gis[g][a][k] * J[g][p][k] for k in range(21)) for a in range(21)] for p in range(19)]
            for p in range(19):
                b[p] += n[g] * sum(GiJ[p][a] * e[g][a] for a in range(21))
                for r in range(19):
                    A[p][r] += n[g] * sum(J[g][p][a] * GiJ[r][a] for a in range(21))
            T += n[g] * sum(e[g][a] * Gis[g][a][k] * e[g][k] for a in range(21) for k in range(21))
        return A, b, T, e

    for _ in range(100):
        A, b, T, e = normal_equations(u)
        step = solve(A, b)
        u = [u[p] - step[p] for p in range(19)]
        if max(abs(v) for v in step) < 1e-12:
            break
    A, b, T, e = normal_equations(u)
    cov = inverse(A)
    names = ["a1", "a2", "a3", "a4", "a5", "phi", "g1", "g3", "b", "psi"]
    names = ["1:" + v for v in names] + ["2:" + v for v in names if v != "b"]
    for k, v in enumerate(u):
        out("%-6s %12.6f %12.6f" % (names[k], v, cov[k][k] ** 0.5))
    # The corrected errors of each group's report: its parameters' errors
    # times sqrt(n_g / (n_g - 22)), n_g the group's cases and 22 its moments
    # (the 21 of V1-V5 and the constant, and the third-order one); the
    # shared b in both.
    for g in range(2):
        factor = (data[g][0] / (data[g][0] - 22.0)) ** 0.5
        own = [k for k, v in enumerate(names) if v.startswith("%d:" % (g + 1))]
        if g == 1:
            own.append(names.index("1:b"))
        out("corrected group %d: " % (g + 1) +
            " ".join("%s %.6f" % (names[k][2:], cov[k][k] ** 0.5 * factor) for k in own))
    out("chi-square %.6f on %d df" % (T, 42 - 19))
    # Each group's independence model of its covariances in the leading
    # block of its Gamma^-1, and the covariance part of the fit, summed.
    chi0 = qc = 0.0
    diag = [i * (i + 1) // 2 + i for i in range(5)]
    for g in range(2):
        s = data[g][5]
        V = [[Gis[g][a][k] for k in range(15)] for a in range(15)]
        Ad = [[V[diag[i]][diag[j]] for j in range(5)] for i in range(5)]
        gv = [sum(V[diag[i]][k] * s[k] for k in range(15)) for i in range(5)]
        dv = solve(Ad, gv)
        ei = s[:15]
        for i in range(5):
            ei[diag[i]] -= dv[i]
        chi0 += n[g] * sum(ei[a] * V[a][k] * ei[k] for a in range(15) for k in range(15))
        qc += n[g] * sum(e[g][a] * V[a][k] * e[g][k] for a in range(15) for k in range(15))
        out("group %d: third moment sample %.6f, model %.6f" % (g + 1, s[-1], model(split(u)[g])[-1]))
    out("independence %.6f on %d df, covariance part %.6f" % (chi0, 20, qc))
    out("NFI %.6f, NNFI %.6f" % (1 - qc / chi0, (chi0 - 20 * qc / 23) / (chi0 - 20)))
    return data, c, u, split, jac, Gis


def robust_moments_of(first=0, last=None):
    """The moments under CROBUST=2.0,1.25 (CONVERGENCE=0.000001) of cases
    first to last, as sample_moments gives them (no deviations), their
    Gamma in robust_moments_of.gamma: the robust
    moments of the cases, each round's weights w(d) = 1 for d <= d0 =
    sqrt(5) + 2/sqrt(2), else (d0/d) exp(-c^2/2), c = (d - d0)/1.25 (0
    beyond c = 6), d the distance of x less the round's starting means in
    the round's covariance matrix, mu = sum w x / sum w, Sigma = sum w^2
    z z' / max(1, sum w^2 - 1), from the sample means and S until the
    largest relative change is at most the criterion (at most 30 rounds);
    the moment vector the robust covariances and means with the cases'
    third-order moment. Gamma: the robust moments' J^-1 B J^-T of their
    equations psi_mu = w z, psi_sigma = w^2 (vech(z z') - sigma) + sigma /
    N (J, the mean derivative of psi, by central differences, the weights
    moving with the distance; B the mean of psi psi'), their covariance
    with the third-order moment -J^-1 times the mean of psi t', t the
    cases' centred third-order terms of Gamma above, and that moment's own
    variance Gamma's.

    Under HU=0.1 (HUBER) the Huber-type moments instead: r^2 the
    chi-square(5) quantile of upper tail 0.1, kappa = P(chi2_7 <= r^2) +
    0.1 r^2 / 5, each round's weights w = min(1, r/d) (d as above), mu =
    sum w x / sum w, Sigma = sum (w^2 / kappa) (x - mu)(x - mu)' / N with
    the round's new mu, from the sample means and S to the same criterion;
    their equations psi_mu = w z, psi_sigma = (w^2 / kappa) vech(z z') -
    sigma, the rest as above."""
    X = read_cases(first, last)
    N = len(X)
    N0, m0, D0, S0, third, s0 = sample_moments(first, last)
    pairs = [(i, j) for i in range(5) for j in range(i + 1)]
    d0 = 5 ** 0.5 + 2.0 / 2 ** 0.5
    criterion = 9.999999974752427e-07  # 0.000001 as a single-precision value

    def weight(d):
        if d <= d0:
            return 1.0
        c = (d - d0) / 1.25
        return 0.0 if c > 6.0 else (d0 / d) * math.exp(-c * c / 2.0)

    def distance(Si, z):
        return abs(sum(z[i] * Si[i][j] * z[j] for i in range(5) for j in range(5))) ** 0.5

    def chi2_cdf(x, k):
        # The regularized lower incomplete gamma P(k/2, x/2) by its series.
        a, y = k / 2.0, x / 2.0
        term = total = 1.0 / a
        m = 1
        while term > 1e-17 * total:
            term *= y / (a + m)
            total += term
            m += 1
        return total * math.exp(-y + a * math.log(y) - math.lgamma(a))

    lo, hi = 0.0, 100.0
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if chi2_cdf(mid, 5) < 0.9 else (lo, mid)
    r2 = 0.5 * (lo + hi)
    r = r2 ** 0.5
    kappa = chi2_cdf(r2, 7) + 0.1 * r2 / 5

    def huber_round(mu, Sig):
        Si = inverse(Sig)
        w = [min(1.0, r / max(distance(Si, [x[i] - mu[i] for i in range(5)]), 1e-300)) for x in X]
        new_mu = [sum(wc * x[i] for wc, x in zip(w, X)) / sum(w) for i in range(5)]
        new_S = [[sum(wc * wc / kappa * (x[i] - new_mu[i]) * (x[j] - new_mu[j]) for wc, x in zip(w, X)) / N
                  for j in range(5)] for i in range(5)]
        return new_mu, new_S

    mu, Sig = m0[:], [r[:] for r in S0]
    for _ in range(30 if HUBER else 0):
        new_mu, new_S = huber_round(mu, Sig)
        change = max([abs(a - b) / max(1.0, abs(b)) for a, b in zip(new_mu, mu)] +
                     [abs(new_S[i][j] - Sig[i][j]) / max(1.0, abs(Sig[i][j])) for i, j in pairs])
        mu, Sig = new_mu, new_S
        if change <= criterion:
            break
    for _ in range(0 if HUBER else 30):
        Si = inverse(Sig)
        acc, cov, sw, sw2 = [0.0] * 5, [[0.0] * 5 for _ in range(5)], 0.0, 0.0
        for x in X:
            z = [x[i] - mu[i] for i in range(5)]
            w = weight(distance(Si, z))
            sw += w
            sw2 += w * w
            for i in range(5):
                acc[i] += w * x[i]
                for j in range(5):
                    cov[i][j] += w * w * z[i] * z[j]
        new_mu = [a / sw for a in acc]
        new_S = [[c / max(1.0, sw2 - 1.0) for c in r] for r in cov]
        change = max([abs(a - b) / max(1.0, abs(b)) for a, b in zip(new_mu, mu)] +
                     [abs(new_S[i][j] - Sig[i][j]) / max(1.0, abs(Sig[i][j])) for i, j in pairs])
        mu, Sig = new_mu, new_S
        if change <= criterion:
            break

    def psi(theta):
        """Each case's psi at theta = (mu, vech Sigma)."""
        m, S = theta[:5], [[0.0] * 5 for _ in range(5)]
        for a, (i, j) in enumerate(pairs):
            S[i][j] = S[j][i] = theta[5 + a]
        Si = inverse(S)
        out = []
        for x in X:
            z = [x[i] - m[i] for i in range(5)]
            if HUBER:
                w = min(1.0, r / distance(Si, z))
                out.append([w * zi for zi in z] + [w * w / kappa * z[i] * z[j] - S[i][j] for i, j in pairs])
                continue
            w = weight(distance(Si, z))
            out.append([w * zi for zi in z] + [w * w * (z[i] * z[j] - S[i][j]) + S[i][j] / N for i, j in pairs])
        return out

    theta = mu + [Sig[i][j] for i, j in pairs]
    q = len(theta)
    P = psi(theta)
    B = [[sum(v[a] * v[b] for v in P) / N for b in range(q)] for a in range(q)]
    J = [[0.0] * q for _ in range(q)]
    for c in range(q):
        h = 1e-5 * max(1.0, abs(theta[c]))
        up, down = theta[:], theta[:]
        up[c] += h
        down[c] -= h
        fu, fd = psi(up), psi(down)
        for a in range(q):
            J[a][c] = sum(u[a] - v[a] for u, v in zip(fu, fd)) / N / (2.0 * h)
    Ji = inverse(J)
    Gw = [[sum(Ji[a][k] * B[k][l] * Ji[b][l] for k in range(q) for l in range(q)) for b in range(q)]
          for a in range(q)]
    G0 = case_gamma(N0, m0, D0, S0)
    t3 = [d[1] * d[3] * d[4] - (d[1] * S0[3][4] + d[3] * S0[1][4] + d[4] * S0[1][3]) for d in D0]
    tbar = sum(t3) / N
    C = [sum(v[a] * (t - tbar) for v, t in zip(P, t3)) / N for a in range(q)]
    # The robust moments' influence is -J^-1 psi (J the derivative of the
    # mean of psi).
    cross = [-sum(Ji[a][k] * C[k] for k in range(q)) for a in range(q)]
    # The model's order: covariances, means, the third-order moment.
    order = list(range(5, 20)) + list(range(5))
    G = [[0.0] * 21 for _ in range(21)]
    for a in range(20):
        for b in range(20):
            G[a][b] = Gw[order[a]][order[b]]
        G[a][20] = G[20][a] = cross[order[a]]
    G[20][20] = G0[20][20]
    s = [Sig[i][j] for i, j in pairs] + mu + [third]
    robust_moments_of.gamma = G
    return N, mu, None, Sig, third, s


def robust_fit():
    """The LS fit under CROBUST=2.0,1.25 or HU=0.1 (robust_moments_of),
    its sandwich standard errors and Browne's statistic on that Gamma, as
    for the sample moments; then the AGLS fit in the inverse of that
    Gamma."""
    N, mu, _, _, third, s = robust_moments_of()
    G = robust_moments_of.gamma
    t = ls_fit(s)
    f = model(t)
    Jm = jacobian(t)
    e = [f[k] - s[k] for k in range(21)]
    JJi, cov = sandwich(Jm, G)
    se = [(cov[p][p] / (N - 1)) ** 0.5 for p in range(10)]
    Gi = inverse(G)
    Ge = [sum(Gi[a][b] * e[b] for b in range(21)) for a in range(21)]
    GJ = [[sum(Gi[a][b] * Jm[p][b] for b in range(21)) for a in range(21)] for p in range(10)]
    JGJ = [[sum(Jm[p][a] * GJ[r][a] for a in range(21)) for r in range(10)] for p in range(10)]
    JGe = [sum(Jm[p][a] * Ge[a] for a in range(21)) for p in range(10)]
    x = solve(JGJ, JGe)
    T = (N - 1) * (sum(e[a] * Ge[a] for a in range(21)) - sum(JGe[p] * x[p] for p in range(10)))
    print("robust means " + " ".join("%.6f" % v for v in mu))
    for n, v, w in zip(["a1", "a2", "a3", "a4", "a5", "phi", "g1", "g3", "b", "psi"], t, se):
        print("%-4s %12.6f %12.6f" % (n, v, w))
    print("statistic %.6f on 11 df" % T)
    # METHOD=AGLS: the AGLS pass in that Gamma's inverse.
    distribution_free(s, t, Gi, N)


if __name__ == "__main__":
    if CROBUST:
        robust_fit()
    elif SECOND_ORDER:
        second_order_rank()
    elif LM:
        lm_tests()
    elif LM_EQUAL:
        lm_equal()
    elif WALD:
        wald_tests()
    elif GROUPS:
        groups_fit()
    elif GROUPS_AGLS:
        groups_agls()
    elif GROUPS_WALD:
        groups_wald()
    elif GROUPS_LM:
        groups_lm()
    else:
        main()
