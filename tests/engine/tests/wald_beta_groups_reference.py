#!/usr/bin/env python3
"""Offline reference of the normal-theory Wald tests of a two-group model
with Beta coefficients whose groups are tied by equality constraints.

Plain python (no numpy). The hs9 halves (hs9_odd.dat, hs9_even.dat; S of
divisor n - 1) as two groups, in each
  V1 = F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3,
  V4 = F2 + E4, V5 = l5 F2 + E5, V6 = l6 F2 + E6,
  V7 = F3 + E7, V8 = l8 F3 + E8, V9 = l9 F3 + E9,
  F2 = g F1 + D2 (F1 independent), F3 = b F2 + D3 (F2 dependent: b, and
  the loadings on F2 and F3, are coefficients among dependent variables),
with var F1, D2, D3, E1-E9 free; case 'gvf' ties the six loadings across
the halves, case 'separate' ties nothing. The model's Sigma = L Phi L' +
Theta with the factors' covariance Phi from the two equations, dSigma by
central differences (h 1e-6). ML fitted by Fisher scoring on T = sum
(n_g - 1) F_g (a shared loading counted once) until the step is below
1e-12; the covariance of the estimates Cov = I^-1, I = sum (n_g - 1)
1/2 tr(Sigma^-1 dSigma_a Sigma^-1 dSigma_b), spread to the groups' own
parameters (a shared loading in both groups), every value in the printed
sign (b, g and the loadings as the equations write them). The Wald tests
take that Cov and the simultaneous process of
wald_robust_groups_reference.py:
  equality  d = theta_1 - theta_2 over the elements free in both groups and
            not tied, Cov(d) = C' Cov C (its cross-group blocks matter:
            Var(b_1 - b_2) = V_11 + V_22 - 2 V_12);
  drop      every parameter of both groups.
Prints the estimates and their standard errors, T, and each test's steps
(label, cumulative chi-square, df, increment). Run as:
wald_beta_groups_reference.py gvf|separate. lm_wald_zavcalc_test.cpp holds
its output.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lm_groups_reference import cov, det, inv, mm, read, tr  # noqa: E402
from wald_robust_groups_reference import two_group_tests  # noqa: E402

NAMES = (['F1,F1', 'D2,D2', 'D3,D3'] + ['E%d,E%d' % (i, i) for i in range(1, 10)] +
         ['V2,F1', 'V3,F1', 'V5,F2', 'V6,F2', 'V8,F3', 'V9,F3', 'F2,F1', 'F3,F2'])
LOADINGS = ['V2,F1', 'V3,F1', 'V5,F2', 'V6,F2', 'V8,F3', 'V9,F3']


def sigma(v):
    p, d2, d3, g, b = v['F1,F1'], v['D2,D2'], v['D3,D3'], v['F2,F1'], v['F3,F2']
    v22 = g * g * p + d2
    phi = [[p, g * p, b * g * p], [g * p, v22, b * v22], [b * g * p, b * v22, b * b * v22 + d3]]
    L = [[0.0] * 3 for _ in range(9)]
    for i, f in enumerate([0, 0, 0, 1, 1, 1, 2, 2, 2]):
        L[i][f] = 1.0 if i in (0, 3, 6) else v['V%d,F%d' % (i + 1, f + 1)]
    S = mm(mm(L, phi), [list(r) for r in zip(*L)])
    for i in range(9):
        S[i][i] += v['E%d,E%d' % (i + 1, i + 1)]
    return S


def dsigma(v, name, h=1e-6):
    up, dn = dict(v), dict(v)
    up[name] += h
    dn[name] -= h
    A, B = sigma(up), sigma(dn)
    return [[(A[i][j] - B[i][j]) / (2 * h) for j in range(9)] for i in range(9)]


def fit(case):
    data = [cov(read(f)) for f in ('hs9_odd.dat', 'hs9_even.dat')]
    keys, index = [], []
    for g in range(2):
        idx = []
        for q in NAMES:
            k = (0, q) if case == 'gvf' and q in LOADINGS else (g, q)
            if k not in keys:
                keys.append(k)
            idx.append(keys.index(k))
        index.append(idx)
    theta = []
    for g, q in keys:
        S = data[g][0]
        theta.append(1.0 if q[0] == 'V' else 0.5 if q in ('F2,F1', 'F3,F2') else
                     0.5 * S[int(q[1]) - 1][int(q[1]) - 1] if q[0] == 'E' else 0.5)
    k = len(keys)

    def pieces(theta):
        s = [0.0] * k
        I = [[0.0] * k for _ in range(k)]
        T = 0.0
        for g, (S, n) in enumerate(data):
            v = {q: theta[index[g][a]] for a, q in enumerate(NAMES)}
            Sg = sigma(v)
            W = inv(Sg)
            dS = [dsigma(v, q) for q in NAMES]
            WdW = [mm(mm(W, d), W) for d in dS]
            R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
            for a, ia in enumerate(index[g]):
                s[ia] += (n - 1) * 0.5 * tr(WdW[a], R)
                for c, ic in enumerate(index[g]):
                    I[ia][ic] += (n - 1) * 0.5 * tr(WdW[a], dS[c])
            T += (n - 1) * (math.log(det(Sg)) + tr(S, W) - math.log(det(S)) - 9)
        return s, I, T

    for _ in range(100):
        s, I, T = pieces(theta)
        step = [sum(x * y for x, y in zip(r, s)) for r in inv(I)]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    _, I, T = pieces(theta)
    C = inv(I)
    full = [(g, q, index[g][a]) for g in range(2) for a, q in enumerate(NAMES)]
    est = [theta[r] for _, _, r in full]
    V = [[C[r][t] for _, _, t in full] for _, _, r in full]
    return full, est, V, T


def main(case):
    full, est, V, T = fit(case)
    print('T %.6f' % T)
    for g in range(2):
        print('group %d' % (g + 1), ' '.join('%s %.6f (%.6f)' % (q, est[r], math.sqrt(V[r][r]))
                                            for r, (h, q, _) in enumerate(full) if h == g))
    two_group_tests(full, est, V, lambda q: q)
    # The cross-group covariances of the Beta coefficient b and of g: the
    # part of Var(d) a sign error there would change.
    rb = [r for r, (g, q, _) in enumerate(full) if q == 'F3,F2']
    rg = [r for r, (g, q, _) in enumerate(full) if q == 'F2,F1']
    print('cov(b1, b2) %.6e, cov(b1, g2) %.6e, cov(g1, b2) %.6e' % (V[rb[0]][rb[1]], V[rb[0]][rg[1]],
                                                                     V[rg[0]][rb[1]]))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'gvf')
