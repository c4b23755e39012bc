#!/usr/bin/env python3
"""Offline reference of PLSE1 of correlation structures, one group and two.

Plain python (no numpy). Each group's correlation matrix is exact: the
three-factor model with loadings LOADINGS[g] and factor correlations
PHI[g] (F2,F1, F3,F1, F3,F2), unit diagonal; n = 151 and 150 cases.
PLSE1 of a measurement model (no coefficient among factors, so its first
stage moves nothing): Wold's composite estimates (Mode A, centroid scheme,
composite-indicator correlations as loadings, the composites' correlations
as the factor correlations: partial_least_squares_reference.py's pls, mode
1), then a single Gauss-Newton step of the ML correlation-structure
function sum_g (n_g - 1) F_g with W = Sigma^-1 and C = (W o Sigma + I)^-1
at the composite estimates (correlation_groups_reference.py's terms): step
= -H^-1 gradient, taken whole. The chi-square is sum_g (n_g - 1) F_g
after the step, W and C re-formed there. The groups share no parameter,
so the two-group values are each group's own. Prints, per group, the
composite estimates, the values after the step (loadings, then F2,F1,
F3,F1, F3,F2) and (n_g - 1) F_g; then the joint chi-square.
Run as: plse1_reference.py. several_groups_zavcalc_test.cpp and
partial_least_squares_test.cpp hold its output.
"""
import contextlib
import io
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from correlation_groups_reference import inv, terms  # noqa: E402

with contextlib.redirect_stdout(io.StringIO()):
    from partial_least_squares_reference import blocks, pls  # noqa: E402

LOADINGS = [[0.9, 0.5, 0.6, 0.8, 0.7, 0.9, 0.6, 0.7, 0.8], [0.7, 0.6, 0.8, 0.9, 0.5, 0.7, 0.8, 0.6, 0.7]]
PHI = [[0.45, 0.47, 0.28], [0.30, 0.50, 0.20]]
CASES = [151, 150]


def exact(g):
    def phi(a, b):
        return 1.0 if a == b else PHI[g][a + b - 1]
    return [[1.0 if i == j else LOADINGS[g][i] * LOADINGS[g][j] * phi(i // 3, j // 3) for j in range(9)]
            for i in range(9)]


def one_step(g):
    R = exact(g)
    _, lam, P, _ = pls(blocks, 1, R)
    start = [lam[k][a] for k in range(3) for a in range(3)] + [P[1][0], P[2][0], P[2][1]]
    n = CASES[g]
    _, grad, H = terms(start, R, True)
    Hi = inv([[(n - 1) * h for h in row] for row in H])
    step = [-sum(Hi[a][b] * (n - 1) * grad[b] for b in range(12)) for a in range(12)]
    after = [t + s for t, s in zip(start, step)]
    F, _, _ = terms(after, R, True)
    return start, after, (n - 1) * F


if __name__ == "__main__":
    total = 0.0
    for g in range(2):
        start, after, chi = one_step(g)
        total += chi
        print("group %d composites" % (g + 1), " ".join("%.6f" % v for v in start))
        print("group %d one step  " % (g + 1), " ".join("%.6f" % v for v in after))
        print("group %d chi-square %.6f" % (g + 1, chi))
    print("joint chi-square %.6f" % total)
