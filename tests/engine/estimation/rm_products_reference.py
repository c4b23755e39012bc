#!/usr/bin/env python3
"""Offline reference of an RM analysis with product variables
(ANALYSIS=RM,2; RM1 V1 TO V3) fitted by GLS, ML and LS: D10's cases
(../model/d10_cases.h; the default) or hs9's first three tests (argument
hs9, N = 301), the products V4 = V1 V2, V5 = V1 V3 and V6 = V2 V3
appended to each case.

Plain python (no numpy). The moments: divisor-N covariances s and means m
of the six; the raw moments R = s + m m' (the matrix the engine lists,
with the means in V999's row), fitted in the moment form: the function of
the covariance R and the means m.
Fitting order: the ranking of the raw moments' rows (rank of the row mean
plus rank of the row standard deviation, divisor 5, diagonal included;
ties with the larger mean first), then each base variable in the user's
order V1, V2, V3, followed by those of its products not yet placed, in
ranking order (D10: V1 V5 V4 V2 V6 V3).
The model: in that order each position's factor variance equals its
covariances with every later position, so Phi_ij = v_min(pos i, pos j);
the intercept of a base variable equals its factor's variance, g_i = v_pos i;
a product's equation is Vk = Fk, no intercept: g = 0. Six parameters v,
the model linear in them; 21 + 6 moments, 21 degrees of freedom.
  GLS  F = 1/2 tr(((R - Phi) R^-1)^2) + (m - g)'R^-1 (m - g): the weighted
       least-squares solution with W = blockdiag(1/2 D'(R^-1 x R^-1) D,
       R^-1); T = (N - 1) F; SEs sqrt(diag((X'W X)^-1) / (N - 1));
  ML   F = ln|Phi| + tr(R Phi^-1) + (m - g)'Phi^-1 (m - g) - ln|R| - 6,
       its stationary point by the reweighted least-squares steps
       v = (X'W X)^-1 X'W y*, W at Phi, y* the covariances R + (m - g)(m - g)'
       and the means (the gradient of F is -2 X'W (y* - X v)), halved when F
       does not fall, from v = 1, ..., 6 (Phi is positive definite only for
       v increasing along the order); T = (N - 1) F; SEs as for GLS with W
       at Phi. The engine's ML stops at its first iteration: its start (the
       base variables' means, the products' variances not set) is not
       positive definite.
Printed: per method the six v in the order's positions (each position's
variable named), T, and the SEs.
  LS   F = 1/2 tr((R - Phi)^2) + (m - g)'(m - g), the weighted
       least-squares solution with W = blockdiag(1/2 D'D, I); its printed
       chi-square, robust traces and sandwich as the comment at the LS
       block below says.
Run as: rm_products_reference.py [hs9 | hs9_odd | hs9_even] [units] [gls | ls]
(units: V1 x .05, V2 x .1, V3 x .6; gls: GLS and its robust statistics
only; ls: those and LS's; a two-group run's T and traces are the sums of
the halves')
rm_products_zavcalc_test.cpp and ../robust/rm_products_robust_zavcalc_test.cpp
hold its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat as mm, tp  # noqa: E402

sys.path.insert(0, here)
from cvrm_groups_reference import fitting_order  # noqa: E402

D10 = [[2, 3, 1], [4, 5, 3], [3, 4, 2], [5, 6, 4], [6, 7, 6], [4, 5, 3], [7, 8, 5], [5, 5, 4], [3, 4, 2], [6, 6, 5]]
# The LS runs' units: V1 x .05, V2 x .1, V3 x .6, each value written with
# ten significant digits (as the tests write them), so that the LS
# estimates rise along the order and the model matrix there is positive
# definite.
UNITS = (0.05, 0.1, 0.6)
if len(sys.argv) > 1 and sys.argv[1] in ("hs9", "hs9_odd", "hs9_even"):
    BASE = [list(map(float, l.split()[:3]))
            for l in open(os.path.join(here, "../../data/reference/%s.dat" % sys.argv[1])) if l.strip()]
    if "units" in sys.argv[2:]:
        BASE = [[float("%.10g" % (x * u)) for x, u in zip(r, UNITS)] for r in BASE]
else:
    BASE = D10
X0 = [r + [r[0] * r[1], r[0] * r[2], r[1] * r[2]] for r in BASE]
N, p = len(X0), 6
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)
m = [sum(r[i] for r in X0) / N for i in range(p)]
s = [[sum((r[i] - m[i]) * (r[j] - m[j]) for r in X0) / N for j in range(p)] for i in range(p)]
R = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]

# The ranking (cvrm_groups_reference's) and the fitting order.
ranking = fitting_order(R, m)
products = {0: (3, 4), 1: (3, 5), 2: (4, 5)}  # V1: V4, V5; V2: V4, V6; V3: V5, V6
order = []
for v in range(3):
    members = {v, *products[v]}
    order += [u for u in ranking if u in members and u not in order]
pos = [order.index(i) for i in range(p)]

# The model, linear in the six v: rows for the pairs, then the means.
X = [[1.0 if pos[min(i, j, key=lambda u: pos[u])] == u else 0.0 for u in range(p)] for i, j in pairs]
X += [[1.0 if i < 3 and pos[i] == u else 0.0 for u in range(p)] for i in range(p)]


def full(vec):
    F = [[0.0] * p for _ in range(p)]
    for k, (i, j) in enumerate(pairs):
        F[i][j] = F[j][i] = vec[k]
    return F


def weight(A):
    """blockdiag(1/2 D'(A^-1 x A^-1) D, A^-1) over the pairs and means."""
    B = inv(A)
    W = [[0.0] * (q + p) for _ in range(q + p)]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            v = B[i][k] * B[j][l] + B[i][l] * B[j][k]
            W[a][b] = v * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    for i in range(p):
        for j in range(p):
            W[q + i][q + j] = B[i][j]
    return W


def model(v):
    return [sum(X[r][u] * v[u] for u in range(p)) for r in range(q + p)]


def wls(W, y):
    WX = mm(W, X)
    H = inv(mm(tp(X), WX))
    b = [sum(WX[r][u] * y[r] for r in range(q + p)) for u in range(p)]
    return [sum(H[u][w] * b[w] for w in range(p)) for u in range(p)], H


def ml_function(v):
    mu = model(v)
    Phi = full(mu[:q])
    try:
        Pi = inv(Phi)
        d = [m[i] - mu[q + i] for i in range(p)]
        return (math.log(det(Phi)) + sum(R[i][j] * Pi[j][i] for i in range(p) for j in range(p)) +
                sum(d[i] * Pi[i][j] * d[j] for i in range(p) for j in range(p)) - math.log(det(R)) - p)
    except (ValueError, ZeroDivisionError):
        return math.inf


y = [R[i][j] for i, j in pairs] + m
out = {}
W = weight(R)
v, H = wls(W, y)
e = [a - b for a, b in zip(y, model(v))]
T = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(q + p) for b in range(q + p))
out["GLS"] = (v, T, [math.sqrt(H[u][u] / (N - 1)) for u in range(p)])

# The robust statistics of the GLS fit. Gamma = J G J', G the divisor-N
# covariance of the cases' deviation products and deviations, J the delta
# method's Jacobian of (r, m) by (s, m): 1 at s_ij, m_j at m_i, m_i at m_j;
# 1 for a mean. Each product's mean is its factors' raw moment (m_4 =
# r_12), so Gamma is singular: no residual-based statistic.
K = q + p
dev = [[r[i] - m[i] for i in range(p)] for r in X0]
z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
zbar = [sum(r[k] for r in z) / N for k in range(K)]
G = [[sum((r[k] - zbar[k]) * (r[l] - zbar[l]) for r in z) / N for l in range(K)] for k in range(K)]
J = [[0.0] * K for _ in range(K)]
for k, (i, j) in enumerate(pairs):
    J[k][k] = 1.0
    J[k][q + i] += m[j]
    J[k][q + j] += m[i]
for i in range(p):
    J[q + i][q + i] = 1.0
JG = mm(J, G)
Gam = [[sum(JG[a][t] * J[b][t] for t in range(K)) for b in range(K)] for a in range(K)]
WX = mm(W, X)
Hg = inv(mm(tp(X), WX))
WXH = mm(WX, Hg)
U = [[W[a][b] - sum(WXH[a][x] * WX[b][x] for x in range(p)) for b in range(K)] for a in range(K)]
UG = mm(U, Gam)
t1 = sum(UG[i][i] for i in range(K))
t2 = sum(UG[i][j] * UG[j][i] for i in range(K) for j in range(K))
cov = mm(mm(Hg, mm(tp(WX), mm(Gam, WX))), Hg)
# The independence model (its means free) over the raw moments alone, in
# the weight of diag(r_ii)^-1.
W0 = weight([[R[i][j] if i == j else 0.0 for j in range(p)] for i in range(p)])
K0 = [[1.0 if pairs[r] == (v, v) else 0.0 for v in range(p)] for r in range(q)]
W0K = [[sum(W0[a][b] * K0[b][x] for b in range(q)) for x in range(p)] for a in range(q)]
I0 = inv(mm(tp(K0), W0K))
t0 = sum((W0[a][b] - sum(W0K[a][x] * I0[x][y] * W0K[b][y] for x in range(p) for y in range(p))) * Gam[b][a]
         for a in range(q) for b in range(q))
T = out["GLS"][1]
robust = ("GLS robust trace %.10g trace2 %.10g scaled %.9g adjusted %.9g adjusted_df %.6f independence trace %.10g"
          % (t1, t2, T * 21 / t1, T * t1 / t2, t1 * t1 / t2, t0),
          "GLS robust se %s" % " ".join("%.9g" % math.sqrt(cov[u][u] / (N - 1)) for u in range(p)))
print("\n".join(robust))

# LS: F = 1/2 tr((R - Phi)^2) + (m - g)'(m - g), the weighted least-squares
# solution with W_I = blockdiag(1/2 D'D, I). The printed LS chi-square is
# the ML function at the LS estimates less its one-step improvement,
# (N - 1) (F_ML - 1/4 g'I^-1 g), g the ML gradient -2 X'W (y* - X v) and
# I = X'W X, W the normal-theory weight at the LS model (Phi^-1's). The
# traces take U in that W; the sandwich's standard errors take the LS
# weight, (X'W_I X)^-1 X'W_I Gamma W_I X (X'W_I X)^-1 / (N - 1); the
# independence trace t0 is the GLS fit's (diag(r_ii) solves both).
if "ls" in sys.argv[2:]:
    WI = weight([[float(i == j) for j in range(p)] for i in range(p)])
    v, HI = wls(WI, y)
    mu = model(v)
    Phi = full(mu[:q])
    try:  # plain_matrices' det is Cholesky's: it fails on no positive definite matrix
        pd = det(Phi) > 0.0
    except (ValueError, ZeroDivisionError):
        pd = False
    print("order", " ".join("V%d" % (o + 1) for o in order))
    print("LS v %s positive definite %s" % (" ".join("%.9g" % x for x in v), pd))
    WIX = mm(WI, X)
    covI = mm(mm(HI, mm(tp(WIX), mm(Gam, WIX))), HI)
    print("LS robust se %s" % " ".join("%.9g" % math.sqrt(covI[u][u] / (N - 1)) for u in range(p)))
    if pd:
        Wn = weight(Phi)
        d = [m[i] - mu[q + i] for i in range(p)]
        ystar = [R[i][j] + d[i] * d[j] for i, j in pairs] + m
        WnX = mm(Wn, X)
        In = mm(tp(X), WnX)
        Ii = inv(In)
        grad = [-2.0 * sum(WnX[r][u] * (ystar[r] - mu[r]) for r in range(K)) for u in range(p)]
        F = ml_function(v)
        TL = (N - 1) * (F - 0.25 * sum(grad[a] * Ii[a][b] * grad[b] for a in range(p) for b in range(p)))
        WnXI = mm(WnX, Ii)
        Un = [[Wn[a][b] - sum(WnXI[a][x] * WnX[b][x] for x in range(p)) for b in range(K)] for a in range(K)]
        UG = mm(Un, Gam)
        l1 = sum(UG[i][i] for i in range(K))
        l2 = sum(UG[i][j] * UG[j][i] for i in range(K) for j in range(K))
        print("LS T %.9f trace %.10g trace2 %.10g scaled %.9g adjusted %.9g adjusted_df %.6f independence trace %.10g"
              % (TL, l1, l2, TL * 21 / l1, TL * l1 / l2, l1 * l1 / l2, t0))
    sys.exit(0)
if "gls" in sys.argv[2:]:
    print("order", " ".join("V%d" % (o + 1) for o in order))
    print("GLS v %s T %.9f" % (" ".join("%.9g" % x for x in out["GLS"][0]), out["GLS"][1]))
    sys.exit(0)

# ML. Phi_ij = v_min(pos i, pos j) is positive definite only for
# 0 < v_1 < v_2 < ... along the order; the GLS estimates (and the means of
# the base variables, the engine's start) are not, so the steps start at
# v = 1, 2, ..., 6.
v = [float(k + 1) for k in range(p)]
F = ml_function(v)
for it in range(20000):
    mu = model(v)
    d = [m[i] - mu[q + i] for i in range(p)]
    ystar = [R[i][j] + d[i] * d[j] for i, j in pairs] + m
    Wv = weight(full(mu[:q]))
    target, H = wls(Wv, ystar)
    step = [a - b for a, b in zip(target, v)]
    h = 1.0
    while h > 1e-12:
        trial = [a + h * b for a, b in zip(v, step)]
        Ft = ml_function(trial)
        if Ft <= F:
            break
        h /= 2
    v, F = trial, Ft
    if max(abs(a) for a in step) < 1e-10:
        break
mu = model(v)
_, H = wls(weight(full(mu[:q])), y)
out["ML"] = (v, (N - 1) * F, [math.sqrt(H[u][u] / (N - 1)) for u in range(p)])

names = ["V%d" % (order[k] + 1) for k in range(p)]
print("order", " ".join(names))
for method in ("GLS", "ML"):
    v, T, se = out[method]
    print("%s v %s" % (method, " ".join("%s %.9g" % (n, x) for n, x in zip(names, v))))
    print("%s T %.9f on 21 df" % (method, T))
    print("%s se %s" % (method, " ".join("%.9g" % x for x in se)))
print("ML iterations", it + 1)
