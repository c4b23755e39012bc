#!/usr/bin/env python3
"""Offline reference of the robust statistics of GLS and LS fits of CV and
RA analyses with product variables (ANALYSIS=CV,2 and RA,2, CV1 and RM1
V1 TO V3): hs9's first three tests (argument hs9; N = 301; hs9_odd or
hs9_even for the halves, whose sums give a two-group run's) or D10's cases
(../model/d10_cases.h) with the products V4 = V1 V2, V5 = V1 V3 and
V6 = V2 V3 appended to each case, so that the moments are those of six
variables. (D10's ten cases leave Gamma a rank of nine at most: its traces
are the small differences of large terms, and the engine's and this
script's agree only to a few per cent there.)

Plain python (no numpy). With the divisor-N covariances s and the means m
of the six, the matrix analysed is C, c_ij = s_ij / (m_i m_j) (CV), or R,
r_ij = s_ij + m_i m_j (RA). The model (the structure the engine generates,
../model/cvrm_data_zavcalc_test.cpp): in the order F1, F4, F5, F2, F6, F3
each position's variance equals its covariances with every later
position, and each product's variance its base variable's, so
Sigma_ij = t_min(pos i, pos j) with t = (a, a, a, b, b, c): three
parameters, linear, 18 degrees of freedom.
  GLS  F = 1/2 tr(((C - Sigma) C^-1)^2), theta = (D'W D)^-1 D'W c with W
       the weight of C; T = (N - 1) F;
  LS   W the weight of I, theta likewise; T the printed LS chi-square, the
       ML function at the LS estimates less its one-step improvement,
       (N - 1) (F_ML - e'W_ML D (D'W_ML D)^-1 D'W_ML e);
  Gamma = J G J', G the divisor-N covariance of the cases' deviation
       products and deviations (21 + 6), J the delta method's Jacobian at
       the sample moments (CVWGT's for CV, RMWGT's for RA);
  U = W - W D (D'W D)^-1 D'W (W 1/2 D'(A x A) D: A = C^-1 by GLS; by LS
       the metric of its printed chi-square, A = Sigma^-1 at the LS
       estimates, beside the sandwich's A = I);
tr(U Gamma), tr((U Gamma)^2), the independence model's tr(U0 Gamma) (U0
the diagonal model's residual weight in the weight of diag(c_ii)^-1, the
CV and RA analyses' GLS metric and, diag(C) being both fits' solution, the
metric of LS's independence chi-square, ML's) and the sandwich's standard
errors of a, b, c (divisor N - 1). Each product's mean is its factors'
raw moment (m_4 = s_12 + m_1 m_2), so Gamma is singular however many the
cases: no residual-based statistic. Where Sigma at the LS estimates is
not positive definite the ML function, and so the printed LS chi-square,
is not defined, nor its metric: "no T, no traces" (the sandwich alone).
Run as: products_robust_reference.py hs9 (hs9_odd, hs9_even)
products_robust_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat as mm, tp  # noqa: E402

D10 = [[2, 3, 1], [4, 5, 3], [3, 4, 2], [5, 6, 4], [6, 7, 6], [4, 5, 3], [7, 8, 5], [5, 5, 4], [3, 4, 2], [6, 6, 5]]
if len(sys.argv) > 1 and sys.argv[1] in ("hs9", "hs9_odd", "hs9_even"):
    BASE = [list(map(float, l.split()[:3]))
            for l in open(os.path.join(here, "../../data/reference/%s.dat" % sys.argv[1])) if l.strip()]
else:
    BASE = D10
X = [r + [r[0] * r[1], r[0] * r[2], r[1] * r[2]] for r in BASE]
N, p = len(X), 6
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)
m = [sum(r[i] for r in X) / N for i in range(p)]
dev = [[r[i] - m[i] for i in range(p)] for r in X]
s = [[sum(d[i] * d[j] for d in dev) / N for j in range(p)] for i in range(p)]
z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
K = q + p
zbar = [sum(r[k] for r in z) / N for k in range(K)]
G = [[sum((r[k] - zbar[k]) * (r[l] - zbar[l]) for r in z) / N for l in range(K)] for k in range(K)]
# The positions of F1..F6 along the order F1, F4, F5, F2, F6, F3 and the
# parameter of each position.
pos = [0, 3, 5, 1, 2, 4]
par = [0, 0, 0, 1, 1, 2]
Dm = [[1.0 if par[min(pos[i], pos[j])] == u else 0.0 for u in range(3)] for i, j in pairs]


def sigma(t):
    return [sum(Dm[k][u] * t[u] for u in range(3)) for k in range(q)]


def full(v):
    F = [[0.0] * p for _ in range(p)]
    for k, (i, j) in enumerate(pairs):
        F[i][j] = F[j][i] = v[k]
    return F


def weight(A):
    """1/2 D'(A x A) D over the packed pairs."""
    W = [[0.0] * q for _ in range(q)]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            v = A[i][k] * A[j][l] + A[i][l] * A[j][k]
            W[a][b] = v * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return W


def quad(x, A, y):
    return sum(x[a] * A[a][b] * y[b] for a in range(len(x)) for b in range(len(y)))


def analysed(kind):
    if kind == "CV":
        return [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    return [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]


def gamma(kind, c):
    J = [[0.0] * K for _ in range(q)]
    for k, (i, j) in enumerate(pairs):
        if kind == "CV":
            J[k][k] = 1 / (m[i] * m[j])
            J[k][q + i] -= c[k] / m[i]
            J[k][q + j] -= c[k] / m[j]
        else:
            J[k][k] = 1.0
            J[k][q + i] += m[j]
            J[k][q + j] += m[i]
    JG = mm(J, G)
    return [[sum(JG[r][t] * J[u][t] for t in range(K)) for u in range(q)] for r in range(q)]


def wls(W, c):
    WD = mm(W, Dm)
    Hi = inv(mm(tp(Dm), WD))
    b = [sum(WD[r][u] * c[r] for r in range(q)) for u in range(3)]
    return [sum(Hi[u][v] * b[v] for v in range(3)) for u in range(3)]


def ls_chisquare(C, t, e):
    """None when Sigma at the LS estimates is not positive definite (the
    ML function is not defined there)."""
    Sig = full(sigma(t))
    try:
        Si = inv(Sig)
    except (ValueError, ZeroDivisionError):
        return None
    F = math.log(det(Sig)) + sum(C[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det(C)) - p
    WD = mm(weight(Si), Dm)
    g = [sum(WD[r][u] * e[r] for r in range(q)) for u in range(3)]
    return (N - 1) * (F - quad(g, inv(mm(tp(Dm), WD)), g))


I6 = [[float(i == j) for j in range(p)] for i in range(p)]
for kind in ("CV", "RA"):
    C = analysed(kind)
    c = [C[i][j] for i, j in pairs]
    Gam = gamma(kind, c)
    for method in ("GLS", "LS"):
        W = weight(inv(C) if method == "GLS" else I6)
        t = wls(W, c)
        e = [c[k] - sigma(t)[k] for k in range(q)]
        if method == "GLS":
            T = (N - 1) * quad(e, W, e)
        else:
            T = ls_chisquare(C, t, e)
        WD = mm(W, Dm)
        Ii = inv(mm(tp(Dm), WD))
        WDI = mm(WD, Ii)
        U = [[W[a][b] - sum(WDI[a][x] * WD[b][x] for x in range(3)) for b in range(q)] for a in range(q)]
        if method == "LS":
            # The traces in the metric of the printed chi-square, the
            # normal-theory weight of Sigma at the LS estimates; none when
            # Sigma is not positive definite there.
            Sig = full(sigma(t))
            try:
                positive = det(Sig) > 0.0  # a Cholesky factor: none unless positive definite
            except (ValueError, ZeroDivisionError):
                positive = False
            if not positive:
                label = "%s,2 %s" % (kind, method)
                print("%s estimates a b c %.9f %.9f %.9f, Sigma not positive definite: no T, no traces" %
                      (label, t[0], t[1], t[2]))
                cov = mm(mm(Ii, mm(tp(WD), mm(Gam, WD))), Ii)
                print("%s robust se a b c %s" % (label, " ".join("%.9f" % math.sqrt(cov[u][u] / (N - 1))
                                                                 for u in range(3))))
                continue
            Wv = weight(inv(Sig))
            WDv = mm(Wv, Dm)
            WDIv = mm(WDv, inv(mm(tp(Dm), WDv)))
            U = [[Wv[a][b] - sum(WDIv[a][x] * WDv[b][x] for x in range(3)) for b in range(q)] for a in range(q)]
        UG = mm(U, Gam)
        t1 = sum(UG[i][i] for i in range(q))
        t2 = sum(UG[i][j] * UG[j][i] for i in range(q) for j in range(q))
        cov = mm(mm(Ii, mm(tp(WD), mm(Gam, WD))), Ii)
        W0 = weight([[1.0 / C[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)])
        K0 = [[1.0 if pairs[r] == (v, v) else 0.0 for v in range(p)] for r in range(q)]
        W0K = mm(W0, K0)
        I0 = inv(mm(tp(K0), W0K))
        U0 = [[W0[a][b] - sum(W0K[a][x] * I0[x][y] * W0K[b][y] for x in range(p) for y in range(p))
               for b in range(q)] for a in range(q)]
        t0 = sum(U0[a][b] * Gam[b][a] for a in range(q) for b in range(q))
        label = "%s,2 %s" % (kind, method)
        if T is None:
            print("%s estimates a b c %.9f %.9f %.9f, Sigma not positive definite: no T" % (label, t[0], t[1], t[2]))
            print("%s trace %.10g trace2 %.10g adjusted_df %.6f" % (label, t1, t2, t1 * t1 / t2))
        else:
            print("%s estimates a b c %.9f %.9f %.9f T %.9f on 18 df" % (label, t[0], t[1], t[2], T))
            print("%s trace %.10g trace2 %.10g scaled %.9g adjusted %.9g adjusted_df %.6f" %
                  (label, t1, t2, T * 18 / t1, T * t1 / t2, t1 * t1 / t2))
        print("%s independence trace %.10g" % (label, t0))
        print("%s robust se a b c %s" % (label, " ".join("%.9g" % math.sqrt(cov[u][u] / (N - 1)) for u in range(3))))
        if method == "GLS":
            # The normal-theory standard errors: GLS's function is quadratic
            # in the linear structure's a, b, c, so its Hessian, the
            # observed information, is the expected one, (N - 1) D'W D.
            print("%s se a b c %s" % (label, " ".join("%.9g" % math.sqrt(Ii[u][u] / (N - 1)) for u in range(3))))
