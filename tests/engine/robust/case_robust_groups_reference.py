#!/usr/bin/env python3
"""Offline reference of the case-robust statistics of the hs9 halves as two groups.

Plain python (no numpy). CROBUST=100 puts every case of either half inside
d0, so every case weight is 1 and each group's robust moments are its sample
means and covariances (S of divisor n - 1); the model's estimates are then
those of the ordinary ML fit, taken from the independent SEM program's
files (hs9_halves.estimates.csv without constraints, hs9_halves_gvf.*.csv
with the loadings equal). With every weight 1 the estimating equations of
the robust moments, psi_mu = z, psi_sigma = vech(z z') - sigma + sigma / n,
give J = blockdiag(I, (n - 1)/n) and B's covariance block Gamma_N (the
fourth-order moments about the means, divisor n, less the products of the
divisor-n covariances), so Gamma_w = Gamma_N k^2, k = n / (n - 1).

The pieces of each group are those of ../estimation/robust_groups_reference.py
(same conventions: c_a the linearised ML score rows, I_g, V_g, Gamma_g) with
Gamma_w in place of Gamma_N. With n'_g = n_g - 1:
  I = sum n'_g I_g,  Bt = sum n'_g c' Gamma_w c,
  tr(U Gamma_w) = sum_g tr(V_g Gamma_w,g) - tr(I^-1 Bt),
  scaled = T d / tr(U Gamma_w), T = sum_g (n'_g) F_ML,g;
the robust covariance of the estimates takes Var(s_g) = Gamma_w,g / n_g
(the robust moments' sampling covariance):
  Cov = I^-1 (sum_g n'_g^2 / n_g c' Gamma_w c) I^-1,
which for one group is M Delta'W Gamma_w W Delta M / N, the one-group
case-robust standard errors. Without a constraint the residual-based
statistic is the sum of the groups' (n - 1) e'(G - G D (D'G D)^-1 D'G) e,
G = Gamma_w^-1, and the mean- and variance-adjusted statistic
T tr / tr((U Gamma_w)^2) on round(tr^2 / tr((U Gamma_w)^2)) df; with the
loadings equal the same two of the whole run (U_gh = delta_gh V_g -
sqrt(n'_g n'_h) C_g' I^-1_gh C_h, and the residual-based statistic over
the run's parameters), which for the separate halves give those sums
again.
With `nonlinear` the halves with every factor variance 1 are fitted under
the nonlinear constraint h = P2^2 - P3^2 = 0 (P2 group 1's (V2,F1), P3
group 2's (V3,F1)) by ../tests/nonlinear_lm_groups_reference.py's
scoring; the constraint's row c = dh/dt at the estimates bounds the run's
42 parameters, M = I^-1 - I^-1 c (c'I^-1 c)^-1 c'I^-1 takes I^-1's place
in the traces and the sandwich, and the residual-based statistic is taken
over the directions c'd = 0.
Run as: case_robust_groups_reference.py halves | halves-gls | gvf | nonlinear
"""
import csv
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'estimation'))
sys.path.insert(0, os.path.join(here, '..', 'tests'))
import robust_groups_reference as rg  # noqa: E402
from lm_groups_reference import D, fit_gls, inv, mm, tr  # noqa: E402


def case_robust(G):
    """The group's pieces with Gamma_w = Gamma_N k^2 in place of Gamma_N."""
    n = G['n']
    k2 = (n / (n - 1.0)) ** 2
    out = dict(G)
    out['B'] = [[x * k2 for x in r] for r in G['B']]
    out['trVG'] = G['trVG'] * k2
    out['trUG2'] = G['trUG2'] * k2 * k2
    out['TB'] = G['TB'] / k2
    out['G'] = [[x * k2 for x in r] for r in G['G']]
    out['eGe'] = G['eGe'] / k2
    out['h'] = [x / k2 for x in G['h']]
    out['A'] = [[x / k2 for x in r] for r in G['A']]
    return out


def nonlinear():
    from nonlinear_lm_groups_reference import fit
    from lm_groups_reference import cov, read
    t = fit([cov(read('hs9_odd.dat')), cov(read('hs9_even.dat'))])
    est = []
    for g in (1, 2):
        u = t[21 * (g - 1):21 * g]
        for i in range(9):
            est.append(dict(group=g, kind='path', first='V%d' % (i + 1), second='F%d' % (i // 3 + 1), estimate=u[i]))
            est.append(dict(group=g, kind='variance', first='E%d' % (i + 1), second='', estimate=u[9 + i]))
        for k, (a, b) in enumerate(((0, 1), (0, 2), (1, 2))):
            est.append(dict(group=g, kind='covariance', first='F%d' % (a + 1), second='F%d' % (b + 1),
                            estimate=u[18 + k]))
    groups = [case_robust(rg.group(est, g, f, False)) for g, f in ((1, 'hs9_odd.dat'), (2, 'hs9_even.dat'))]
    index = [list(range(21)), list(range(21, 42))]
    c = [0.0] * 42
    c[1], c[23] = 2 * t[1], -2 * t[23]
    M, Bt, _, trace = rg.run_sandwich(groups, index, 42, c)
    Bs = [[0.0] * 42 for _ in range(42)]
    for G, idx in zip(groups, index):
        w = G['n'] - 1
        for a, ia in enumerate(idx):
            for b, ib in enumerate(idx):
                Bs[ia][ib] += w * w / G['n'] * G['B'][a][b]
    C = mm(mm(M, Bs), M)
    T = sum(G['T'] for G in groups)
    df = 90 - 42 + 1
    print('P2 %.7f P3 %.7f' % (t[1], t[23]))
    print('T %.6f df %d trace %.6f scaled %.6f' % (T, df, trace, T * df / trace))
    t2 = rg.run_trace_squared(groups, index, M)
    print('adjusted of the run %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
    print('residual-based of the run %.6f' % rg.run_residual(groups, index, 42, c))
    for g, idx in enumerate(index):
        print('group %d robust se' % (g + 1), ' '.join('%.6f' % math.sqrt(C[i][i]) for i in idx))


def main(which):
    if which == 'nonlinear':
        return nonlinear()
    if which == 'halves-gls':
        # GLS (A = S^-1) at the GLS estimates of each half that
        # lm_groups_reference.py fits; the standard errors printed are
        # those of that weight, not the case-robust route's of GLS.
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [rg.group(fit_gls(est, g, f), g, f, False, True) for g, f in ((1, 'hs9_odd.dat'), (2, 'hs9_even.dat'))]
        shared = False
    elif which == 'halves':
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [rg.group(est, 1, 'hs9_odd.dat', False), rg.group(est, 2, 'hs9_even.dat', False)]
        shared = False
    else:
        est = list(csv.DictReader(open(D + 'hs9_halves_gvf.estimates.csv')))
        groups = [rg.group(est, 1, 'hs9_odd.dat', False), rg.group(est, 2, 'hs9_even.dat', True)]
        shared = True
    groups = [case_robust(G) for G in groups]
    index, k = rg.run_parameters(groups, shared)
    I = [[0.0] * k for _ in range(k)]
    Bt = [[0.0] * k for _ in range(k)]
    Bs = [[0.0] * k for _ in range(k)]
    for G, idx in zip(groups, index):
        w = G['n'] - 1
        for a, ia in enumerate(idx):
            for b, ib in enumerate(idx):
                I[ia][ib] += w * G['I'][a][b]
                Bt[ia][ib] += w * G['B'][a][b]
                Bs[ia][ib] += w * w / G['n'] * G['B'][a][b]
    Ii = inv(I)
    C = mm(mm(Ii, Bs), Ii)
    trace = sum(G['trVG'] for G in groups) - tr(Ii, Bt)
    T = sum(G['T'] for G in groups)
    df = 45 * len(groups) - k
    print('T %.6f df %d trace %.6f scaled %.6f' % (T, df, trace, T * df / trace))
    # The residual-based statistic and tr((U Gamma_w)^2) of the run, with
    # Gamma_w in the groups' pieces.
    print('residual-based of the run %.6f' % rg.run_residual(groups, index, k))
    t2 = rg.run_trace_squared(groups, index, Ii)
    print('adjusted of the run %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
    if not shared:
        t2 = sum(G['trUG2'] for G in groups)
        print('adjusted %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
        print('residual-based %.6f' % sum(G['TB'] for G in groups))
    for g, idx in enumerate(index):
        print('group %d robust se' % (g + 1), ' '.join('%.6f' % math.sqrt(C[i][i]) for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
