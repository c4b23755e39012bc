#!/usr/bin/env python3
"""Offline reference of the hs9 halves as correlation structures with
means (ANALYSIS=CM), the nine intercepts equal across the halves.

Plain python (no numpy). Each group's function is that of
correlation_groups_reference.py for its correlations plus the means' term
  F_g = 1/2 tr[(e W)^2] - c' C c + (m_g - a)' W (m_g - a),
m_g the half's means (divisor n_g), a the shared intercepts and W = R_g^-1
(GLS) or Sigma_g^-1 at the current estimates (ML), held within a
Gauss-Newton step as there. The intercepts enter only the means' term and
the factor model only Sigma_g, so with W held the two separate: the
correlation structures have the separate fits of
correlation_groups_reference.py, and a solves
  sum_g (n_g - 1) W_g (m_g - a) = 0,
a = (sum_g (n_g - 1) W_g)^-1 sum_g (n_g - 1) W_g m_g, with W_g at the
solution. The chi-square is sum_g (n_g - 1) F_g, the intercepts' standard
errors the square roots of the diagonal of (sum_g (n_g - 1) W_g)^-1 (the
means' block of (H / 2)^-1). The independence model (Sigma_g = I, the
intercepts equal) adds to its correlations' value the means' term with
W = I (GLS: R_g^-1) at its own a.
Run as: correlation_means_groups_reference.py ml | gls
Prints the chi-square, the independence chi-square, the intercepts and
their standard errors. several_groups_zavcalc_test.cpp holds its output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from correlation_groups_reference import correlations, fit, independence, inv, sigma  # noqa: E402
from correlation_groups_reference import D  # noqa: E402


def means(f):
    X = [[float(x) for x in line.split()] for line in open(D + f) if line.strip()]
    return [sum(r[j] for r in X) / len(X) for j in range(9)]


def shared_intercepts(weights, ms, ns):
    """a, its standard errors and sum_g (n_g - 1) (m_g - a)' W_g (m_g - a)."""
    A = [[sum((n - 1) * W[i][j] for W, n in zip(weights, ns)) for j in range(9)] for i in range(9)]
    b = [sum((n - 1) * sum(W[i][j] * m[j] for j in range(9)) for W, m, n in zip(weights, ms, ns))
         for i in range(9)]
    Ai = inv(A)
    a = [sum(Ai[i][j] * b[j] for j in range(9)) for i in range(9)]
    q = 0.0
    for W, m, n in zip(weights, ms, ns):
        d = [m[i] - a[i] for i in range(9)]
        q += (n - 1) * sum(d[i] * W[i][j] * d[j] for i in range(9) for j in range(9))
    return a, [Ai[i][i] ** 0.5 for i in range(9)], q


def main(which):
    ml = which == 'ml'
    files = ['hs9_odd.dat', 'hs9_even.dat']
    groups = [correlations(f) for f in files]
    ms = [means(f) for f in files]
    ns = [n for _, n in groups]
    chi, est, _ = fit(groups, ml, False)
    weights = [inv(sigma(t)) if ml else inv(R) for t, (R, _) in zip(est, groups)]
    a, se, q = shared_intercepts(weights, ms, ns)
    identity = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
    null = [identity if ml else inv(R) for R, _ in groups]
    _, _, q0 = shared_intercepts(null, ms, ns)
    print('chisq %.6f independence %.6f' % (chi + q, independence(groups, ml) + q0))
    print('intercepts', ' '.join('%.9f' % v for v in a))
    print('se        ', ' '.join('%.9f' % v for v in se))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml')
