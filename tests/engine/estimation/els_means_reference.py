#!/usr/bin/env python3
"""Offline reference of ELS (elliptical least squares) with a mean
structure, in plain python (no numpy).

hs9's three-factor model with an intercept of each variable
(ANALYSIS=MOMENT) and E1's variance held at 0.5 (with every error
variance free the trace term vanishes at the estimates), the factors'
means 0, so mu = nu. Per group, with S the covariances (divisor n - 1), m
the means and E = Sigma - S:
    Q = 1/2 tr(E E) + sum_i (nu_i - m_i)^2,
    z = tr(E),
    F = a Q - c2 z^2,
a = 1/(kappa + 1), c2 = kappa/(4(kappa + 1)^2 + 2 p kappa (kappa + 1)),
p = 9 (the measured variables), kappa Mardia's b2,p/(p(p + 2)) - 1 of the
group's cases. The trace runs over the central covariances: over the raw
moments' diagonal, (Sigma_ii + nu_i^2) - (S_ii + m_i^2), z would hold
2 m_i (nu_i - m_i) + (nu_i - m_i)^2, F would change with the origin of the
variables and fall without bound as the intercepts grow (-c2 z^2 is
quartic in them; on hs9 its Hessian in the intercepts is already
indefinite at the means).
T = sum_g (n_g - 1) F_g is minimised by Gauss-Newton steps (information
a I - 2 c2 t t', I_ab = tr(dS_a dS_b) + 2 dnu_a'dnu_b, t_a = tr(dS_a))
until the gradient of T is below 1e-10.
Run as: els_means_reference.py one | gvv (one: hs9.dat alone with V1's
intercept held at 5; gvv: the hs9 halves as two groups, the loadings and
the intercepts equal, group 2's factor variances free; both from the
reference ML estimates and the means).
Prints per group kappa, then T and its df, then per group the estimates
in the order intercepts, loadings, factor variances (group 2), error
variances (E2 to E9), factor covariances. several_groups_zavcalc_test.cpp
(gvv) and weighted_fit_zavcalc_test.cpp (one) hold its output.
"""
import csv
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, cov, dsig, inv, model, read, sigma  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_groups_reference import free_list, place, start_values  # noqa: E402
from weighted_fit_reference import mardia_kappa  # noqa: E402


def pieces(G, q):
    """dSigma and dnu of parameter q."""
    if q[0] == 'mean':
        return [[0.0] * 9 for _ in range(9)], [1.0 if i == q[1] else 0.0 for i in range(9)]
    return dsig(G['L'], G['P'], q), [0.0] * 9


def fit(groups, index, k):
    theta = start_values(groups, index, k)
    for _ in range(500):
        info = [[0.0] * k for _ in range(k)]
        grad = [0.0] * k
        T = 0.0
        for G, idx in zip(groups, index):
            w = G['n'] - 1
            a, c2, S, m, mu = G['a'], G['c2'], G['S'], G['m'], G['mu']
            for q, i in zip(G['free'], idx):
                place(G['L'], G['P'], G['psi'], q, theta[i], mu)
            Sg = sigma(G['L'], G['P'], G['psi'])
            E = [[Sg[i][j] - S[i][j] for j in range(9)] for i in range(9)]
            em = [mu[i] - m[i] for i in range(9)]
            z = sum(E[i][i] for i in range(9))
            Q = 0.5 * sum(E[i][j] ** 2 for i in range(9) for j in range(9)) + sum(x * x for x in em)
            T += w * (a * Q - c2 * z * z)
            d = [pieces(G, q) for q in G['free']]
            t = [sum(dS[i][i] for i in range(9)) for dS, dn in d]
            for (dS, dn), ta, ia in zip(d, t, idx):
                dQ = sum(E[i][j] * dS[i][j] for i in range(9) for j in range(9)) + 2 * sum(
                    x * y for x, y in zip(em, dn))
                grad[ia] += w * (a * dQ - 2 * c2 * z * ta)
                for (eS, en), tb, ib in zip(d, t, idx):
                    I = sum(dS[i][j] * eS[i][j] for i in range(9) for j in range(9)) + 2 * sum(
                        x * y for x, y in zip(dn, en))
                    info[ia][ib] += w * (a * I - 2 * c2 * ta * tb)
        if max(abs(x) for x in grad) < 1e-10:
            break
        Ii = inv(info)
        theta = [th - sum(x * y for x, y in zip(row, grad)) for th, row in zip(theta, Ii)]
    return T, theta


def main(which):
    if which == 'one':
        sets = [('hs9_cfa_ml.estimates.csv', 1, 'hs9.dat', False)]
    else:
        sets = [('hs9_halves_gvf.estimates.csv', 1, 'hs9_odd.dat', False),
                ('hs9_halves_gvf.estimates.csv', 2, 'hs9_even.dat', True)]
    groups = []
    for f, g, data, var_free in sets:
        X = read(data)
        S, n = cov(X)
        m = [sum(r[j] for r in X) / n for j in range(9)]
        est = [dict(r, group=r.get('group', '1')) for r in csv.DictReader(open(D + f))]
        L, P, psi = model(est, g)
        # E1's variance held at 0.5: with every error variance free the
        # trace term vanishes at the LS-type minimum (z = 0 there) and the
        # intercepts would stay at the means.
        psi[0] = 0.5
        held = [('evar', 0, 0)] + ([('mean', 0, 0)] if which == 'one' else [])
        free = [q for q in free_list(L, var_free, True) if q not in held]
        mu = [5.0] + m[1:] if which == 'one' else m[:]
        kappa = mardia_kappa(X, S)
        groups.append(dict(S=S, n=n, m=m, mu=mu, L=L, P=P, psi=psi, free=free,
                           a=1 / (kappa + 1), c2=kappa / (4 * (kappa + 1) ** 2 + 18 * kappa * (kappa + 1))))
        print('group %d kappa %.6f' % (g, kappa))
    # The run's parameters: the loadings and the intercepts shared by the groups.
    names, index = [], []
    for g, G in enumerate(groups):
        idx = []
        for q in G['free']:
            key = q if q[0] in ('path', 'mean') else (g, q)
            if key not in names:
                names.append(key)
            idx.append(names.index(key))
        index.append(idx)
    T, theta = fit(groups, index, len(names))
    print('T %.6f df %d' % (T, 54 * len(groups) - len(names)))
    for g, idx in enumerate(index):
        print('group %d estimate' % (g + 1), ' '.join('%.6f' % theta[i] for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'gvv')
