#!/usr/bin/env python3
"""Offline reference of the Wald tests of poldem_sem.zav: the test for
dropping parameters and the a priori test of user constants.

Plain python (no numpy). poldem.dat (S of divisor n - 1, N = 75) and the
model of poldem_sem.zav,
  V1 = F2 + E1, V2-V4 = l F2 + E, V5 = F3 + E5, V6-V8 = l F3 + E,
  V9 = F1 + E9, V10-V11 = l F1 + E, F2 = g21 F1 + D2,
  F3 = g31 F1 + b32 F2 + D3,
the error covariances E1,E5 E2,E4 E2,E6 E3,E7 E4,E8 E6,E8 free, at the
estimates of an independent SEM program (poldem_sem_ml.estimates.csv).
Sigma = L (I - B)^-1 Psi (I - B)^-T L' + Theta, dSigma by central
differences (h 1e-6), the expected information I = (N - 1)/2 tr(Sigma^-1
dSigma_a Sigma^-1 dSigma_b) and the covariance of the estimates Cov =
I^-1. Its standard errors are the reference file's se (the largest
relative difference is printed), and the simultaneous process of
wald_robust_groups_reference.py over every free parameter reproduces the
reference's steps (poldem_sem_ml.wald_steps.csv, printed beside them).
The a priori process takes theta - c over the entries
(E8,E4):0.5, (E7,E3):0.5, (E5,E1):1.0, (D3,D3):0 and enters each, the
smallest increment first. Prints each step: label, cumulative chi-square,
df, increment and the two probabilities. lm_wald_zavcalc_test.cpp holds
its output.
"""
import csv
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lm_groups_reference import D, cov, inv, mm, read, tr  # noqa: E402
from wald_robust_groups_reference import chi2_sf, simultaneous  # noqa: E402

# Observed variables V1..V11, factors F1..F3 (F1 = IND60, F2 = DEM60, F3 =
# DEM65); loadings fixed at 1 for V1, V5 and V9.
FACTOR = [2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1]
FIXED_LOADING = {1, 5, 9}


def estimates():
    rows = list(csv.DictReader(open(D + 'poldem_sem_ml.estimates.csv')))
    values, se, names = {}, {}, []
    for r in rows:
        key = (r['kind'], r['first'], r['second'])
        values[key], se[key] = float(r['estimate']), float(r['se'])
        names.append(key)
    return values, se, names


def sigma(v):
    B = [[0.0] * 3 for _ in range(3)]
    B[1][0] = v[('path', 'F2', 'F1')]
    B[2][0] = v[('path', 'F3', 'F1')]
    B[2][1] = v[('path', 'F3', 'F2')]
    psi = [[0.0] * 3 for _ in range(3)]
    psi[0][0] = v[('variance', 'F1', 'F1')]
    psi[1][1] = v[('variance', 'D2', 'D2')]
    psi[2][2] = v[('variance', 'D3', 'D3')]
    A = inv([[(1.0 if i == j else 0.0) - B[i][j] for j in range(3)] for i in range(3)])
    phi = mm(mm(A, psi), [list(r) for r in zip(*A)])
    L = [[0.0] * 3 for _ in range(11)]
    for i in range(11):
        f = FACTOR[i]
        L[i][f - 1] = 1.0 if i + 1 in FIXED_LOADING else v[('path', 'V%d' % (i + 1), 'F%d' % f)]
    S = mm(mm(L, phi), [list(r) for r in zip(*L)])
    for (kind, a, b), x in v.items():
        if a[0] != 'E':
            continue
        i, j = int(a[1:]) - 1, int(b[1:]) - 1
        if kind == 'variance':
            S[i][i] += x
        elif kind == 'covariance':
            S[i][j] += x
            S[j][i] += x
    return S


def covariance_of_estimates(v, names, n):
    Si = inv(sigma(v))
    parts = []
    for key in names:
        h = 1e-6
        up, dn = dict(v), dict(v)
        up[key] += h
        dn[key] -= h
        Su, Sd = sigma(up), sigma(dn)
        d = [[(Su[i][j] - Sd[i][j]) / (2 * h) for j in range(11)] for i in range(11)]
        parts.append(mm(Si, d))
    info = [[0.5 * n * tr(a, b) for b in parts] for a in parts]
    return inv(info)


def label(key):
    kind, a, b = key
    return '%s,%s' % (b, a) if kind == 'covariance' else '%s,%s' % (a, b)


def show(title, steps):
    print(title)
    for k, (lab, chi, df, inc) in enumerate(steps, 1):
        print('  %d %-8s %.6f %d %.6f | p %.6f %.6f' % (k, lab, chi, df, inc, chi2_sf(chi, df), chi2_sf(inc, 1)))


def main():
    X = read('poldem.dat')
    _, N = cov(X)
    v, se, names = estimates()
    C = covariance_of_estimates(v, names, N - 1)
    worst = max(abs(C[k][k] ** 0.5 - se[key]) / se[key] for k, key in enumerate(names))
    print('N %d, largest relative difference of the standard errors from the file %.2e' % (N, worst))
    labels = [label(key) for key in names]
    theta = [v[key] for key in names]
    show('simultaneous (PVAL 0.05)', simultaneous(theta, C, labels))
    print('reference steps:')
    for r in csv.DictReader(open(D + 'poldem_sem_ml.wald_steps.csv')):
        print('  %s %s,%s %s %s %s' % (r['step'], r['first'], r['second'], r['chisq'], r['df'], r['increment']))
    constants = {('covariance', 'E4', 'E8'): 0.5, ('covariance', 'E3', 'E7'): 0.5,
                 ('covariance', 'E1', 'E5'): 1.0, ('variance', 'D3', 'D3'): 0.0}
    entries = [names.index(key) for key in constants]
    shifted = [theta[k] - constants.get(key, 0.0) for k, key in enumerate(names)]
    show('a priori, constants (E8,E4):0.5 (E7,E3):0.5 (E5,E1):1.0 (D3,D3):0',
         simultaneous(shifted, C, labels, candidates=entries, every=True))


if __name__ == '__main__':
    main()
