#!/usr/bin/env python3
"""Offline reference of SE=OBSERVED of a correlation structure.

Plain python (no numpy). hs9.dat's correlation matrix R is fitted by the
three-factor model of unit factor variances with a unit diagonal, by ML (the
reweighted form) or GLS, as correlation_groups_reference.py fits each group:
its `terms` give the function
  F = 1/2 tr[(e W)^2] - c' C c,  e = Sigma - R,  c = diag(e W),
  C = (W o V + I)^-1,  W = V^-1 (V = Sigma for ML, R for GLS)
and the gradient g_k = tr(e W D_k W) - 2 c' C x_k (x_k = diag(D_k W)) that
the estimates solve. The observed information is half the derivative of
that gradient in the 12 free values (9 loadings, 3 factor correlations; the
error variances follow the unit diagonal), here by central differences of
g with steps h = 1e-4 max(1, |theta|) and 2h, Richardson-extrapolated and
symmetrised; the standard errors the square roots of the diagonal of
2 H^-1 / (n - 1), H = dg/dtheta. The expected information's would take
the Gauss-Newton H of `terms` instead.
Run as: observed_correlation_reference.py ml | gls. Prints the chi-square
(n - 1) F, then the estimates and the observed standard errors in the order
lambda_1..9, phi_21, phi_31, phi_32. correlation_structure_zavcalc_test.cpp
holds its output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import correlation_groups_reference as cg  # noqa: E402
from correlation_groups_reference import inv  # noqa: E402


def gradient(t, R, ml):
    return cg.terms(t, R, ml)[1]


def observed(t, R, ml):
    q = len(t)
    H = [[0.0] * q for _ in range(q)]
    for k in range(q):
        h = 1e-4 * max(1.0, abs(t[k]))
        d = []
        for step in (h, 2 * h):
            up, down = t[:], t[:]
            up[k] += step
            down[k] -= step
            gu, gd = gradient(up, R, ml), gradient(down, R, ml)
            d.append([(a - b) / (2 * step) for a, b in zip(gu, gd)])
        for j in range(q):
            H[k][j] = (4 * d[0][j] - d[1][j]) / 3
    return [[0.5 * (H[a][b] + H[b][a]) for b in range(q)] for a in range(q)]


def main(which):
    ml = which == 'ml'
    R, n = cg.correlations('hs9.dat')
    chi, est, _ = cg.fit([(R, n), (R, n)], ml, False)
    t = est[0]
    Hi = inv(observed(t, R, ml))
    print('chisq %.9f' % (chi / 2))
    print('estimates', ' '.join('%.9f' % v for v in t))
    print('observed se', ' '.join('%.9f' % (2 * Hi[a][a] / (n - 1)) ** 0.5 for a in range(len(t))))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml')
