#!/usr/bin/env python3
"""Plain-python reference of corrected_statistics_zavcalc_test.cpp's
pairwise-present job whose residual-based statistic has no chi-square:
three variables of eight cases, V1 missing in case 1, V2 in case 2, V3 in
case 3, the model V_i = E_i (the variances free) fitted by ML to the
pairwise covariances (MISSING=PAIR).

Gamma of the pairwise covariances is pairwise_moments.py's (N / (n_a
n_b) times the sums over the cases observing every variable of both
moments). The model's derivatives are the unit vectors of the three
variances, so the complement of their span is spanned by the unit
vectors of the three covariances, and the residual-based statistic is
(N - 1) e' P^-1 e with P Gamma's block of the covariances and e the
covariances' residuals, the analysed pairwise covariances (the model's
covariances are 0). P is not positive definite: a Gaussian elimination
of it meets a negative pivot, and the quadratic form, which it would
print, is no chi-square (the sum of squares of independent normal
variables needs a positive definite P). No package beyond the standard
library.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pairwise_moments import pairwise_moments  # noqa: E402

CASES = [[None, 9, 5], [4, None, 1], [4, 8, None], [3, 5, 5], [8, 8, 9], [2, 1, 3], [5, 5, 9], [6, 5, 9]]
PAIRS = [(0, 0), (1, 0), (1, 1), (2, 0), (2, 1), (2, 2)]
COVARIANCES = [1, 3, 4]  # (2,1), (3,1), (3,2) among PAIRS


def pivots(A):
    """The pivots of a Gaussian elimination of the symmetric A in its order."""
    A = [row[:] for row in A]
    out = []
    for k in range(len(A)):
        out.append(A[k][k])
        for i in range(k + 1, len(A)):
            f = A[i][k] / A[k][k]
            for j in range(k, len(A)):
                A[i][j] -= f * A[k][j]
    return out


def solve(A, b):
    M = [A[i][:] + [b[i]] for i in range(len(A))]
    n = len(M)
    for k in range(n):
        for i in range(k + 1, n):
            f = M[i][k] / M[k][k]
            for j in range(k, n + 1):
                M[i][j] -= f * M[k][j]
    x = [0.0] * n
    for i in reversed(range(n)):
        x[i] = (M[i][n] - sum(M[i][j] * x[j] for j in range(i + 1, n))) / M[i][i]
    return x


N, m, s, G = pairwise_moments(CASES, PAIRS)
P = [[G[a][b] for b in COVARIANCES] for a in COVARIANCES]
e = [s[a] for a in COVARIANCES]
print("pairwise covariances (2,1) (3,1) (3,2): %s" % " ".join("%.7f" % v for v in e))
print("P rows:")
for row in P:
    print("  " + " ".join("%12.7f" % v for v in row))
print("pivots of P: %s" % " ".join("%.7f" % v for v in pivots(P)))
print("determinant of P: %.7f (negative: one negative eigenvalue)" % (
    P[0][0] * (P[1][1] * P[2][2] - P[1][2] * P[2][1]) - P[0][1] * (P[1][0] * P[2][2] - P[1][2] * P[2][0])
    + P[0][2] * (P[1][0] * P[2][1] - P[1][1] * P[2][0])))
x = solve(P, e)
print("(N - 1) e'P^-1 e = %.7f, a quadratic form in an indefinite matrix" % ((N - 1) * sum(a * b for a, b in zip(e, x))))
