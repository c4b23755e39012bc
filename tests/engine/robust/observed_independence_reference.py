# The reference of the SE=OBSERVED independence trace of
# satorra_zavezed_zavcalc_test.cpp in plain python (no numpy), from
# hs9.dat: the independence model Sigma0 = diag(S) (S of divisor N - 1),
# A0 = Sigma0^-1, and its normal-theory weight in either form:
#   expected W0 = 1/2 Dsum(A0, A0);
#   observed W0 = -1/2 Dsum(A0, A0) + Dsum(A0, A0 S A0) (the second
#   derivatives of F at S and Sigma0);
# U0 = W0 - W0 K (K'W0 K)^-1 K'W0, K the variances' columns; Gamma_N the
# fourth-moment matrix of divisor N; T0 = (N - 1)(sum log s_ii - log|S|)
# the independence chi-square; the robust one T0 36 / tr(U0 Gamma_N).
# The expected form reproduces tr(U0 Gamma) = 41.630982 (computed in R).
# An elliptical LS pass weighs the independence model in LS's own metric,
# A0 = I: the LS function is quadratic in the moments, so its observed
# information is its expected one, W0 = 1/2 Dsum(I, I), whatever SE= says
# (the observed form of A0 = I would be the ML Hessian at Sigma = I, no
# second derivative of LS; with the variances' correction -2 of the
# expected form it is not even a projection: the trace 39.72222605).
# Run: python3 observed_independence_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402
rows = [[float(v) for v in line.split()] for line in open(os.path.join(here, "../../data/reference/hs9.dat"))
        if line.strip()]
N, p = len(rows), 9
x = [sum(r[i] for r in rows) / N for i in range(p)]
S = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in rows) / (N - 1) for j in range(p)] for i in range(p)]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
ps = len(pairs)
dev = [[(r[i] - x[i]) * (r[j] - x[j]) for (i, j) in pairs] for r in rows]
sN = [sum(d[a] for d in dev) / N for a in range(ps)]
G = [[sum((d[a] - sN[a]) * (d[b] - sN[b]) for d in dev) / N for b in range(ps)] for a in range(ps)]
A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
B0 = mat(mat(A0, S), A0)
def dsum(X, Y):
    # Each distinct index pair of (i, j) and (k, l) once.
    return [[sum(X[a][c] * Y[b][d] for (a, b) in {(i, j), (j, i)} for (c, d) in {(k, l), (l, k)})
             for (k, l) in pairs] for (i, j) in pairs]
D00 = dsum(A0, A0)
D0B = dsum(A0, B0)
K = [[1.0 if i == j == k else 0.0 for k in range(p)] for (i, j) in pairs]
T0 = (N - 1) * (sum(math.log(S[i][i]) for i in range(p)) - math.log(det(S)))
for name, W in (("expected", [[0.5 * v for v in row] for row in D00]),
                ("observed", [[-0.5 * a + b for a, b in zip(ra, rb)] for ra, rb in zip(D00, D0B)])):
    WK = mat(W, K)
    P = mat(mat(WK, inv(mat(tp(K), WK))), tp(WK))
    U = [[W[a][b] - P[a][b] for b in range(ps)] for a in range(ps)]
    t = tr(mat(U, G))
    print("%s: tr(U0 Gamma) %.8f, robust independence chi-square %.6f (T0 %.6f)" % (name, t, T0 * 36 / t, T0))
I = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
for name, W in (("LS metric", [[0.5 * v for v in row] for row in dsum(I, I)]),
                ("LS metric, ML's observed form (wrong)",
                 [[-0.5 * a + b for a, b in zip(ra, rb)] for ra, rb in zip(dsum(I, I), dsum(I, S))])):
    WK = mat(W, K)
    P = mat(WK, tp(WK))
    U = [[W[a][b] - 2.0 * P[a][b] for b in range(ps)] for a in range(ps)]
    t = tr(mat(U, G))
    print("%s: tr(U0 Gamma) %.8f, robust independence chi-square %.6f" % (name, t, T0 * 36 / t))
