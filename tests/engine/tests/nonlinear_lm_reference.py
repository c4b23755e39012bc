#!/usr/bin/env python3
"""Offline reference of the LM test of hs9's three factors under the
nonlinear constraint h = P2*P2 - P3*P3 = 0 (P2 = (V2,F1), P3 = (V3,F1)).

Plain python (no numpy). The ML fit is nonlinear_wald_reference.py's
(Fisher scoring on the branch P2 = P3, 21 parameters). The constraint's
multiplier mu comes from the Lagrangian F + mu h being stationary at the
solution, F = F_ML of the covariance matrix of hs9.dat (divisor n - 1),
its gradient by central differences of F (step 1e-6): mu is the least
squares solution of dF/dt + mu dh/dt = 0 over P2 and P3 (the other 19
entries of dF/dt are printed, near 0). With A = tr(W dS_a W dS_b), the
expected Hessian of F over the 21 parameters, c = dh/dt and n = N - 1:

  releasing the constraint:  LM = (n/2) mu^2 c'A^-1 c,
                             change of h = mu c'A^-1 c;
  adding a loading (V3,F2):  s = -(n/2) dF/dx at x = 0 (differences again),
                             LM = s^2 [M^-1]_xx, M the 22-parameter
                             information (n/2) A bordered by c,
                             change = s [M^-1]_xx.

The signs are those of freeing the constraint's value: h moves by the
change. nonlinear_zavcalc_test.cpp holds its output.
"""
import math

from lm_groups_reference import cov, inv, mm, read, tr
from nonlinear_wald_reference import PAIRS, derivatives, fit, information_and_score

STEP = 1e-6


def sigma_x(t, x):
    """Sigma of the 21 parameters with V3 loading x on F2 besides."""
    L = [[t[i] if j == i // 3 else 0.0 for j in range(3)] for i in range(9)]
    L[2][1] = x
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


def F(S, t, x=0.0):
    Sg, _, _ = sigma_x(t, x)
    return logdet(Sg) + tr(S, inv(Sg)) - logdet(S) - 9


def main():
    S, N = cov(read('hs9.dat'))
    n = N - 1
    t = fit(S, N)
    # The gradient of F by central differences.
    g = []
    for k in range(21):
        up, dn = t[:], t[:]
        up[k] += STEP
        dn[k] -= STEP
        g.append((F(S, up) - F(S, dn)) / (2 * STEP))
    c = [0.0] * 21
    c[1], c[2] = 2 * t[1], -2 * t[2]
    mu = -(g[1] * c[1] + g[2] * c[2]) / (c[1] ** 2 + c[2] ** 2)
    rest = max(abs(g[k]) for k in range(21) if k not in (1, 2))
    print('P2 %.7f P3 %.7f mu %.8f (other gradient entries below %.1e, stationarity residual %.1e)' %
          (t[1], t[2], mu, rest, max(abs(g[1] + mu * c[1]), abs(g[2] + mu * c[2]))))
    I, _, _, _ = information_and_score(S, t, N)  # (n/2) A
    A = [[v / (n / 2.0) for v in row] for row in I]
    Ai = inv(A)
    q = sum(c[a] * Ai[a][b] * c[b] for a in range(21) for b in range(21))
    print('release: LM %.6f change %.6f' % (n / 2.0 * mu * mu * q, mu * q))
    # Adding (V3,F2): its score and the bordered 22-parameter information.
    gx = (F(S, t, STEP) - F(S, t, -STEP)) / (2 * STEP)
    s = -(n / 2.0) * gx
    _, L, P = sigma_x(t, 0.0)
    W = inv(sigma_x(t, 0.0)[0])
    d = [[0.0] * 9 for _ in range(9)]
    LP = mm(L, P)
    for y in range(9):
        d[2][y] += LP[y][1]
        d[y][2] += LP[y][1]
    dS = derivatives(t) + [d]
    WdS = [mm(W, m) for m in dS]
    M = [[(n / 2.0) * tr(a, b) for b in WdS] + [c[i] if i < 21 else 0.0] for i, a in enumerate(WdS)]
    M.append(c + [0.0, 0.0])
    v = inv(M)[21][21]
    print('add V3,F2: LM %.6f change %.6f' % (s * s * v, s * v))


if __name__ == '__main__':
    main()
