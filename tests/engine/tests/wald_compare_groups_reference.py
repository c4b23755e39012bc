#!/usr/bin/env python3
"""Offline reference of the Wald comparison (COMPARE=YES) of the hs9 halves
as two groups.

Plain python (no numpy): the hs9 model (factor variances 1, loadings,
error variances and factor covariances free) fitted by ML to each half
(divisor n - 1, T = (n - 1) F_ML) by Fisher scoring, from the estimates
of an independent SEM program (hs9_halves.estimates.csv); the two groups
share no parameter, so a model's chi-square is the sum of the halves'.
The comparison drops group 1's (F3,F1) and group 2's (F3,F2): each half
is fitted again without its covariance. Printed: each half's T of both
models, the sums (the two models' chi-squares), their difference on 2
degrees of freedom and its upper chi-square tail, exp(-x / 2).
"""
import csv
import math

from lm_groups_reference import D, cov, det, dsig, inv, mm, model, read, sigma, tr, get_value, put_value


def fit(f, est, g, dropped):
    S, n = cov(read(f))
    L, P, psi = model(est, g)
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    free += [('evar', i, i) for i in range(9)]
    free += [q for q in (('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)) if q != dropped]
    if dropped is not None:
        put_value((L, P, psi), dropped, 0.0)
    for _ in range(200):
        Sg = sigma(L, P, psi)
        W = inv(Sg)
        WdS = [mm(W, dsig(L, P, q)) for q in free]
        WRW = mm(mm(W, [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]), W)
        I = [[0.5 * tr(A, B) for B in WdS] for A in WdS]
        s = [0.5 * tr(WRW, dsig(L, P, q)) for q in free]
        step = [sum(a * b for a, b in zip(row, s)) for row in inv(I)]
        for q, d in zip(free, step):
            put_value((L, P, psi), q, get_value((L, P, psi), q) + d)
        if max(abs(x) for x in step) < 1e-12:
            break
    Sg = sigma(L, P, psi)
    return (n - 1) * (math.log(det(Sg)) + tr(S, inv(Sg)) - math.log(det(S)) - 9)


def main():
    est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
    halves = ((1, 'hs9_odd.dat', ('fcov', 0, 2)), (2, 'hs9_even.dat', ('fcov', 1, 2)))
    full = [fit(f, est, g, None) for g, f, _ in halves]
    reduced = [fit(f, est, g, q) for g, f, q in halves]
    for (g, _, _), a, b in zip(halves, full, reduced):
        print('group %d: T %.6f, without its covariance %.6f' % (g, a, b))
    t1, t2 = sum(full), sum(reduced)
    print('model T %.6f on 48 df; reduced T %.6f on 50 df' % (t1, t2))
    d = t2 - t1
    print('difference %.6f on 2 df, upper tail %.7f' % (d, math.exp(-d / 2)))


if __name__ == '__main__':
    main()
