#!/usr/bin/env python3
"""Offline reference of the distribution-free (AGLS) fit of the hs9 halves as
two groups.

Plain python (no numpy). Each half's s (the non-duplicated moments of S,
divisor n - 1) and Gamma (the fourth-order moments about the means, divisor
n, less the products of the n-divisor covariances); the run minimises
T = sum_g (n_g - 1) (s_g - sigma_g)' Gamma_g^-1 (s_g - sigma_g) by
Gauss-Newton steps from the independent program's ML estimates, to a step
below 1e-12; the standard errors are sqrt(diag(I^-1)) with
I = sum_g (n_g - 1) Delta_g' Gamma_g^-1 Delta_g. Prints T, its degrees of
freedom, each group's estimates and standard errors in the order loadings,
factor variances (group 2 of gvf), error variances, factor covariances, and
the independence model's T0: per group the variances v minimising the same
form with Sigma = diag(v), summed.
Run as: agls_groups_reference.py halves | gvf | means | means-equal (halves: no
constraint; gvf: loadings equal across the halves, group 2's factor
variances free; means: the halves with a free intercept of each variable,
the moments s and the means (divisor n), Gamma of (vech of the deviations'
products, the deviations) with the third-order moments as its cross block,
divisor n; the intercepts follow each group's other estimates; the
independence model's means free as well; means-equal: the same with the
intercepts of V4 to V9 equal across the halves, from the groups' own
values, the later group's as the start; those of V1 to V3 equal too would
take E1's variance below 0, to -0.031296).
several_groups_zavcalc_test.cpp holds its output.
"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, cov, dsig, inv, model, read, sigma  # noqa: E402
from robust_groups_reference import PAIRS, fourth_moments  # noqa: E402


def vech(M):
    return [M[i][j] for (i, j) in PAIRS]


def free_list(L, var_free, means=False):
    free = [('mean', i, i) for i in range(9)] if means else []
    free += [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    if var_free:
        free += [('fvar', j, j) for j in range(3)]
    return free + [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]


def place(L, P, psi, q, v, mu=None):
    k, a, b = q
    if k == 'mean':
        mu[a] = v
    elif k == 'path':
        L[a][b] = v
    elif k == 'fvar':
        P[a][a] = v
    elif k == 'evar':
        psi[a] = v
    else:
        P[a][b] = P[b][a] = v


def value(L, P, psi, q, mu=None):
    k, a, b = q
    if k == 'mean':
        return mu[a]
    return L[a][b] if k == 'path' else P[a][a] if k == 'fvar' else psi[a] if k == 'evar' else P[a][b]


def quad(x, A, y):
    return sum(x[p] * sum(A[p][r] * y[r] for r in range(len(y))) for p in range(len(x)))


def independence(Gi, s, n):
    # Sigma = diag(v) (and free means mu): the residual e = s - K v, K
    # selecting the variances (and the means); v = (K'G^-1 K)^-1 K'G^-1 s.
    rows = [PAIRS.index((i, i)) for i in range(9)] + list(range(45, len(s)))
    A = [[Gi[p][q] for q in rows] for p in rows]
    b = [sum(Gi[p][r] * s[r] for r in range(len(s))) for p in rows]
    Ai = inv(A)
    v = [sum(Ai[i][j] * b[j] for j in range(len(rows))) for i in range(len(rows))]
    e = s[:]
    for i, p in enumerate(rows):
        e[p] -= v[i]
    return (n - 1) * quad(e, Gi, e)


def moment_gamma(X):
    # Gamma of (vech(z z'), z), z the deviations from the means, divisor n.
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    G4 = fourth_moments(X)
    third = [[sum(z[p[0]] * z[p[1]] * z[a] for z in Z) / n for a in range(9)] for p in PAIRS]
    second = [[sum(z[a] * z[b] for z in Z) / n for b in range(9)] for a in range(9)]
    G = [row + third[i] for i, row in enumerate(G4)]
    G += [[third[p][a] for p in range(45)] + second[a] for a in range(9)]
    return G, m


def derivative(G, q, means):
    # The moments' derivative: a mean moves its own mean alone.
    if q[0] == 'mean':
        return [0.0] * 45 + [1.0 if a == q[1] else 0.0 for a in range(9)]
    return vech(dsig(G['L'], G['P'], q)) + ([0.0] * 9 if means else [])


def run_parameters(frees, shared):
    """The run's parameters from each group's free list, a parameter of kind
    `shared` ('path' the loadings, 'mean' the intercepts of V4 to V9) shared
    by all groups: their keys and, per group, the run index of each of its
    free parameters."""
    names, index = [], []
    for g, free in enumerate(frees):
        idx = []
        for q in free:
            key = q if q[0] == shared and (shared == 'path' or q[1] >= 3) else (g, q)
            if key not in names:
                names.append(key)
            idx.append(names.index(key))
        index.append(idx)
    return names, index


def start_values(groups, index, k):
    """The run's k parameters at the groups' model values."""
    theta = [0.0] * k
    for G, idx in zip(groups, index):
        for q, i in zip(G['free'], idx):
            theta[i] = value(G['L'], G['P'], G['psi'], q, G.get('mu'))
    return theta


def fit(which):
    """The fit of `which`: the groups (each at the final estimates, with
    its moments s, n, Gamma^-1 and free list), each group's run index of
    its free parameters, the run's parameter keys, their values, the
    inverse information and T."""
    f = 'hs9_halves_gvf.estimates.csv' if which == 'gvf' else 'hs9_halves.estimates.csv'
    means = which in ('means', 'means-equal')
    est = list(csv.DictReader(open(D + f)))
    groups = []
    for g, data, var_free in ((1, 'hs9_odd.dat', False), (2, 'hs9_even.dat', which == 'gvf')):
        X = read(data)
        S, n = cov(X)
        L, P, psi = model(est, g)
        if means:
            G, m = moment_gamma(X)
            groups.append(dict(s=vech(S) + m, n=n, Gi=inv(G), L=L, P=P, psi=psi, mu=m[:],
                               free=free_list(L, var_free, True)))
        else:
            groups.append(dict(s=vech(S), n=n, Gi=inv(fourth_moments(X)), L=L, P=P, psi=psi, mu=None,
                               free=free_list(L, var_free)))
    names, index = run_parameters([G['free'] for G in groups], {'gvf': 'path', 'means-equal': 'mean'}.get(which))
    k = len(names)
    theta = start_values(groups, index, k)
    for _ in range(100):
        I = [[0.0] * k for _ in range(k)]
        h = [0.0] * k
        T = 0.0
        for G, idx in zip(groups, index):
            for q, i in zip(G['free'], idx):
                place(G['L'], G['P'], G['psi'], q, theta[i], G['mu'])
            u = vech(sigma(G['L'], G['P'], G['psi'])) + (G['mu'] if means else [])
            e = [a - b for a, b in zip(G['s'], u)]
            Dl = [derivative(G, q, means) for q in G['free']]
            K = len(u)
            GD = [[sum(G['Gi'][p][r] * d[r] for r in range(K)) for p in range(K)] for d in Dl]
            w = G['n'] - 1
            for a, ia in enumerate(idx):
                h[ia] += w * sum(x * y for x, y in zip(GD[a], e))
                for b, ib in enumerate(idx):
                    I[ia][ib] += w * sum(x * y for x, y in zip(GD[a], Dl[b]))
            T += w * quad(e, G['Gi'], e)
        Ii = inv(I)
        step = [sum(Ii[i][j] * h[j] for j in range(k)) for i in range(k)]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    return groups, index, names, theta, Ii, T


def main(which):
    groups, index, names, theta, Ii, T = fit(which)
    k = len(names)
    T0 = sum(independence(G['Gi'], G['s'], G['n']) for G in groups)
    print('T %.6f df %d T0 %.6f' % (T, sum(len(G['s']) for G in groups) - k, T0))
    for g, idx in enumerate(index):
        print('group %d estimate' % (g + 1), ' '.join('%.6f' % theta[i] for i in idx))
        print('group %d se' % (g + 1), ' '.join('%.6f' % math.sqrt(Ii[i][i]) for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
