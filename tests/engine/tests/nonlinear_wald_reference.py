#!/usr/bin/env python3
"""Offline reference of the Wald test of hs9's three factors under the
nonlinear constraint P2*P2 - P3*P3 = 0 (P2 = (V2,F1), P3 = (V3,F1)).

Plain python (no numpy). The model: each test loads on its own factor, the
factors of variance 1 with free covariances, nine free error variances (21
parameters). The ML fit to the covariance matrix of hs9.dat (divisor
n - 1) is found by Fisher scoring on the branch P2 = P3 (20 free values:
one loading stands for both), to steps below 1e-12. The covariance of the
estimates is the parameter block of the inverse of the expected information
w tr(W dS_a W dS_b), w = (n - 1) / 2, W = Sigma^-1, over the 21 parameters,
bordered by the constraint's gradient at the estimates (2 P2 at P2, -2 P3
at P3): the constraint linearised where the estimates stand. Prints the
estimates of P2 and P3 with their standard error, T = (n - 1) F_ML, and the
Wald statistics of the estimates' covariance: (V3,F1) alone, then (V3,F1)
and (V1,F1) together, b' V^-1 b, and its increment.
nonlinear_zavcalc_test.cpp holds its output.
"""
import math

from lm_groups_reference import cov, det, inv, mm, read, tr  # inv: Gauss-Jordan, pivoting


# Parameters: loadings 0..8 (test i on factor i // 3), error variances
# 9..17, factor covariances 18..20 (F1F2, F1F3, F2F3).
PAIRS = [(0, 1), (0, 2), (1, 2)]


def matrices(t):
    L = [[t[i] if j == i // 3 else 0.0 for j in range(3)] for i in range(9)]
    P = [[1.0] * 3 for _ in range(3)]
    for k, (a, b) in enumerate(PAIRS):
        P[a][b] = P[b][a] = t[18 + k]
    return L, P


def sigma(t):
    L, P = matrices(t)
    S = mm(mm(L, P), [list(x) for x in zip(*L)])
    for i in range(9):
        S[i][i] += t[9 + i]
    return S


def derivatives(t):
    L, P = matrices(t)
    LP = mm(L, P)
    out = []
    for i in range(9):
        d = [[0.0] * 9 for _ in range(9)]
        f = i // 3
        for x in range(9):
            d[i][x] += LP[x][f]
            d[x][i] += LP[x][f]
        out.append(d)
    for i in range(9):
        d = [[0.0] * 9 for _ in range(9)]
        d[i][i] = 1.0
        out.append(d)
    for a, b in PAIRS:
        out.append([[L[x][a] * L[y][b] + L[x][b] * L[y][a] for y in range(9)] for x in range(9)])
    return out


def information_and_score(S, t, n, weight=None):
    """The information and score of ML (W = Sigma^-1), or with a fixed
    `weight` W those of 1/2 tr((S - Sigma) W)^2 (GLS: S^-1, LS: I), whose
    scoring step is Gauss-Newton's."""
    Sg = sigma(t)
    W = inv(Sg) if weight is None else weight
    dS = derivatives(t)
    WdS = [mm(W, d) for d in dS]
    R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
    WRW = mm(mm(W, R), W)
    w = (n - 1) / 2.0
    I = [[w * tr(A, B) for B in WdS] for A in WdS]
    s = [w * tr(WRW, d) for d in dS]
    return I, s, Sg, W


def fit(S, n, weight=None):
    # Start: loadings 0.7, error variances half the variances, covariances 0.3.
    t = [0.7] * 9 + [S[i][i] / 2 for i in range(9)] + [0.3] * 3
    t[2] = t[1]
    # The reduced parameterisation: A maps the 20 free values to the 21.
    A = [[1.0 if (j == i if i < 2 else j == i - 1) else 0.0 for j in range(20)] for i in range(21)]
    for _ in range(200):
        I, s, _, _ = information_and_score(S, t, n, weight)
        Ir = mm(mm([list(x) for x in zip(*A)], I), A)
        sr = [sum(A[i][j] * s[i] for i in range(21)) for j in range(20)]
        step = [sum(a * b for a, b in zip(row, sr)) for row in inv(Ir)]
        full = [sum(A[i][j] * step[j] for j in range(20)) for i in range(21)]
        t = [a + b for a, b in zip(t, full)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t


def main():
    S, n = cov(read('hs9.dat'))
    t = fit(S, n)
    I, _, Sg, W = information_and_score(S, t, n)
    T = (n - 1) * (math.log(det(Sg)) + tr(S, W) - math.log(det(S)) - 9)
    # The bordered information, the constraint's gradient as its last row.
    J = [0.0] * 21
    J[1], J[2] = 2 * t[1], -2 * t[2]
    M = [row[:] + [J[i]] for i, row in enumerate(I)] + [J[:] + [0.0]]
    V = [row[:21] for row in inv(M)[:21]]
    print('P2 %.6f P3 %.6f SE %.6f T %.6f' % (t[1], t[2], math.sqrt(V[1][1]), T))
    w1 = t[2] ** 2 / V[2][2]
    idx = [2, 0]
    b = [t[i] for i in idx]
    Vi = inv([[V[i][j] for j in idx] for i in idx])
    w2 = sum(b[a] * Vi[a][c] * b[c] for a in range(2) for c in range(2))
    print('Wald V3,F1 %.6f; with V1,F1 %.6f (increment %.6f)' % (w1, w2, w2 - w1))


if __name__ == '__main__':
    main()
