#!/usr/bin/env python3
"""Offline reference of the robust statistics of correlation structures
with means (ANALYSIS=CM).

Plain python (no numpy). The hs9 model of unit factor variances with an
intercept for every test, those of V1, V4 and V7 fixed at 5, 3 and 4 (the
others free), fitted to hs9.dat (`one`) or to each of its halves with its
own parameters (`halves`). The function of a group is that of its
correlations (correlation_groups_reference.py: ML or GLS; LS by
../estimation/ls_correlation_reference.py) plus the means' term
(n - 1) e'A e, e = m - mu the means' residuals (divisor-n sample means m),
A = Sigma^-1 of the model's correlations (ML), R^-1 of the sample ones (GLS)
or the identity (LS), held within a step as the correlations' weight is:
the intercepts enter only the means' term and the factor model only the
correlations, so the correlations have the fit without means and the free
intercepts solve A_ff e_f + A_fx e_x = 0. The chi-square of ML and GLS is
the correlations' plus (n - 1) e'A e.

At the solution, over the 36 correlations and the 9 means of a group:
  Gamma  the covariance of (r, m) by the delta method, J G J' with G the
         divisor-n covariance of the case vectors (z_i z_j over the 45
         packed pairs, z_k), z the deviations from the means, and J the
         derivatives of r_ij = s_ij / sqrt(s_ii s_jj) by the covariances
         (correlation_robust_groups_reference.py's jacobian) beside the
         identity of the means; so its means' block is the divisor-n
         covariance matrix and its cross block the third moments;
  W      blockdiag(the inverse of the normal-theory covariance of the
         correlations at the model (ML) or the sample (GLS), the identity
         (LS); A); LS's traces take the normal-theory weight of its printed
         chi-square (the ML function at the LS estimates less its one-step
         improvement), ML's form at the LS model's correlations, its
         sandwich the identity's;
  Delta  d(rho, mu)/d theta: the 12 correlation parameters, then the six
         free intercepts.
U = W - W D (D'W D)^-1 D'W, D = sqrt(n - 1) Delta; tr(U Gamma),
tr((U Gamma)^2); the sandwich (D'W D)^-1 D'W Gamma W D (D'W D)^-1; the
independence model's trace, Sigma = I with the model's free intercepts
free and its fixed ones fixed (U0 the identity over the correlations and
the fixed means, 0 over the free ones): the sum of Gamma's diagonal over
those; the residual-based statistic e'G e - e'G D
(D'G D)^-1 D'G e, G = Gamma^-1, e = sqrt(n - 1) (sigma - s) over the 45
moments. Several groups add their traces and residual statistics (no
parameter is shared). (LS of the means with the identity is not
equivariant under a change of units, the means' term scaling by k^2 and
the correlations not at all, so its estimates and traces move with them;
in the normal-theory metric the traces scale T consistently.)
With `observed` (one group, ML or GLS, SE=OBSERVED): M = ((n - 1) H / 2)^-1
in (D'W D)^-1's place, H the observed information of
../estimation/observed_correlation_reference.py extended by the means:
the derivative of the gradient the estimates solve, the correlations'
(correlation_groups_reference.py's terms) beside the free intercepts'
2 (A d)_k, d = mu - m, A formed at each point (ML: P^-1), by central
differences with steps h and 2h extrapolated, each element the mean of
its two values; the sandwich M D'W Gamma W D M, U = W - W D M D'W.
With `observed` by LS: H the derivative of the LS gradient, 2 J'(rho - r)
of the correlations (J the derivatives of the rho_ij, i > j) beside 2 d
of the free intercepts, likewise; M = ((n - 1) H / 2)^-1 the sandwich's
bread, its middle D'Gamma D of the identity weight, the traces in the
normal-theory metric as without it.
Run as: correlation_means_robust_reference.py ml | gls | ls [halves], or ml
tied (one group, lambda_2 = lambda_3: 28 df), or ml | gls | ls observed
Prints per group and for the run the chi-square, the traces, the scaled,
adjusted and residual-based statistics, and each group's estimates of the
six free intercepts with the robust standard errors of lambda_1..9,
phi_21, phi_31, phi_32 and the six free intercepts.
correlation_means_robust_zavcalc_test.cpp holds its output.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests'))
from lm_groups_reference import D, inv, mm  # noqa: E402
import correlation_groups_reference as cg  # noqa: E402
import correlation_robust_groups_reference as crg  # noqa: E402
import ls_correlation_reference as lsc  # noqa: E402

PAIRS = crg.PAIRS
FIXED = {0: 5.0, 3: 3.0, 6: 4.0}
FREE = [k for k in range(9) if k not in FIXED]


def moments_gamma(X):
    """Gamma of the 36 correlations and the 9 means (delta method)."""
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    S = [[sum(z[a] * z[b] for z in Z) / n for b in range(9)] for a in range(9)]
    J, cols = crg.jacobian(S)
    vecs = [[z[k] * z[l] for k, l in cols] + z for z in Z]
    mean = [S[k][l] for k, l in cols] + [0.0] * 9
    G = [[sum(v[a] * v[b] for v in vecs) / n - mean[a] * mean[b] for b in range(54)] for a in range(54)]
    Jf = [row + [0.0] * 9 for row in J] + [[0.0] * 45 + [1.0 if i == k else 0.0 for i in range(9)]
                                           for k in range(9)]
    return crg.sandwich(Jf, G), m


def observed_information(theta, mu, R, m, method):
    """H over the 12 correlation parameters and the six free intercepts:
    the symmetrised derivative of the gradient the estimates solve."""
    def gradient(v):
        t, f = v[:12], v[12:]
        if method == 'ls':
            # F = sum_{i>j} (r_ij - rho_ij)^2 + d'd: 2 J'(rho - r).
            P, J = lsc.sigma(t), lsc.jacobian(t)
            e = [P[i][j] - R[i][j] for i, j in lsc.PAIRS]
            g = [2.0 * sum(row[a] * x for row, x in zip(J, e)) for a in range(12)]
            A = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
        else:
            g = cg.terms(t, R, method == 'ml')[1]
            A = inv(cg.sigma(t) if method == 'ml' else R)
        u = mu[:]
        for c, k in enumerate(FREE):
            u[k] = f[c]
        d = [u[k] - m[k] for k in range(9)]
        return list(g) + [2.0 * sum(A[k][j] * d[j] for j in range(9)) for k in FREE]
    x = list(theta) + [mu[k] for k in FREE]
    q = len(x)
    Dv = [[0.0] * q for _ in range(q)]
    for a in range(q):
        h = 1e-4 * max(1.0, abs(x[a]))
        quot = []
        for step in (h, 2 * h):
            up, down = x[:], x[:]
            up[a] += step
            down[a] -= step
            quot.append([(u - w) / (2 * step) for u, w in zip(gradient(up), gradient(down))])
        for b in range(q):
            Dv[a][b] = (4 * quot[0][b] - quot[1][b]) / 3
    return [[0.5 * (Dv[a][b] + Dv[b][a]) for b in range(q)] for a in range(q)]


def group_terms(f, R, n, theta, method, K=None, observed=False):
    """Everything of one group at its correlation estimates `theta`
    (theta = K phi, the derivatives D K, under equality constraints)."""
    X = crg.cases(f)
    Gam, m = moments_gamma(X)
    P = cg.sigma(theta)
    ident9 = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
    A = ident9 if method == 'ls' else inv(P if method == 'ml' else R)
    # The free intercepts: A_ff e_f = -A_fx e_x.
    ex = {k: m[k] - v for k, v in FIXED.items()}
    Aff = [[A[i][j] for j in FREE] for i in FREE]
    rhs = [-sum(A[i][k] * ex[k] for k in FIXED) for i in FREE]
    Affi = inv(Aff)
    ef = [sum(Affi[a][b] * rhs[b] for b in range(len(FREE))) for a in range(len(FREE))]
    e = [0.0] * 9
    for k in FIXED:
        e[k] = ex[k]
    for a, k in enumerate(FREE):
        e[k] = ef[a]
    mu = [m[k] - e[k] for k in range(9)]
    means_term = (n - 1) * sum(e[i] * A[i][j] * e[j] for i in range(9) for j in range(9))
    Wr = [[1.0 if a == b else 0.0 for b in range(36)] for a in range(36)] if method == 'ls' else \
        crg.normal_weight(P if method == 'ml' else R)
    W = [[0.0] * 45 for _ in range(45)]
    for a in range(36):
        for b in range(36):
            W[a][b] = Wr[a][b]
    for i in range(9):
        for j in range(9):
            W[36 + i][36 + j] = A[i][j]
    r = 12 if K is None else len(K[0])
    q = r + len(FREE)
    dg = cg.derivatives(theta)
    Dl = [[0.0] * q for _ in range(45)]
    res = [0.0] * 45
    root = (n - 1) ** 0.5
    for a, (i, j) in enumerate(PAIRS):
        res[a] = root * (P[i][j] - R[i][j])
        for k in range(12):
            if K is None:
                Dl[a][k] = root * dg[k][i][j]
                continue
            for c in range(r):
                Dl[a][c] += root * dg[k][i][j] * K[k][c]
    for c, k in enumerate(FREE):
        Dl[36 + k][r + c] = root
    for k in range(9):
        res[36 + k] = root * (mu[k] - m[k])
    def residual_weight(W):
        WD = mm(W, Dl)
        Ii = inv([[sum(Dl[r][a] * WD[r][b] for r in range(45)) for b in range(q)] for a in range(q)])
        WDI = mm(WD, Ii)
        return WD, Ii, [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(q)) for b in range(45)]
                        for a in range(45)]
    WD, Ii, U = residual_weight(W)
    if observed:
        H = observed_information(theta, mu, R, m, method)
        Ii = inv([[(n - 1) * v / 2 for v in row] for row in H])
        WDI = mm(WD, Ii)
        U = [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(q)) for b in range(45)] for a in range(45)]
    if method == 'ls':
        # The printed LS chi-square is the normal-theory one at the LS
        # estimates (the ML function there less its one-step improvement):
        # its traces take U in that metric, the correlations' normal-theory
        # weight at P beside P^-1 for the means; the sandwich stays LS's.
        Wv = [[0.0] * 45 for _ in range(45)]
        Wrv = crg.normal_weight(P)
        Pi = inv(P)
        for a in range(36):
            for b in range(36):
                Wv[a][b] = Wrv[a][b]
        for i in range(9):
            for j in range(9):
                Wv[36 + i][36 + j] = Pi[i][j]
        U = residual_weight(Wv)[2]
    UG = mm(U, Gam)
    t1 = sum(UG[i][i] for i in range(45))
    t2 = crg.trace(UG, UG)
    t0 = sum(Gam[i][i] for i in range(36)) + sum(Gam[36 + k][36 + k] for k in FIXED)
    GWD = mm(Gam, WD)
    B = [[sum(WD[r][a] * GWD[r][b] for r in range(45)) for b in range(q)] for a in range(q)]
    cov = mm(mm(Ii, B), Ii)
    Gi = inv(Gam)
    Ge = [sum(Gi[a][b] * res[b] for b in range(45)) for a in range(45)]
    GD = mm(Gi, Dl)
    h = [sum(GD[r][a] * res[r] for r in range(45)) for a in range(q)]
    Hi = inv([[sum(Dl[r][a] * GD[r][b] for r in range(45)) for b in range(q)] for a in range(q)])
    residual = sum(res[a] * Ge[a] for a in range(45)) - sum(h[a] * Hi[a][b] * h[b] for a in range(q)
                                                            for b in range(q))
    return {'means_term': means_term, 't1': t1, 't2': t2, 't0': t0, 'residual': residual,
            'se': [cov[a][a] ** 0.5 for a in range(q)], 'mu': [mu[k] for k in FREE], 'q': q}


def main(method, halves, tied=False, observed=False):
    files = ['hs9_odd.dat', 'hs9_even.dat'] if halves else ['hs9.dat']
    groups = [cg.correlations(f) for f in files]
    K = None
    if tied:
        # ML with lambda_2 = lambda_3 (correlation_robust_groups_reference.py's
        # Gauss-Newton on the 11 free values).
        chi_r, theta, K = crg.tied_fit(*groups[0])
        est = [theta]
    elif method == 'ls':
        theta = lsc.fit(groups, False)
        est = [lsc.of_group(theta, g, False) for g in range(len(groups))]
        chi_r = lsc.chi_square(groups, theta, False)
    else:
        # cg.fit fits two groups; one group is fitted twice and halved.
        both = groups if halves else groups + groups
        chi_r, est, _ = cg.fit(both, method == 'ml', False)
        if not halves:
            chi_r /= 2
            est = est[:1]
    parts = [group_terms(f, R, n, est[g], method, K, observed) for g, (f, (R, n)) in enumerate(zip(files, groups))]
    chi = chi_r + sum(p['means_term'] for p in parts)
    df = (45 - parts[0]['q']) * len(files)
    t1 = sum(p['t1'] for p in parts)
    t2 = sum(p['t2'] for p in parts)
    print('correlations chisq %.9f, with the means %.9f on %d df (LS: the means term %.9f)' %
          (chi_r, chi, df, sum(p['means_term'] for p in parts)))
    print('trace %.10f trace2 %.10f independence_trace %.10f' % (t1, t2, sum(p['t0'] for p in parts)))
    print('scaled %.9f factor %.10f adjusted %.9f adjusted_df %.6f residual %.9f' %
          (chi * df / t1, df / t1, chi * t1 / t2, t1 * t1 / t2, sum(p['residual'] for p in parts)))
    for g, p in enumerate(parts):
        print('group %d traces %.10f %.10f residual %.9f' % (g + 1, p['t1'], p['t2'], p['residual']))
        print('group %d free intercepts' % (g + 1), ' '.join('%.9f' % v for v in p['mu']))
        print('group %d robust se' % (g + 1), ' '.join('%.9f' % v for v in p['se']))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml', len(sys.argv) > 2 and sys.argv[2] == 'halves',
         len(sys.argv) > 2 and sys.argv[2] == 'tied', len(sys.argv) > 2 and sys.argv[2] == 'observed')
