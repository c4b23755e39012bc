#!/usr/bin/env python3
"""Offline reference of a correlation structure under ridge smoothing.

Plain python (no numpy). SM=RI adds the ridge constant 0.2 to the
diagonal of hs9.dat's correlation matrix R (divisor n - 1), S = R + 0.2 I,
and fits the hs9 model of unit factor variances with every implied
variance held at 1.2: Sigma's off-diagonal elements lambda_i lambda_j
phi(f_i, f_j), its diagonal 1.2 (the error variances 1.2 - lambda_i^2, no
parameters). The function is the ML function of S as it stands, without
the correlation structure's diagonal terms,
  F = log|Sigma| - log|S| + tr(S Sigma^-1) - 9,
minimised by Gauss-Newton (gradient tr(W e W D_k), information
tr(D_a W D_b W), W = Sigma^-1, e = Sigma - S, D_k the derivative of
Sigma, zero on the diagonal). The chi-square is (n - 1) F, the ML
standard errors the square roots of the diagonal of 2 H^-1 / (n - 1).
The robust statistics over the 36 correlations (the diagonal is fixed):
  Gamma  the distribution-free covariance of the sample correlations
         (correlation_robust_groups_reference.py's gamma_of);
  V      the ML function's own weight of the off-diagonal residuals,
         V_(ij)(kl) = A_ik A_jl + A_il A_jk with A = Sigma^-1 at the
         estimates (the covariances' normal-theory weight, not the
         correlations' one: no diagonal terms enter the function);
  U = V - V D (D'V D)^-1 D'V, D = sqrt(n - 1) d rho / d theta;
the scaled statistic T df / tr(U Gamma), the mean- and variance-adjusted
one T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U Gamma)^2)
degrees of freedom, the residual-based statistic e'G e - e'G D (D'G D)^-1
D'G e (G = Gamma^-1, e = sqrt(n - 1) (rho - r)) and the sandwich
(D'V D)^-1 D'V Gamma V D (D'V D)^-1. The independence model Sigma0 = 1.2 I
has T0 = (n - 1) (9 log 1.2 - log|S|) and, A0 = I / 1.2, U0 = I / 1.44 over
the correlations: its scaled statistic T0 36 / (tr(Gamma) / 1.44).
Prints the chi-square, the independence chi-squares, the robust
statistics, then the estimates, ML and robust standard errors in the order
lambda_1..9, phi_21, phi_31, phi_32.
With `lm`: the LM test of each fixed loading c (V_i on F_k) at the solution,
its derivative D_c (rows of V_i: lambda_j phi(k, f_j), the diagonal held):
g = tr(e W D_c W), H the information above, the statistic
(n - 1)/2 g^2 / (tr(D_c W D_c W) - h' H^-1 h), h_a = tr(D_c W D_a W), and
the parameter change -g / (that denominator); the five largest.
With `halves` (`halves-gvf`): hs9_odd.dat and hs9_even.dat as two
groups, each its own model (the loadings equal across them; see halves()).
correlation_robust_groups_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests'))
from lm_groups_reference import inv, mm  # noqa: E402
import correlation_groups_reference as cg  # noqa: E402
from correlation_robust_groups_reference import PAIRS, cases, gamma_of, trace  # noqa: E402

RIDGE = 0.2


def logdet(A):
    """log|A| of a symmetric positive definite matrix by Cholesky."""
    n = len(A)
    L = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i + 1):
            s = A[i][j] - sum(L[i][k] * L[j][k] for k in range(j))
            L[i][j] = math.sqrt(s) if i == j else s / L[j][j]
    return 2.0 * sum(math.log(L[i][i]) for i in range(n))


def sigma(t):
    P = cg.sigma(t)
    return [[P[i][j] + (RIDGE if i == j else 0.0) for j in range(9)] for i in range(9)]


def function(t, S):
    Sg = sigma(t)
    W = inv(Sg)
    return logdet(Sg) - logdet(S) + sum(S[i][j] * W[j][i] for i in range(9) for j in range(9)) - 9


def fit(S):
    t = [0.7] * 9 + [0.4] * 3
    for _ in range(200):
        Sg = sigma(t)
        W = inv(Sg)
        eW = mm([[Sg[i][j] - S[i][j] for j in range(9)] for i in range(9)], W)
        DW = [mm(d, W) for d in cg.derivatives(t)]
        g = [trace(eW, m) for m in DW]
        H = [[trace(a, b) for b in DW] for a in DW]
        Hi = inv(H)
        step = [-sum(Hi[a][b] * g[b] for b in range(12)) for a in range(12)]
        t = [x + s for x, s in zip(t, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    return t, Hi


def main(f='hs9.dat', quiet=False):
    R, n = cg.correlations(f)
    S = [[R[i][j] + (RIDGE if i == j else 0.0) for j in range(9)] for i in range(9)]
    t, Hi = fit(S)
    chi = (n - 1) * function(t, S)
    A = inv(sigma(t))
    m, q = 36, 12
    V = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in PAIRS] for i, j in PAIRS]
    Gam = gamma_of(cases(f))
    P = sigma(t)
    dg = cg.derivatives(t)
    Dl = [[(n - 1) ** 0.5 * dg[k][i][j] for k in range(q)] for i, j in PAIRS]
    e = [(n - 1) ** 0.5 * (P[i][j] - R[i][j]) for i, j in PAIRS]
    VD = mm(V, Dl)
    Ii = inv([[sum(Dl[r][a] * VD[r][b] for r in range(m)) for b in range(q)] for a in range(q)])
    VDI = mm(VD, Ii)
    U = [[V[a][b] - sum(VDI[a][c] * VD[b][c] for c in range(q)) for b in range(m)] for a in range(m)]
    UG = mm(U, Gam)
    t1, t2 = sum(UG[i][i] for i in range(m)), trace(UG, UG)
    GVD = mm(Gam, VD)
    B = [[sum(VD[r][a] * GVD[r][b] for r in range(m)) for b in range(q)] for a in range(q)]
    cov = mm(mm(Ii, B), Ii)
    Gi = inv(Gam)
    Ge = [sum(Gi[a][b] * e[b] for b in range(m)) for a in range(m)]
    GD = mm(Gi, Dl)
    h = [sum(GD[r][a] * e[r] for r in range(m)) for a in range(q)]
    Hr = inv([[sum(Dl[r][a] * GD[r][b] for r in range(m)) for b in range(q)] for a in range(q)])
    residual = sum(e[a] * Ge[a] for a in range(m)) - sum(h[a] * Hr[a][b] * h[b] for a in range(q)
                                                          for b in range(q))
    df = m - q
    chi0 = (n - 1) * (9 * math.log(1.0 + RIDGE) - logdet(S))
    t0 = sum(Gam[i][i] for i in range(m)) / (1.0 + RIDGE) ** 2
    if quiet:
        return dict(chi=chi, df=df, t1=t1, t2=t2, residual=residual, chi0=chi0, t0=t0, t=t,
                    ml=[(2 * Hi[a][a] / (n - 1)) ** 0.5 for a in range(q)], robust=[cov[a][a] ** 0.5 for a in range(q)])
    print('chisq %.9f df %d independence %.9f robust_independence %.9f' % (chi, df, chi0, chi0 * m / t0))
    print('scaled %.9f factor %.10f adjusted %.9f adjusted_df %.6f residual %.9f' %
          (chi * df / t1, t1 / df, chi * t1 / t2, t1 * t1 / t2, residual))
    print('estimates', ' '.join('%.9f' % v for v in t))
    print('ml se', ' '.join('%.9f' % (2 * Hi[a][a] / (n - 1)) ** 0.5 for a in range(q)))
    print('robust se', ' '.join('%.9f' % cov[a][a] ** 0.5 for a in range(q)))


def halves(shared=False):
    """hs9_odd.dat and hs9_even.dat as two groups, each its own model or,
    `shared`, the loadings equal across them: sum_g (n_g - 1) F_g minimised
    jointly by Gauss-Newton, the ML standard errors from 2 H^-1 of that
    sum; the robust statistics of the stacked groups (V and Gamma block-
    diagonal, each group's D and e scaled by sqrt(n_g - 1), the columns of
    the run's parameters), the independence model's T0 and tr(U0 Gamma)
    the sums of the halves'. Without `shared` the fit is each half's own."""
    files = ('hs9_odd.dat', 'hs9_even.dat')
    data = []
    for f in files:
        R, n = cg.correlations(f)
        S = [[R[i][j] + (RIDGE if i == j else 0.0) for j in range(9)] for i in range(9)]
        data.append((R, n, S, gamma_of(cases(f))))
    q = 15 if shared else 24

    def index(g, k):
        if g == 0:
            return k
        return (k if k < 9 else 12 + k - 9) if shared else 12 + k

    def of_group(th, g):
        return [th[index(g, k)] for k in range(12)]

    theta = [0.7] * 9 + [0.4] * 3 + ([0.4] * 3 if shared else [0.7] * 9 + [0.4] * 3)
    for _ in range(200):
        G, H = [0.0] * q, [[0.0] * q for _ in range(q)]
        for g, (R, n, S, _) in enumerate(data):
            t = of_group(theta, g)
            Sg = sigma(t)
            W = inv(Sg)
            eW = mm([[Sg[i][j] - S[i][j] for j in range(9)] for i in range(9)], W)
            DW = [mm(d, W) for d in cg.derivatives(t)]
            for a in range(12):
                G[index(g, a)] += (n - 1) * trace(eW, DW[a])
                for b in range(12):
                    H[index(g, a)][index(g, b)] += (n - 1) * trace(DW[a], DW[b])
        Hi = inv(H)
        step = [-sum(Hi[a][b] * G[b] for b in range(q)) for a in range(q)]
        theta = [x + y for x, y in zip(theta, step)]
        if max(abs(y) for y in step) < 1e-13:
            break
    m = 36
    M = 2 * m
    chi = chi0 = t0 = 0.0
    V = [[0.0] * M for _ in range(M)]
    Gam = [[0.0] * M for _ in range(M)]
    Dl = [[0.0] * q for _ in range(M)]
    e = [0.0] * M
    for g, (R, n, S, Gg) in enumerate(data):
        t = of_group(theta, g)
        chi += (n - 1) * function(t, S)
        chi0 += (n - 1) * (9 * math.log(1.0 + RIDGE) - logdet(S))
        t0 += sum(Gg[i][i] for i in range(m)) / (1.0 + RIDGE) ** 2
        P = sigma(t)
        A = inv(P)
        dg = cg.derivatives(t)
        for x, (i, j) in enumerate(PAIRS):
            for y, (k, l) in enumerate(PAIRS):
                V[g * m + x][g * m + y] = A[i][k] * A[j][l] + A[i][l] * A[j][k]
                Gam[g * m + x][g * m + y] = Gg[x][y]
            for a in range(12):
                Dl[g * m + x][index(g, a)] += (n - 1) ** 0.5 * dg[a][i][j]
            e[g * m + x] = (n - 1) ** 0.5 * (P[i][j] - R[i][j])
    VD = mm(V, Dl)
    Ii = inv([[sum(Dl[r][a] * VD[r][b] for r in range(M)) for b in range(q)] for a in range(q)])
    VDI = mm(VD, Ii)
    U = [[V[a][b] - sum(VDI[a][c] * VD[b][c] for c in range(q)) for b in range(M)] for a in range(M)]
    UG = mm(U, Gam)
    t1, t2 = sum(UG[i][i] for i in range(M)), trace(UG, UG)
    GVD = mm(Gam, VD)
    B = [[sum(VD[r][a] * GVD[r][b] for r in range(M)) for b in range(q)] for a in range(q)]
    cov = mm(mm(Ii, B), Ii)
    Gi = inv(Gam)
    GD = mm(Gi, Dl)
    h = [sum(GD[r][a] * e[r] for r in range(M)) for a in range(q)]
    Hr = inv([[sum(Dl[r][a] * GD[r][b] for r in range(M)) for b in range(q)] for a in range(q)])
    residual = (sum(e[a] * Gi[a][b] * e[b] for a in range(M) for b in range(M)) -
                sum(h[a] * Hr[a][b] * h[b] for a in range(q) for b in range(q)))
    df = M - q
    print('chisq %.9f df %d independence %.9f robust_independence %.9f' % (chi, df, chi0, chi0 * M / t0))
    print('scaled %.9f factor %.10f adjusted %.9f adjusted_df %.6f residual %.9f' %
          (chi * df / t1, t1 / df, chi * t1 / t2, t1 * t1 / t2, residual))
    for g in range(2):
        print('group %d estimates' % (g + 1), ' '.join('%.9f' % v for v in of_group(theta, g)))
        print('group %d ml se' % (g + 1), ' '.join('%.9f' % (2 * Hi[index(g, a)][index(g, a)]) ** 0.5
                                                   for a in range(12)))
        print('group %d robust se' % (g + 1), ' '.join('%.9f' % cov[index(g, a)][index(g, a)] ** 0.5
                                                       for a in range(12)))


def lm():
    R, n = cg.correlations('hs9.dat')
    S = [[R[i][j] + (RIDGE if i == j else 0.0) for j in range(9)] for i in range(9)]
    t, _ = fit(S)
    Sg = sigma(t)
    W = inv(Sg)
    eW = mm([[Sg[i][j] - S[i][j] for j in range(9)] for i in range(9)], W)
    DW = [mm(d, W) for d in cg.derivatives(t)]
    Hi = inv([[trace(a, b) for b in DW] for a in DW])
    out = []
    for i in range(9):
        for k in range(3):
            if cg.FACTOR[i] == k:
                continue
            d = [[0.0] * 9 for _ in range(9)]
            for j in range(9):
                if j != i:
                    d[i][j] = d[j][i] = t[j] * cg.phi_of(t, k, cg.FACTOR[j])
            cW = mm(d, W)
            g = trace(eW, cW)
            h = [trace(cW, m) for m in DW]
            den = trace(cW, cW) - sum(h[a] * Hi[a][b] * h[b] for a in range(12) for b in range(12))
            out.append(((n - 1) / 2 * g * g / den, -g / den, 'V%d,F%d' % (i + 1, k + 1)))
    for chi, change, name in sorted(out, reverse=True)[:5]:
        print('%s %.6f %.6f' % (name, chi, change))


if __name__ == '__main__':
    {'lm': lm, 'halves': halves, 'halves-gvf': lambda: halves(True)}.get(sys.argv[1] if sys.argv[1:] else '',
                                                                        main)()
