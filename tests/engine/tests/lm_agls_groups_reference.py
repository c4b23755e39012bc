#!/usr/bin/env python3
"""Offline reference of the LM test after AGLS of the hs9 halves as two
groups.

Plain python (no numpy). agls_groups_reference.py fits the groups itself
(gvf: the loadings equal across the halves, group 2's factor variances
free, T 149.832027 on 54 df; means: the halves with a free intercept of
each variable and nothing shared; means-equal: the intercepts of V4 to V9
equal across the halves, T 146.804640 on 54 df). At its estimates each group's scores and
information over the run's parameters and the candidates are
    s = sum_g (n_g - 1) Delta_g' Gamma_g^-1 e_g,
    I = sum_g (n_g - 1) Delta_g' Gamma_g^-1 Delta_g,
e_g = s_g - sigma_g, Gamma_g the group's own fourth-order moments (the
estimation's weight). A candidate is a fixed loading of one group (its
derivative column in that group alone); its LM = s_c^2 / v and its change
s_c / v, with s_c and v its score and information conditional on the run's
parameters. Releasing the k-th cross-group constraint, (1,Vi,Fj) -
(2,Vi,Fj) = 0 (or (1,Vi,V999) - (2,Vi,V999) = 0), frees group 2's
parameter from the shared one: its column is group 2's derivative of that
parameter; LM = s_c^2 / v as above, the change of the constraint's left
side -s_c / v. Then the forward steps over the
candidates significant alone: each step enters the one that maximises
s_A' C_AA^-1 s_A (C the conditional information), while its increment is
significant at 0.05; over the constraints every one, each step the
largest.
Run as: lm_agls_groups_reference.py gvf | means | means-equal.
lm_wald_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'estimation'))
from agls_groups_reference import derivative, fit, place, vech  # noqa: E402
from lm_groups_reference import inv, sigma  # noqa: E402


def columns_and_scores(groups, index, k, extra):
    """Scores and information over the run's k parameters and the extra
    columns (group number 0-based, parameter key)."""
    K = k + len(extra)
    s = [0.0] * K
    I = [[0.0] * K for _ in range(K)]
    for g, (G, idx) in enumerate(zip(groups, index)):
        means = G['mu'] is not None
        u = vech(sigma(G['L'], G['P'], G['psi'])) + (G['mu'] if means else [])
        e = [a - b for a, b in zip(G['s'], u)]
        cols = [(i, derivative(G, q, means)) for q, i in zip(G['free'], idx)]
        cols += [(k + x, derivative(G, q, means)) for x, (h, q) in enumerate(extra) if h == g]
        n = len(u)
        GD = [(i, [sum(G['Gi'][p][r] * d[r] for r in range(n)) for p in range(n)], d) for i, d in cols]
        w = G['n'] - 1
        for ia, ya, _ in GD:
            s[ia] += w * sum(x * y for x, y in zip(ya, e))
            for ib, _, db in GD:
                I[ia][ib] += w * sum(x * y for x, y in zip(ya, db))
    return s, I


def conditional(s, I, k):
    """The candidates' scores and information conditional on the first k."""
    K = len(s)
    Fi = inv([r[:k] for r in I[:k]])
    A = [[sum(I[c][i] * Fi[i][j] for i in range(k)) for j in range(k)] for c in range(k, K)]
    sc = [s[c] - sum(A[c - k][j] * s[j] for j in range(k)) for c in range(k, K)]
    C = [[I[c][d] - sum(A[c - k][j] * I[j][d] for j in range(k)) for d in range(k, K)] for c in range(k, K)]
    return sc, C


def forward(sc, C, names, significant=True):
    chi = [sc[c] ** 2 / C[c][c] if C[c][c] > 1e-9 else 0.0 for c in range(len(sc))]
    sig = [c for c in range(len(sc)) if chi[c] > 0 and math.erfc(math.sqrt(chi[c] / 2)) <= 0.05]
    if not significant:
        sig = list(range(len(sc)))
    chosen, total = [], 0.0
    while True:
        best = None
        for c in sig:
            if c in chosen:
                continue
            A = chosen + [c]
            Ci = inv([[C[a][b] for b in A] for a in A])
            joint = sum(sc[a] * Ci[x][y] * sc[b] for x, a in enumerate(A) for y, b in enumerate(A))
            if best is None or joint > best[0]:
                best = (joint, c)
        if best is None or (significant and math.erfc(math.sqrt(max(best[0] - total, 0) / 2)) > 0.05):
            break
        chosen.append(best[1])
        print('STEP %d %s %.6f %.6f' % (len(chosen), names[best[1]], best[0], best[0] - total))
        total = best[0]


def main(which):
    groups, index, names, theta, _, T = fit(which)
    k = len(names)
    for G, idx in zip(groups, index):
        for q, i in zip(G['free'], idx):
            place(G['L'], G['P'], G['psi'], q, theta[i], G['mu'])
    print('T %.6f' % T)
    # The candidates: each group's fixed loadings.
    extra = [(g, ('path', i, j)) for g, G in enumerate(groups) for i in range(9) for j in range(3)
             if G['L'][i][j] == 0]
    labels = ['%d,V%d,F%d' % (g + 1, q[1] + 1, q[2] + 1) for g, q in extra]
    s, I = columns_and_scores(groups, index, k, extra)
    print('max |s| of the free parameters %.2e' % max(abs(x) for x in s[:k]))
    sc, C = conditional(s, I, k)
    for c, name in enumerate(labels):
        print('%s %.6f %.6f' % (name, sc[c] ** 2 / C[c][c], sc[c] / C[c][c]))
    forward(sc, C, labels)
    shared = {'gvf': 'path', 'means-equal': 'mean'}.get(which)
    if shared is None:
        return
    # The constraints: group 2's shared parameters on their own.
    loads = [q for q in groups[1]['free'] if q in names]
    extra = [(1, q) for q in loads]
    s, I = columns_and_scores(groups, index, k, extra)
    sc, C = conditional(s, I, k)
    cons = ['CONSTR %d' % (c + 1) for c in range(len(loads))]
    for c, name in enumerate(cons):
        print('%s %.6f %.6f' % (name, sc[c] ** 2 / C[c][c], -sc[c] / C[c][c]))
    forward(sc, C, cons, False)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'gvf')
