#!/usr/bin/env python3
"""Offline reference of the LM test of CV1N and CV3N on D10's moments (the
coefficient-of-variation models whose /DEFINE quantities the N letter
generates, estimated under their nonlinear equalities).

Plain python (no numpy). C = s_ij / (m_i m_j) of D10's covariances (as
given, divisor N) and means, n = N - 1 = 9. CV1N: Sigma = L Phi L, L =
diag(l1, l2, l3), t = (l1, l2, l3, p11, p21, p22, p31, p32, p33) under
  h = (l1(1 + p11) - 1, l2(1 + p22) - 1, l3(1 + p33) - 1,
       p11 - p21, p11 - p31, p22 - p32).
CV3N: Vk = lk Fk, F2 = F1 + D2, F3 = F2 + D3, t = (l1, l2, l3, var F1,
var D2, var D3) under the generated
  h = (l1(1 + a) - 1, l2(1 + d2 + a) - 1, l3(1 + d3 + d2) - 1).
Three values are left free in either: F_ML = ln|Sigma| + tr(C Sigma^-1) -
ln|C| - 3 is minimised over them by Newton's method on central
differences. At the solution:

  the multipliers mu of the Lagrangian F + mu'h: the least squares
  solution of dF/dt + dh/dt' mu = 0 (dF/dt by central differences, step
  1e-6; its residual is printed, near 0);
  releasing constraint i: lambda = (n/2) mu, V = -B with B the constraint
  block of the inverse of the bordered matrix [(n/2) A, C'; C, 0] (A =
  tr(W dS_a W dS_b), W = Sigma^-1, C = dh/dt; A is singular, the scale of
  the factors free without h, the bordered matrix is not), LM_i =
  lambda_i^2 / V_ii, change_i = lambda_i / V_ii; the stepwise test adds
  at each step the constraint of the largest lambda_S' V_SS^-1 lambda_S,
  up to the model's 3 degrees of freedom;
  adding a candidate x (a cross-loading, or CV3N's fixed unit paths
  F2,F1 and F3,F2 at 1): its score s = -(n/2) tr(W (Sigma - C) W
  dSigma_x), the bordered matrix over the parameters and x, LM = s^2
  [M^-1]_xx, change = s [M^-1]_xx.

Run as: cv_define_lm_reference.py cv1n | cv3n [group2] (group2: the
second group's moments of the two-group CV1N run).
nonlinear_zavcalc_test.cpp holds its output.
"""
import math
import sys

from lm_groups_reference import det, inv, mm, tr

S0 = [[2.25, 2.05, 2.15], [2.05, 2.01, 1.95], [2.15, 1.95, 2.25]]
MEANS = [4.5, 5.3, 3.5]
N = 10
n = N - 1
DF = 3  # six moments, nine parameters, six constraints
STEP = 1e-6
CS = [[S0[i][j] / (MEANS[i] * MEANS[j]) for j in range(3)] for i in range(3)]


def sigma_cv1n(t, extra):
    """CV1N: Vk = lk Fk, the factors' covariances free; extra: cross-loadings."""
    L = [[t[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    for (i, j), x in extra.items():
        L[i][j] = x
    p11, p21, p22, p31, p32, p33 = t[3:]
    P = [[p11, p21, p31], [p21, p22, p32], [p31, p32, p33]]
    return mm(mm(L, P), [list(r) for r in zip(*L)])


def sigma_cv3n(t, extra):
    """CV3N: Vk = lk Fk, F2 = b21 F1 + D2, F3 = b32 F2 + D3 (b fixed at 1),
    t = (l1, l2, l3, var F1, var D2, var D3); extra: cross-loadings (i, j)
    and the two b's ('b21', 'b32')."""
    L = [[t[i] if i == j else 0.0 for j in range(3)] for i in range(3)]
    b21, b32 = extra.get('b21', 1.0), extra.get('b32', 1.0)
    for k, x in extra.items():
        if isinstance(k, tuple):
            L[k[0]][k[1]] = x
    Bi = [[1.0, 0.0, 0.0], [b21, 1.0, 0.0], [b21 * b32, b32, 1.0]]
    P = [[t[3], 0.0, 0.0], [0.0, t[4], 0.0], [0.0, 0.0, t[5]]]
    SF = mm(mm(Bi, P), [list(r) for r in zip(*Bi)])
    return mm(mm(L, SF), [list(r) for r in zip(*L)])


MODELS = {
    # name: sigma, the free values' map to t, h, start, df, candidates
    'cv1n': (sigma_cv1n,
             lambda v: [1.0 / (1.0 + x) for x in v] + [v[0], v[0], v[1], v[0], v[1], v[2]],
             lambda t: [t[0] * (1 + t[3]) - 1, t[1] * (1 + t[5]) - 1, t[2] * (1 + t[8]) - 1, t[3] - t[4],
                        t[3] - t[6], t[5] - t[7]],
             [0.14, 0.16, 0.22], 3,
             [('V%d,F%d' % (i + 1, j + 1), (i, j), 0.0) for i in range(3) for j in range(3) if i != j]),
    'cv3n': (sigma_cv3n,
             lambda v: [1.0 / (1.0 + v[0]), 1.0 / (1.0 + v[1] + v[0]), 1.0 / (1.0 + v[2] + v[1])] + v,
             lambda t: [t[0] * (1 + t[3]) - 1, t[1] * (1 + t[4] + t[3]) - 1, t[2] * (1 + t[5] + t[4]) - 1],
             [0.44, 0.02, 0.03], 3,
             [('V2,F1', (1, 0), 0.0), ('V3,F1', (2, 0), 0.0), ('F2,F1', 'b21', 1.0), ('F3,F2', 'b32', 1.0)]),
}


def F(sig, t, extra=None):
    Sg = sig(t, extra or {})
    return math.log(det(Sg)) + tr(CS, inv(Sg)) - math.log(det(CS)) - 3


def jac(f, t, k):
    out = []
    for a in range(len(t)):
        up, dn = t[:], t[:]
        up[a] += STEP
        dn[a] -= STEP
        fu, fd = f(up), f(dn)
        out.append([(u - d) / (2 * STEP) for u, d in zip(fu, fd)] if k else (fu - fd) / (2 * STEP))
    return out


def fit(sig, full, v):
    """Newton's method over the free values (central differences)."""
    e, m = 1e-4, len(v)
    f = lambda w: F(sig, full(w))
    for _ in range(50):
        g = [(f([v[b] + (STEP if b == a else 0) for b in range(m)]) -
              f([v[b] - (STEP if b == a else 0) for b in range(m)])) / (2 * STEP) for a in range(m)]
        H = [[0.0] * m for _ in range(m)]
        for a in range(m):
            for b in range(m):
                def at(da, db):
                    w = v[:]
                    w[a] += da
                    w[b] += db
                    return f(w)
                H[a][b] = (at(e, e) - at(e, -e) - at(-e, e) + at(-e, -e)) / (4 * e * e)
        d = [sum(r[k] * g[k] for k in range(m)) for r in inv(H)]
        v = [x - y for x, y in zip(v, d)]
        if max(abs(y) for y in d) < 1e-12:
            break
    return full(v)


def dsigma(sig, t, cand=None):
    """dSigma over the parameters (and the candidate at its value) by
    central differences: each parameter enters Sigma as a polynomial of
    degree two at most, so they are exact but for rounding."""
    out = []
    base = {} if cand is None else {cand[1]: cand[2]}
    for a in range(len(t)):
        up, dn = t[:], t[:]
        up[a] += STEP
        dn[a] -= STEP
        Su, Sd = sig(up, base), sig(dn, base)
        out.append([[(x - y) / (2 * STEP) for x, y in zip(ru, rd)] for ru, rd in zip(Su, Sd)])
    if cand is not None:
        Su, Sd = sig(t, {cand[1]: cand[2] + STEP}), sig(t, {cand[1]: cand[2] - STEP})
        out.append([[(x - y) / (2 * STEP) for x, y in zip(ru, rd)] for ru, rd in zip(Su, Sd)])
    return out


def bordered(sig, t, C, cand=None):
    W = inv(sig(t, {}))
    WdS = [mm(W, m) for m in dsigma(sig, t, cand)]
    K, q, r = len(WdS), len(t), len(C[0])
    M = [[(n / 2.0) * tr(a, b) for b in WdS] + [C[i][k] if i < q else 0.0 for k in range(r)]
         for i, a in enumerate(WdS)]
    for k in range(r):
        M.append([C[i][k] if i < q else 0.0 for i in range(K)] + [0.0] * r)
    return inv(M)


def main(name):
    sig, full, h, start, df, candidates = MODELS[name]
    t = fit(sig, full, start)
    q = len(t)
    print(' '.join('%.7f' % x for x in t) + '  chi-square %.6f' % (n * F(sig, t)))
    g = jac(lambda u: F(sig, u), t, False)
    C = jac(h, t, True)  # C[a][k] = dh_k / dt_a
    r = len(C[0])
    CC = [[sum(C[a][k] * C[a][j] for a in range(q)) for j in range(r)] for k in range(r)]
    rhs = [-sum(C[a][k] * g[a] for a in range(q)) for k in range(r)]
    mu = [sum(x * y for x, y in zip(row, rhs)) for row in inv(CC)]
    res = max(abs(g[a] + sum(C[a][k] * mu[k] for k in range(r))) for a in range(q))
    print('stationarity residual %.1e' % res)
    Mi = bordered(sig, t, C)
    V = [[-Mi[q + k][q + j] for j in range(r)] for k in range(r)]
    lam = [(n / 2.0) * m for m in mu]
    for k in range(r):
        print('release %d: LM %.6f change %.6f' % (k + 1, lam[k] ** 2 / V[k][k], lam[k] / V[k][k]))
    chosen, last = [], 0.0
    while len(chosen) < min(r, df):
        best = None
        for k in range(r):
            if k in chosen:
                continue
            S = chosen + [k]
            Vi = inv([[V[a][b] for b in S] for a in S])
            v = sum(lam[a] * Vi[i][j] * lam[b] for i, a in enumerate(S) for j, b in enumerate(S))
            if best is None or v > best[1]:
                best = (k, v)
        print('  step %d constraint %d cumulative %.6f increment %.6f' %
              (len(chosen) + 1, best[0] + 1, best[1], best[1] - last))
        chosen.append(best[0])
        last = best[1]
    Sg = sig(t, {})
    W = inv(Sg)
    R = mm(mm(W, [[Sg[a][b] - CS[a][b] for b in range(3)] for a in range(3)]), W)
    for cand in candidates:
        s = -(n / 2.0) * tr(R, dsigma(sig, t, cand)[q])
        v = bordered(sig, t, C, cand)[q][q]
        print('add %s: LM %.6f change %.6f' % (cand[0], s * s * v, s * v))


# The second group of the two-group CV1N run (nonlinear_zavcalc_test.cpp):
# each group is fitted under its own generated constraints, so that each
# group's estimates are its one-group fit and the chi-square the sum.
GROUP2 = ([[1.90, 1.40, 1.20], [1.40, 2.10, 1.30], [1.20, 1.30, 1.70]], [4.0, 4.8, 3.9], 12)


def use_group2():
    global S0, MEANS, N, n, CS
    S0, MEANS, N = GROUP2
    n = N - 1
    CS = [[S0[i][j] / (MEANS[i] * MEANS[j]) for j in range(3)] for i in range(3)]


if __name__ == '__main__':
    if len(sys.argv) > 2 and sys.argv[2] == 'group2':
        use_group2()
    main(sys.argv[1] if len(sys.argv) > 1 else 'cv1n')
