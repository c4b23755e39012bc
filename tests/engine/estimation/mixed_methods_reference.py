#!/usr/bin/env python3
"""Offline reference of two groups fitted by different methods: the hs9
halves, the odd-numbered cases by ML and the even-numbered ones by AGLS.

Plain python (no numpy). Each half's S (divisor n - 1) and, for the AGLS
half, Gamma (the fourth-order moments about the means, divisor n, less the
products of the n-divisor covariances). The run minimises
T = (n_1 - 1) F_ML(S_1, Sigma_1) + (n_2 - 1) (s_2 - sigma_2)' Gamma_2^-1
(s_2 - sigma_2), F_ML = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p, by scoring
steps (ML: h_k = w/2 tr(V dSigma_k V (S - Sigma)), I_kl = w/2 tr(V dSigma_k
V dSigma_l), V = Sigma^-1; AGLS: h = w Delta' Gamma^-1 e, I = w Delta'
Gamma^-1 Delta; w = n - 1) from the independent program's ML estimates to a
step below 1e-12; the standard errors are sqrt(diag(I^-1)) of the summed I.
The independence model: the ML half's (n - 1)(sum ln s_ii - ln|S|), the
AGLS half's variances best under its own weight, summed.
Run as: mixed_methods_reference.py halves | gvf | gvf-gls
(halves: no constraint, group 2's factor variances fixed at 1 as group 1's;
also each half fitted alone by its method, whose T add up to the run's;
gvf: the loadings equal across the halves, group 2's factor variances free;
gvf-gls: gvf with the odd half by AGLS and the even half by GLS, F_GLS =
1/2 tr(((S - Sigma) W)^2), W = S^-1, its terms those of ML with V = W, its
independence model (n - 1) 1/2 tr((I - D W)^2), (W o W) d = diag(W)).
Prints T, its degrees of freedom, T0, and each group's estimates and
standard errors in the order loadings, factor variances (gvf's group 2),
error variances, factor covariances. several_groups_zavcalc_test.cpp holds
its output.
"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from agls_groups_reference import free_list, independence, place, quad, run_parameters, start_values, vech  # noqa: E402
from lm_groups_reference import D, cov, det, dsig, inv, mm, model, read, sigma, tr  # noqa: E402
from robust_groups_reference import fourth_moments  # noqa: E402


def groups_of(which):
    f = 'hs9_halves.estimates.csv' if which == 'halves' else 'hs9_halves_gvf.estimates.csv'
    est = list(csv.DictReader(open(D + f)))
    groups = []
    methods = ('AGLS', 'GLS') if which == 'gvf-gls' else ('ML', 'AGLS')
    for g, data, method in ((1, 'hs9_odd.dat', methods[0]), (2, 'hs9_even.dat', methods[1])):
        X = read(data)
        S, n = cov(X)
        L, P, psi = model(est, g)
        G = dict(S=S, s=vech(S), n=n, L=L, P=P, psi=psi, method=method,
                 free=free_list(L, which != 'halves' and g == 2))
        if method == 'AGLS':
            G['Gi'] = inv(fourth_moments(X))
        groups.append(G)
    return groups


def contribution(G, h, I, idx):
    """Adds the group's scoring terms to h and I at its current model and
    returns its share of T."""
    w = G['n'] - 1
    Sg = sigma(G['L'], G['P'], G['psi'])
    dS = [dsig(G['L'], G['P'], q) for q in G['free']]
    if G['method'] in ('ML', 'GLS'):
        V = inv(Sg) if G['method'] == 'ML' else inv(G['S'])
        E = [[G['S'][i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
        VE = mm(V, E)
        VD = [mm(V, d) for d in dS]
        for a, ia in enumerate(idx):
            h[ia] += 0.5 * w * tr(VD[a], VE)
            for b, ib in enumerate(idx):
                I[ia][ib] += 0.5 * w * tr(VD[a], VD[b])
        if G['method'] == 'GLS':
            return w * 0.5 * tr(mm(E, V), mm(E, V))
        F = math.log(det(Sg)) + tr(G['S'], V) - math.log(det(G['S'])) - 9
        return w * F
    e = [a - b for a, b in zip(G['s'], vech(Sg))]
    Dl = [vech(d) for d in dS]
    K = len(e)
    GD = [[sum(G['Gi'][p][r] * d[r] for r in range(K)) for p in range(K)] for d in Dl]
    for a, ia in enumerate(idx):
        h[ia] += w * sum(x * y for x, y in zip(GD[a], e))
        for b, ib in enumerate(idx):
            I[ia][ib] += w * sum(x * y for x, y in zip(GD[a], Dl[b]))
    return w * quad(e, G['Gi'], e)


def fit(groups, shared):
    names, index = run_parameters([G['free'] for G in groups], shared)
    k = len(names)
    theta = start_values(groups, index, k)
    for _ in range(200):
        I = [[0.0] * k for _ in range(k)]
        h = [0.0] * k
        T = 0.0
        for G, idx in zip(groups, index):
            for q, i in zip(G['free'], idx):
                place(G['L'], G['P'], G['psi'], q, theta[i])
            T += contribution(G, h, I, idx)
        Ii = inv(I)
        step = [sum(Ii[i][j] * h[j] for j in range(k)) for i in range(k)]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    return index, theta, Ii, T, k


def independence_of(G):
    if G['method'] == 'ML':
        return (G['n'] - 1) * (sum(math.log(G['S'][i][i]) for i in range(9)) - math.log(det(G['S'])))
    if G['method'] == 'GLS':
        W = inv(G['S'])
        WW = inv([[W[i][j] ** 2 for j in range(9)] for i in range(9)])
        d = [sum(WW[i][j] * W[j][j] for j in range(9)) for i in range(9)]
        R = [[(1.0 if i == j else 0.0) - d[i] * W[i][j] for j in range(9)] for i in range(9)]
        return (G['n'] - 1) * 0.5 * tr(R, R)
    return independence(G['Gi'], G['s'], G['n'])


def main(which):
    groups = groups_of(which)
    shared = None if which == 'halves' else 'path'
    index, theta, Ii, T, k = fit(groups, shared)
    T0 = sum(independence_of(G) for G in groups)
    print('T %.6f df %d T0 %.6f' % (T, 45 * len(groups) - k, T0))
    for g, idx in enumerate(index):
        print('group %d estimate' % (g + 1), ' '.join('%.6f' % theta[i] for i in idx))
        print('group %d se' % (g + 1), ' '.join('%.6f' % math.sqrt(Ii[i][i]) for i in idx))
    if which == 'halves':
        # Each half alone by its own method.
        for G in groups_of(which):
            print('alone group %s T %.6f' % (G['method'], fit([G], None)[3]))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
