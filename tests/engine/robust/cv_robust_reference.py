#!/usr/bin/env python3
"""Offline reference of the robust statistics of an ML and an LS fit of a CV
analysis (ANALYSIS=CV): D10's cases (../model/d10_cases.h), the CV1 model
of ../estimation/cvrm_estimation_test.cpp in the fitting order V2, V1,
V3 (var V2 = cov(V1,V2) = cov(V2,V3) = a, var V1 = cov(V1,V3) = b,
var V3 = c).

Plain python (no numpy). The matrix analysed is C, c_ij = s_ij / (m_i m_j)
with the divisor-N covariances s and the means m. ML minimises
F = ln|Sigma| + tr(C Sigma^-1) - ln|C| - p over (a, b, c) (Newton on the
three values, the model being linear in them); T = (N - 1) F. At the
estimates:
  Gamma_cv = J G J', G the divisor-N covariance of the case vectors
             (d_i d_j over the packed pairs, d_k), d the deviations from the
             means, and J the delta method's Jacobian of c_ij by (s, m):
             1 / (m_i m_j) at s_ij, -c_ij / m_i at m_i and -c_ij / m_j at
             m_j (added for a variance), c_ij the sample coefficient (`sample`,
             the data pass's weight) or the model's sigma_ij (`model`, the
             weight of /TECHNICAL CV=M at the final coefficients);
  W        the normal-theory weight 1/2 D'(Sigma^-1 x Sigma^-1) D;
  U = W - W D (D'W D)^-1 D'W, D the model's derivatives (6 x 3);
the scaled chi-square T d / tr(U Gamma_cv) (d = 3), tr((U Gamma_cv)^2),
the independence model's tr(U0 Gamma_cv), U0 the residual weight of the
diagonal model in the weight of diag(c_ii)^-1, the sandwich's standard errors sqrt(diag((D'WD)^-1 D'W Gamma W D (D'WD)^-1)
/ (N - 1)) and the residual-based statistic (N - 1) e'(G - G D (D'G D)^-1
D'G) e, G = Gamma_cv^-1, e = sigma - c.
LS: its own LS fit (one Gauss-Newton step, the model being linear), the
printed LS chi-square (the ML function at the LS estimates less its
one-step improvement) and the same statistics, the sandwich in the LS
weight's metric (W of A = I), U and its traces in the printed
chi-square's own, the normal-theory weight of the model at the LS
estimates, and the independence model diag(C), whose chi-square is ML's,
in ML's weight of diag(c_ii)^-1. (The coefficients c_ij are free of the
variables' units, so nothing here moves when they change.)
With a second argument 2 or 3 (after "pairwise", or after "complete" for
the complete cases): the model of the second or third form, the same fit
in other parameters: v_k the variance
of the k-th term along the order (CV2 the k-th factor, on which V_{o_k}
and every later variable load 1; CV3 the first variable's, then the k-th
error of the chain of unit paths), sigma(o_k, o_l) = v_1 + ... +
v_min(k, l); "a b c" below are v_1, v_2, v_3.
Run as: cv_robust_reference.py [pairwise [2|3] | complete 3 | pairwise2]
cv_robust_zavcalc_test.cpp holds its output.

With "pairwise": pairwise_moments.py's 16 cases, four values missing,
under MISSING=PAIR (the fitting order V2, V1, V3 again): its available-
case means m, pairwise covariances s and their pairwise Gamma G of (s, m),
C = s_ij / (m_i m_j). The rest as above, N = 16 all the cases read.
With "pairwise2": pairwise_moments.py's PAIRWISE2 likewise (N = 14), in
its own computed fitting order (printed), a second group for the
several-group test (cv_robust_groups_zavcalc_test.cpp), whose run's T,
traces and independence trace are the sums of the two runs'.
"""
import math
import os
import sys

from pairwise_moments import PAIRWISE, PAIRWISE2, pairwise_moments

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../estimation"))
from cvrm_groups_reference import fitting_order  # noqa: E402

X = [[2, 3, 1], [4, 5, 3], [3, 4, 2], [5, 6, 4], [6, 7, 6], [4, 5, 3], [7, 8, 5], [5, 5, 4], [3, 4, 2], [6, 6, 5]]
N, p = len(X), 3
# The fitting order V2, V1, V3.
X = [[r[1], r[0], r[2]] for r in X]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)
K = q + p
if sys.argv[1:2] == ['pairwise']:
    X = [[r[1], r[0], r[2]] for r in PAIRWISE]
elif sys.argv[1:2] == ['pairwise2']:
    # The second group's data in its own computed fitting order.
    N0, m0, s0, _ = pairwise_moments(PAIRWISE2, pairs)
    S0 = [[0.0] * p for _ in range(p)]
    for k, (i, j) in enumerate(pairs):
        S0[i][j] = S0[j][i] = s0[k] / (m0[i] * m0[j])
    order = fitting_order(S0, m0)
    print('pairwise2 order', ' '.join('V%d' % (o + 1) for o in order))
    X = [[r[o] for o in order] for r in PAIRWISE2]
if sys.argv[1:2] in (['pairwise'], ['pairwise2']):
    N, m, s, G = pairwise_moments(X, pairs)
    cv = [s[k] / (m[i] * m[j]) for k, (i, j) in enumerate(pairs)]
    print('pairwise coefficients', ' '.join('%.6f' % c for c in cv))
else:
    m = [sum(r[i] for r in X) / N for i in range(p)]
    Dv = [[r[i] - m[i] for i in range(p)] for r in X]
    s = [sum(d[i] * d[j] for d in Dv) / N for i, j in pairs]
    cv = [s[k] / (m[i] * m[j]) for k, (i, j) in enumerate(pairs)]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in Dv]
    zbar = [sum(r[k] for r in z) / N for k in range(K)]
    G = [[sum((r[k] - zbar[k]) * (r[l] - zbar[l]) for r in z) / N for l in range(K)] for k in range(K)]


def inv(A):
    n = len(A)
    M = [row[:] + [float(i == j) for j in range(n)] for i, row in enumerate(A)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        f = M[c][c]
        M[c] = [v / f for v in M[c]]
        for r in range(n):
            if r != c:
                g = M[r][c]
                M[r] = [a - g * b for a, b in zip(M[r], M[c])]
    return [row[n:] for row in M]


def mm(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(len(B))) for j in range(len(B[0]))] for i in range(len(A))]


def full(v):
    F = [[0.0] * p for _ in range(p)]
    for k, (i, j) in enumerate(pairs):
        F[i][j] = F[j][i] = v[k]
    return F


def det3(A):
    return (A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0]) +
            A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]))


def gamma_cv(c):
    J = [[0.0] * K for _ in range(q)]
    for k, (i, j) in enumerate(pairs):
        J[k][k] = 1 / (m[i] * m[j])
        J[k][q + i] -= c[k] / m[i]
        J[k][q + j] -= c[k] / m[j]
    JG = mm(J, G)
    return [[sum(JG[r][t] * J[c2][t] for t in range(K)) for c2 in range(q)] for r in range(q)]


def weight(Sig):
    """1/2 D'(A x A) D over the packed pairs, A = Sig^-1."""
    A = inv(Sig)
    W = [[0.0] * q for _ in range(q)]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            v = A[i][k] * A[j][l] + A[i][l] * A[j][k]
            if i == j:
                v *= 0.5
            if k == l:
                v *= 0.5
            W[a][b] = v
    return W


# packed (V2V2, V1V2, V1V1, V3V2, V3V1, V3V3) in the order V2, V1, V3
Dm = [[1, 0, 0], [1, 0, 0], [0, 1, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]
start = [0.0716, 0.085, 0.104]
# The second and third forms: the variances v_k of the k-th term along the
# order, sigma(o_k, o_l) = v_1 + ... + v_min(k, l).
FORM = int(sys.argv[2]) if len(sys.argv) > 2 else 1
if FORM in (2, 3):
    Dm = [[1 if u <= min(i, j) else 0 for u in range(3)] for i, j in pairs]
    start = [start[0], start[1] - start[0], start[2] - start[1]]


def sigma(t):
    return [sum(Dm[k][u] * t[u] for u in range(3)) for k in range(q)]


C = full(cv)
t = start[:]
for it in range(200):
    Sig = full(sigma(t))
    W = weight(Sig)
    e = [cv[k] - sigma(t)[k] for k in range(q)]
    H = [[sum(Dm[a][u] * W[a][b] * Dm[b][v] for a in range(q) for b in range(q)) for v in range(3)] for u in range(3)]
    g = [sum(Dm[a][u] * W[a][b] * e[b] for a in range(q) for b in range(q)) for u in range(3)]
    Hi = inv(H)
    step = [sum(Hi[u][v] * g[v] for v in range(3)) for u in range(3)]
    t = [x + y for x, y in zip(t, step)]
    if max(abs(x) for x in step) < 1e-15:
        break
Sig = full(sigma(t))
Si = inv(Sig)
F = math.log(det3(Sig)) + sum(C[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det3(C)) - p
T = (N - 1) * F


def residual_weight(W):
    WD = mm(W, Dm)
    Ii = inv([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(3)] for a in range(3)])
    WDI = mm(WD, Ii)
    return WD, Ii, [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(3)) for b in range(q)] for a in range(q)]


def statistics(method, T, t, W, W0, Wt=None):
    """The robust statistics of the fit t in the weight W (its independence
    model's W0; U and its traces in Wt's metric if given), Gamma at the
    sample or the model coefficients."""
    WD, Ii, U = residual_weight(W)
    if Wt is not None:
        U = residual_weight(Wt)[2]
    print('%s estimates a b c %.9f %.9f %.9f T %.9f on 3 df' % (method, t[0], t[1], t[2], T))
    for name, c in (('sample', cv), ('model', sigma(t))):
        name = method + ' ' + name
        Gam = gamma_cv(c)
        UG = mm(U, Gam)
        t1 = sum(UG[i][i] for i in range(q))
        t2 = sum(UG[i][j] * UG[j][i] for i in range(q) for j in range(q))
        B = mm([list(r) for r in zip(*WD)], mm(Gam, WD))
        cov = mm(mm(Ii, B), Ii)
        Gi = inv(Gam)
        e = [sigma(t)[k] - cv[k] for k in range(q)]
        GD = mm(Gi, Dm)
        h = [sum(GD[r][a] * e[r] for r in range(q)) for a in range(3)]
        Hi = inv([[sum(Dm[r][a] * GD[r][b] for r in range(q)) for b in range(3)] for a in range(3)])
        res = (N - 1) * (sum(e[a] * Gi[a][b] * e[b] for a in range(q) for b in range(q)) -
                         sum(h[a] * Hi[a][b] * h[b] for a in range(3) for b in range(3)))
        print('%s: trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f residual %.9f' %
              (name, t1, t2, T * 3 / t1, T * t1 / t2, t1 * t1 / t2, res))
        K0 = [[1.0 if pairs[r] == (v, v) else 0.0 for v in range(p)] for r in range(q)]
        W0K = mm(W0, K0)
        I0 = inv([[sum(K0[r][a] * W0K[r][b] for r in range(q)) for b in range(p)] for a in range(p)])
        U0 = [[W0[a][b] - sum(W0K[a][x] * I0[x][y] * W0K[b][y] for x in range(p) for y in range(p))
               for b in range(q)] for a in range(q)]
        t0 = sum(U0[a][b] * Gam[b][a] for a in range(q) for b in range(q))
        print('%s: independence trace %.10f' % (name, t0))
        print('%s: robust se a b c' % name, ' '.join('%.9f' % (cov[u][u] / (N - 1)) ** 0.5 for u in range(3)))


I3 = [[float(i == j) for j in range(p)] for i in range(p)]
statistics('ML', T, t, weight(Sig), weight([[C[i][j] if i == j else 0.0 for j in range(p)] for i in range(p)]))

# LS: the estimates minimise 1/2 tr((C - Sigma)^2), the weight of A = I
# (linear model: one step from anywhere). The printed LS chi-square is the
# ML function at the LS estimates less its one-step improvement,
# (N - 1) (F_ML - e'W_ML D (D'W_ML D)^-1 D'W_ML e), W_ML the normal-theory
# weight of the model at the LS estimates, e = c - sigma; the robust
# statistics scale it with U in that metric (as the LS routes of
# covariance and correlation structures do), the independence model's U0
# in ML's, beside the LS sandwich.
WI = weight(I3)
t = [0.0, 0.0, 0.0]
for it in range(3):
    e = [cv[k] - sigma(t)[k] for k in range(q)]
    WD = mm(WI, Dm)
    Hi = inv([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(3)] for a in range(3)])
    g = [sum(WD[r][u] * e[r] for r in range(q)) for u in range(3)]
    t = [x + sum(Hi[u][v] * g[v] for v in range(3)) for u, x in enumerate(t)]
Sig = full(sigma(t))
Si = inv(Sig)
F = math.log(det3(Sig)) + sum(C[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det3(C)) - p
Wm = weight(Sig)
e = [cv[k] - sigma(t)[k] for k in range(q)]
WD = mm(Wm, Dm)
g = [sum(WD[r][u] * e[r] for r in range(q)) for u in range(3)]
Hi = inv([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(3)] for a in range(3)])
T_LS = (N - 1) * (F - sum(g[u] * Hi[u][v] * g[v] for u in range(3) for v in range(3)))
statistics('LS', T_LS, t, WI, weight([[C[i][j] if i == j else 0.0 for j in range(p)] for i in range(p)]), Wm)

# GLS: the weight of the sample coefficients, W = 1/2 D'(C^-1 x C^-1) D,
# fixed (linear model: one step from anywhere), T = (N - 1) 1/2
# tr(((C - Sigma) C^-1)^2), U and the sandwich in that weight, the
# independence model's trace as ML's.
WC = weight(C)
WD = mm(WC, Dm)
Hi = inv([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(3)] for a in range(3)])
g = [sum(WD[r][u] * cv[r] for r in range(q)) for u in range(3)]
t = [sum(Hi[u][v] * g[v] for v in range(3)) for u in range(3)]
Ci = inv(C)
R = [[C[i][j] - full(sigma(t))[i][j] for j in range(p)] for i in range(p)]
RC = mm(R, Ci)
T_GLS = (N - 1) * 0.5 * sum(RC[i][j] * RC[j][i] for i in range(p) for j in range(p))
statistics('GLS', T_GLS, t, WC, weight([[C[i][j] if i == j else 0.0 for j in range(p)] for i in range(p)]))
