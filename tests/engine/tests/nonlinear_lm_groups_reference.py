#!/usr/bin/env python3
"""Offline reference of the LM test of the hs9 halves as two groups
(hs9_odd.dat, n = 151, and hs9_even.dat, n = 150; S of divisor n - 1) under
a nonlinear constraint across them: h = P2*P2 - P3*P3 = 0 with P2 group 1's
(V2,F1) and P3 group 2's (V3,F1). Each group has the three-factor model of
hs9_cov.zav (factor variances 1, loadings, error variances and factor
covariances free: 21 parameters a group).

Plain python (no numpy). T = sum (n_g - 1) F_ML,g is minimised by Fisher
scoring on the branch P3 = P2 (41 free values) from plain starts, to steps
below 1e-12. The multiplier mu_T of the Lagrangian T + mu_T h, stationary
at the solution, comes from central differences of T (step 1e-6) over P2
and P3. With I the expected information of the 42 parameters (each group's
block (n_g - 1)/2 tr(W dS_a W dS_b)) and c = dh/dt:

  releasing the constraint:  LM = mu_T^2 / 4 c'I^-1 c,
                             change of h = mu_T / 2 c'I^-1 c;
  adding group 1's (V9,F1):  s = -1/2 dT/dx at x = 0 (differences again),
                             LM = s^2 [M^-1]_xx, M the 43-parameter
                             information bordered by c, change s [M^-1]_xx.

With the argument `weighted` it fits the same model to the halves
weighted case by case, case i (from 0) of each file weighing 1 + 0.5 (i mod
3): the group's S the weighted second moments about the weighted means over
the weight sum W, times n / (n - 1), n the group's cases, which stay the
group's N, and prints T, P2 (= P3) and group 1's (V3,F1).

nonlinear_zavcalc_test.cpp holds its output.
"""
import math

from lm_groups_reference import cov, inv, mm, read, tr
from nonlinear_wald_reference import PAIRS, derivatives, information_and_score

STEP = 1e-6


def sigma_x(t, x=0.0, var=8, factor=0):
    """Sigma of one group's 21 parameters with loading x of `var` on `factor`."""
    L = [[t[i] if j == i // 3 else 0.0 for j in range(3)] for i in range(9)]
    L[var][factor] += x
    P = [[1.0] * 3 for _ in range(3)]
    for k, (a, b) in enumerate(PAIRS):
        P[a][b] = P[b][a] = t[18 + k]
    S = mm(mm(L, P), [list(r) for r in zip(*L)])
    for i in range(9):
        S[i][i] += t[9 + i]
    return S, L, P


def logdet(A):
    n, M, d = len(A), [r[:] for r in A], 0.0
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[p] = M[p], M[c]
        d += math.log(abs(M[c][c]))
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]
            M[r] = [u - f * v for u, v in zip(M[r], M[c])]
    return d


def T(groups, t, x=0.0):
    total = 0.0
    for g, (S, N) in enumerate(groups):
        Sg, _, _ = sigma_x(t[21 * g:21 * g + 21], x if g == 0 else 0.0)
        total += (N - 1) * (logdet(Sg) + tr(S, inv(Sg)) - logdet(S) - 9)
    return total


def information(groups, t):
    """The 42 x 42 expected information and the score, group blocks."""
    I = [[0.0] * 42 for _ in range(42)]
    s = [0.0] * 42
    for g, (S, N) in enumerate(groups):
        Ig, sg, _, _ = information_and_score(S, t[21 * g:21 * g + 21], N)
        for a in range(21):
            s[21 * g + a] = sg[a]
            for b in range(21):
                I[21 * g + a][21 * g + b] = Ig[a][b]
    return I, s


def fit(groups):
    t = []
    for S, _ in groups:
        t += [0.7] * 9 + [S[i][i] / 2 for i in range(9)] + [0.3] * 3
    t[23] = t[1]
    # The reduced parameterisation: A maps the 41 free values to the 42,
    # group 2's (V3,F1) (place 23) standing for group 1's (V2,F1) (place 1).
    free = [k for k in range(42) if k != 23]
    A = [[1.0 if (free[j] == i or (i == 23 and free[j] == 1)) else 0.0 for j in range(41)] for i in range(42)]
    At = [list(r) for r in zip(*A)]
    for _ in range(200):
        I, s = information(groups, t)
        Ir = mm(mm(At, I), A)
        sr = [sum(A[i][j] * s[i] for i in range(42)) for j in range(41)]
        step = [sum(a * b for a, b in zip(row, sr)) for row in inv(Ir)]
        full = [sum(A[i][j] * step[j] for j in range(41)) for i in range(42)]
        t = [a + b for a, b in zip(t, full)]
        if max(abs(v) for v in step) < 1e-12:
            break
    return t


def main():
    groups = [cov(read('hs9_odd.dat')), cov(read('hs9_even.dat'))]
    t = fit(groups)
    print('T %.6f on %d df; P2 %.7f P3 %.7f' % (T(groups, t), 90 - 41, t[1], t[23]))
    g = {}
    for k in (1, 23):
        up, dn = t[:], t[:]
        up[k] += STEP
        dn[k] -= STEP
        g[k] = (T(groups, up) - T(groups, dn)) / (2 * STEP)
    c = [0.0] * 42
    c[1], c[23] = 2 * t[1], -2 * t[23]
    mu = -(g[1] * c[1] + g[23] * c[23]) / (c[1] ** 2 + c[23] ** 2)
    print('mu_T %.8f (stationarity residual %.1e)' % (mu, max(abs(g[1] + mu * c[1]), abs(g[23] + mu * c[23]))))
    I, _ = information(groups, t)
    Ii = inv(I)
    q = sum(c[a] * Ii[a][b] * c[b] for a in range(42) for b in range(42))
    print('release: LM %.6f change %.6f' % (mu * mu / 4 * q, mu / 2 * q))
    # Adding group 1's (V9,F1): the 43rd parameter, in group 1's block.
    s = -0.5 * (T(groups, t, STEP) - T(groups, t, -STEP)) / (2 * STEP)
    S1, N1 = groups[0]
    Sg, L, P = sigma_x(t[:21])
    W = inv(Sg)
    LP = mm(L, P)
    d = [[0.0] * 9 for _ in range(9)]
    for y in range(9):
        d[8][y] += LP[y][0]
        d[y][8] += LP[y][0]
    WdS = [mm(W, m) for m in derivatives(t[:21])]
    Wd = mm(W, d)
    w = (N1 - 1) / 2.0
    M = [row[:] + [w * tr(WdS[i], Wd) if i < 21 else 0.0, c[i]] for i, row in enumerate(I)]
    M.append([w * tr(WdS[i], Wd) if i < 21 else 0.0 for i in range(42)] + [w * tr(Wd, Wd), 0.0])
    M.append(c + [0.0, 0.0])
    v = inv(M)[42][42]
    print('add 1,V9,F1: LM %.6f change %.6f' % (s * s * v, s * v))


def weighted(f):
    X = read(f)
    n = len(X)
    w = [1 + 0.5 * (i % 3) for i in range(n)]
    W = sum(w)
    m = [sum(wi * r[j] for wi, r in zip(w, X)) / W for j in range(9)]
    S = [[sum(wi * (r[a] - m[a]) * (r[b] - m[b]) for wi, r in zip(w, X)) * n / (W * (n - 1)) for b in range(9)]
         for a in range(9)]
    return S, n


def main_weighted():
    groups = [weighted('hs9_odd.dat'), weighted('hs9_even.dat')]
    t = fit(groups)
    print('T %.6f on %d df; P2 %.7f P3 %.7f; group 1 (V3,F1) %.7f' % (T(groups, t), 90 - 41, t[1], t[23], t[2]))


if __name__ == '__main__':
    import sys
    main_weighted() if sys.argv[1:] == ['weighted'] else main()
