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
With ROBUST (`robust`): over the 36 correlations, Gamma their
distribution-free covariance and W the inverse of their normal-theory
covariance at the model (ML) or the sample (GLS)
(../robust/correlation_robust_groups_reference.py's gamma_of and
normal_weight), D = sqrt(n - 1) d rho / d theta; M the inverse of the
observed information in that scale, (n - 1) H / 2, in place of
(D'W D)^-1: the robust covariance M D'W Gamma W D M, and the traces of
U Gamma with U = W - W D M D'W for the scaled statistic T df / tr(U Gamma)
and the adjusted one T tr(U Gamma) / tr((U Gamma)^2) on
tr(U Gamma)^2 / tr((U Gamma)^2) degrees of freedom.
Run as: observed_correlation_reference.py ml | gls [robust]. Prints the
chi-square (n - 1) F, then the estimates and the observed standard errors
in the order lambda_1..9, phi_21, phi_31, phi_32 (with robust also the
robust statistics and standard errors). correlation_structure_zavcalc_test.cpp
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


def robust(t, R, n, H, ml, chi):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'robust'))
    from correlation_robust_groups_reference import PAIRS, cases, gamma_of, normal_weight, trace
    from correlation_groups_reference import mm
    q, m = len(t), len(PAIRS)
    W = normal_weight(cg.sigma(t) if ml else R)
    G = gamma_of(cases('hs9.dat'))
    dg = cg.derivatives(t)
    D = [[(n - 1) ** 0.5 * dg[k][i][j] for k in range(q)] for i, j in PAIRS]
    WD = mm(W, D)
    M = inv([[(n - 1) * H[a][b] / 2 for b in range(q)] for a in range(q)])
    WDM = mm(WD, M)
    U = [[W[a][b] - sum(WDM[a][c] * WD[b][c] for c in range(q)) for b in range(m)] for a in range(m)]
    UG = mm(U, G)
    t1, t2 = sum(UG[i][i] for i in range(m)), trace(UG, UG)
    GWD = mm(G, WD)
    B = [[sum(WD[r][a] * GWD[r][b] for r in range(m)) for b in range(q)] for a in range(q)]
    C = mm(mm(M, B), M)
    df = m - q
    print('scaled %.9f adjusted %.9f adjusted_df %.6f' % (chi * df / t1, chi * t1 / t2, t1 * t1 / t2))
    print('robust se', ' '.join('%.9f' % C[a][a] ** 0.5 for a in range(q)))


def main(which, with_robust):
    ml = which == 'ml'
    R, n = cg.correlations('hs9.dat')
    chi, est, _ = cg.fit([(R, n), (R, n)], ml, False)
    t = est[0]
    H = observed(t, R, ml)
    Hi = inv(H)
    print('chisq %.9f' % (chi / 2))
    print('estimates', ' '.join('%.9f' % v for v in t))
    print('observed se', ' '.join('%.9f' % (2 * Hi[a][a] / (n - 1)) ** 0.5 for a in range(len(t))))
    if with_robust:
        robust(t, R, n, H, ml, chi / 2)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml', 'robust' in sys.argv[2:])
