#!/usr/bin/env python3
"""Offline reference of METHOD=LS,ROBUST on the hs9 halves as two groups.

Plain python (no numpy). The script fits the LS model itself: Gauss-Newton
on F = sum_g (n_g - 1) 1/2 tr((S_g - Sigma_g)^2) over the run's parameters
from the ML estimates of an independent SEM program (S_g with divisor
n_g - 1), the loadings one parameter for both halves under SET = GVF.
At the LS estimates robust_groups_reference.group(..., ls=True) gives each
group's pieces with the LS weight-defining matrix A = I: I_g = 1/2
tr(dS_a dS_b), the score rows c_a = W Delta_a, V_g = W the LS weight and
Gamma_g (fourth-order moments about the means, divisor n_g, less the
products of the divisor-n_g covariances); the run's sandwich Cov = I^-1 B
I^-1 with I, B summed with n_g - 1: the LS estimator's own covariance,
its robust standard errors.
The printed LS chi-square is the normal-theory one at the LS estimates:
sum_g (n_g - 1) F_ML,g less the one-step improvement G'J^-1 G (G = sum_g
(n_g - 1) c_g'e_g, J = sum_g (n_g - 1) I_g, in the weight of Sigma_g^-1),
which the script forms too. Its traces are taken in that metric:
group(..., ls=False) at the LS estimates (A = Sigma_g^-1 there) gives
tr(U Gamma) = sum_g tr(V_g Gamma_g) - tr(J^-1 B_V) and tr((U Gamma)^2) of
the whole run, as robust_groups_reference.py forms them; the
residual-based statistic is Browne's, of neither weight. The independence
model of a group is diag(S_g) by LS and ML alike and prints ML's
chi-square, so its trace is in the metric of diag(S_g)^-1: U0 = W0 less
its variance rows, tr(U0 Gamma) the sum over the covariances of
Gamma_(ij),(ij) / (s_ii s_jj). Prints T, the traces, the ratios the
run's statistics make with T (scaled T df / tr(U Gamma), adjusted
T tr / tr((U Gamma)^2) on round(tr^2 / tr((U Gamma)^2)) df), the
residual-based statistic, the independence trace and each group's
estimates and robust standard errors (order: loadings, group 2's factor
variances under gvf, error variances, factor covariances). It refits
with every variable times 10 and checks that T, the traces and the
scaled statistic stay.
Run as: ls_robust_groups_reference.py halves | gvf
"""
import csv
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests'))
sys.path.insert(0, os.path.join(here, '..', 'estimation'))
from lm_groups_reference import D, cov, dsig, get_value, inv, model, put_value, read, sigma, tr  # noqa: E402
import robust_groups_reference  # noqa: E402
from robust_groups_reference import (PAIRS, fourth_moments, group, run_parameters, run_residual,  # noqa: E402
                                      run_sandwich, run_trace_squared)
import lm_groups_reference  # noqa: E402

FILES = ((1, 'hs9_odd.dat'), (2, 'hs9_even.dat'))
KINDS = {'path': ('path', 'V%d', 'F%d'), 'fvar': ('variance', 'F%d', 'F%d'), 'evar': ('variance', 'E%d', 'E%d'),
         'fcov': ('covariance', 'F%d', 'F%d')}


def free_of(L, var_free):
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    if var_free:
        free += [('fvar', j, j) for j in range(3)]
    return free + [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]


def fit_ls(est, var_free, shared):
    """The LS estimates of both halves as rows of an estimates file."""
    data = [cov(read(f)) for _, f in FILES]
    mods = [list(model(est, g)) for g, _ in FILES]
    free = [free_of(mods[g][0], var_free[g]) for g in range(2)]
    keys = [[q if (shared and q[0] == 'path') else (g, q) for q in free[g]] for g in range(2)]
    names = []
    for ks in keys:
        names += [k for k in ks if k not in names]
    for _ in range(100):
        gr = [0.0] * len(names)
        I = [[0.0] * len(names) for _ in names]
        for g in range(2):
            (S, n), (L, P, psi) = data[g], mods[g]
            Sg = sigma(L, P, psi)
            R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
            dS = [dsig(L, P, q) for q in free[g]]
            idx = [names.index(k) for k in keys[g]]
            for a, ia in enumerate(idx):
                gr[ia] += (n - 1) * tr(R, dS[a])
                for b, ib in enumerate(idx):
                    I[ia][ib] += (n - 1) * tr(dS[a], dS[b])
        step = [sum(x * y for x, y in zip(row, gr)) for row in inv(I)]
        for g in range(2):
            for q, k in zip(free[g], keys[g]):
                put_value(mods[g], q, get_value(mods[g], q) + step[names.index(k)])
        if max(abs(x) for x in step) < 1e-13:
            break
    rows = []
    for g in range(2):
        for q in free[g]:
            kind, a, b = KINDS[q[0]]
            rows.append(dict(group=str(g + 1), kind=kind, first=a % (q[1] + 1), second=b % (q[2] + 1),
                             estimate=repr(get_value(mods[g], q))))
    return rows


def scaled_read(k):
    """read() with every variable times k."""
    def r(f):
        return [[k * x for x in row] for row in lm_groups_reference.read(f)]
    return r


def analyse(which, k):
    global read
    read = robust_groups_reference.read = scaled_read(k)
    shared = which == 'gvf'
    name = 'hs9_halves_gvf.estimates.csv' if shared else 'hs9_halves.estimates.csv'
    est = list(csv.DictReader(open(D + name)))
    # The start values in the units of the rescaled variables.
    for r in est:
        f = k if r['kind'] == 'path' else k * k if r['kind'] == 'variance' and r['first'][0] == 'E' else 1.0
        r['estimate'] = repr(f * float(r['estimate']))
    var_free = (False, shared)
    est = fit_ls(est, var_free, shared)
    groups = [group(est, g, f, var_free[g - 1], ls=True) for g, f in FILES]
    index, k_par = run_parameters(groups, shared)
    _, _, C, _ = run_sandwich(groups, index, k_par)
    # The normal-theory metric of the printed chi-square.
    normal = [group(est, g, f, var_free[g - 1]) for g, f in FILES]
    Ji, _, _, trace = run_sandwich(normal, index, k_par)
    t2 = run_trace_squared(normal, index, Ji)
    G = [0.0] * k_par
    for Gn, idx, (g, f) in zip(normal, index, FILES):
        S, n = cov(read(f))
        L, P, psi = model(est, g)
        Sg = sigma(L, P, psi)
        e = [S[i][j] - Sg[i][j] for (i, j) in PAIRS]
        for a, ia in enumerate(idx):
            G[ia] += (n - 1) * sum(x * y for x, y in zip(Gn['c'][a], e))
    T = sum(Gn['T'] for Gn in normal) - sum(G[a] * Ji[a][b] * G[b] for a in range(k_par) for b in range(k_par))
    df = 45 * len(groups) - k_par
    diagonal = 0.0
    for _, f in FILES:
        X = read(f)
        S, _ = cov(X)
        Gm = fourth_moments(X)
        diagonal += sum(Gm[a][a] / (S[i][i] * S[j][j]) for a, (i, j) in enumerate(PAIRS) if i != j)
    return dict(est=est, index=index, C=C, T=T, df=df, trace=trace, t2=t2, diagonal=diagonal,
                residual=run_residual(groups, index, k_par))


def main(which):
    res = {k: analyse(which, k) for k in (1, 10)}
    r = res[1]
    for k in (1, 10):
        x = res[k]
        print('k = %2d: T %.8f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f tr(U0 Gamma) %.8f scaled %.8f' %
              (k, x['T'], x['trace'], x['t2'], x['diagonal'], x['T'] * x['df'] / x['trace']))
        for key in ('T', 'trace', 't2', 'diagonal'):
            assert abs(x[key] - r[key]) < 1e-7 * abs(r[key]), (k, key, x[key], r[key])
    T, df, trace, t2 = r['T'], r['df'], r['trace'], r['t2']
    print('T %.8f df %d tr(U Gamma) %.8f scaled/T %.8f' % (T, df, trace, df / trace))
    print('tr((U Gamma)^2) %.8f adjusted/T %.8f adjusted df %d' % (t2, trace / t2, int(trace * trace / t2 + 0.5)))
    print('residual-based %.6f' % r['residual'])
    print('independence tr(U0 Gamma), metric diag(S)^-1, %.8f on %d df' % (r['diagonal'], 36 * len(FILES)))
    for g, idx in enumerate(r['index']):
        mine = [x for x in r['est'] if x['group'] == str(g + 1)]
        print('group %d estimates' % (g + 1), ' '.join('%.8f' % float(x['estimate']) for x in mine))
        print('group %d robust se' % (g + 1), ' '.join('%.8f' % math.sqrt(r['C'][i][i]) for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
