#!/usr/bin/env python3
"""Offline reference of SE=OBSERVED with EGLS (observed_elliptical_zavcalc_test.cpp).

Plain python (no numpy). weighted_fit_reference.py egls's fit: hs9_cfa's
model on hs9.dat with E1's variance held at 0.5, EGLS with the Mardia-based
kappa of the cases, T = (n - 1) F,
  F = a/2 tr[(e W)^2] - c2 z^2, e = S - Sigma, z = tr(W e), W = S^-1,
a = 1/(kappa + 1), c2 = kappa/(4(kappa + 1)^2 + 2p kappa(kappa + 1)).
At its estimates (Gauss-Newton there) the information of the elliptical
pass with the observed information: a times the Hessian of the GLS part
1/2 tr[(e W)^2] by central differences of that function, less 2 c2 t t',
t_a = tr(W dSigma_a) (the trace term's part taken in its expected form,
as for the expected information); standard errors
sqrt(diag(((n - 1)/2 H)^-1)). Beside them the standard errors of the full
Hessian of F (which adds -2 c2 z d2z, z d2z = -z tr(W d2Sigma), of the
order of the residual) and of the expected information.
With "erls": ERLS of hs9_cfa's model (factor variances 1, every E free)
on hs9.dat. The model takes any scale, so at the ML estimates
(hs9_cfa_ml.estimates.csv) z = tr(W e) = 0 with W = Sigma^-1 and they are
the ERLS estimates. The information of the pass: a times the Hessian of
F_ML (lm_groups_reference.observed, analytic) less 2 c2 t t', t_a =
tr(W dSigma_a); beside it the expected form a I - 2 c2 t t'; standard
errors sqrt(diag(((n - 1)/2 H)^-1)).
With "els": ELS of the first model (W = I). Its standard errors are the
LS sandwich B^-1 M B^-1 / (n - 1), M = 1/2 tr(Sigma dSigma_a Sigma
dSigma_b) the normal-theory covariance of the LS gradient, the bread B =
1/2 (a H_Q - 2 c2 t t') with H_Q the Hessian of Q = 1/2 tr(e^2) by central
differences and t_a = tr(dSigma_a); beside them those of the expected
bread 1/2 (a tr(dSigma_a dSigma_b) - 2 c2 t t').
With "els-robust": ELS,ROBUST of that model with the observed bread B
(over the packed moments: W = a W_I - c2 w w' the elliptical weight of
A = I, W_I = 1/2 D'D, w the moments' coefficients in tr(S - Sigma);
Delta the packed dSigma; Gamma the fourth-order moments about the means,
divisor n, less the products of the divisor-n covariances): the robust
standard errors sqrt(diag(B^-1 Delta'W Gamma W Delta B^-1) / (n - 1)),
U = W - W Delta B^-1 Delta'W, tr(U Gamma) and tr((U Gamma)^2); beside them
the same with the expected bread Delta'W Delta. With "els-robust tied" the
same under (V3,F1) = (V2,F1), one parameter (its fit, Hessian and
columns), 26 df.
Run as: observed_elliptical_reference.py [erls | els | els-robust [tied]]
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lm_groups_reference import D, cov, dsig, inv, mm, model, read, sigma  # noqa: E402
from agls_groups_reference import free_list, place, run_parameters, value  # noqa: E402
from weighted_fit_reference import fit, mardia_kappa  # noqa: E402
from observed_means_reference import hessian  # noqa: E402
import csv  # noqa: E402


def held_fit(ls, tie=False):
    """hs9_cfa_gls's model with E1's variance held at 0.5, fitted by EGLS
    (W = S^-1) or ELS (`ls`, W = I); with `tie` (V3,F1) = (V2,F1), one
    parameter."""
    X = read('hs9.dat')
    S, n = cov(X)
    est = [dict(r, group=r.get('group', '1')) for r in csv.DictReader(open(D + 'hs9_cfa_gls.estimates.csv'))]
    L, P, psi = model(est, 1)
    psi[0] = 0.5
    free = [q for q in free_list(L, False) if q != ('evar', 0, 0)]
    kappa = mardia_kappa(X, S)
    W = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)] if ls else inv(S)
    a = 1 / (kappa + 1)
    c2 = kappa / (4 * (kappa + 1) ** 2 + 18 * kappa * (kappa + 1))
    G = dict(S=S, n=n, L=L, P=P, psi=psi, free=free, W=W, a=a, c2=c2)
    names, index = run_parameters([free], False)
    if tie:
        second, first = (0, ('path', 2, 0)), (0, ('path', 1, 0))
        keys = [names[i] for i in index[0]]
        names.remove(second)
        index = [[names.index(first if key == second else key) for key in keys]]
    T, theta, se_expected = fit([G], index, len(names))
    return dict(G, kappa=kappa, names=names, index=index[0], T=T, theta=theta, se=se_expected)


def main():
    R = held_fit(False)
    S, n, L, P, psi, free, W, a, c2 = (R[x] for x in ('S', 'n', 'L', 'P', 'psi', 'free', 'W', 'a', 'c2'))
    kappa, names, T, theta, se_expected = R['kappa'], R['names'], R['T'], R['theta'], R['se']
    k = len(theta)

    def parts(t):
        for q, v in zip(free, t):
            place(L, P, psi, q, v)
        e = [[x - y for x, y in zip(rs, rg)] for rs, rg in zip(S, sigma(L, P, psi))]
        We = mm(W, e)
        z = sum(We[i][i] for i in range(9))
        return 0.5 * sum(We[i][j] * We[j][i] for i in range(9) for j in range(9)), z

    Q = lambda t: parts(t)[0]
    F = lambda t: a * parts(t)[0] - c2 * parts(t)[1] ** 2
    HQ = hessian(Q, theta)
    HF = hessian(F, theta)
    for q, v in zip(free, theta):
        place(L, P, psi, q, v)
    t = [sum(x[i][i] for i in range(9)) for x in (mm(W, dsig(L, P, q)) for q in free)]
    w = (n - 1) / 2.0
    part = [[w * (a * HQ[i][j] - 2 * c2 * t[i] * t[j]) for j in range(k)] for i in range(k)]
    full = [[w * HF[i][j] for j in range(k)] for i in range(k)]
    Cp, Cf = inv(part), inv(full)
    print('kappa %.6f  chisq %.6f  z %.3e' % (kappa, T, parts(theta)[1]))
    for i, q in enumerate(names):
        print('%-22s %.8f  se %.8f  full Hessian %.8f  expected %.8f' % (
            q, theta[i], math.sqrt(Cp[i][i]), math.sqrt(Cf[i][i]), se_expected[i]))


def erls():
    from lm_groups_reference import observed, tr
    X = read('hs9.dat')
    S, n = cov(X)
    est = [dict(r, group=r.get('group', '1')) for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
    L, P, psi = model(est, 1)
    free = free_list(L, False)
    kappa = mardia_kappa(X, S)
    a = 1 / (kappa + 1)
    c2 = kappa / (4 * (kappa + 1) ** 2 + 18 * kappa * (kappa + 1))
    Sg = sigma(L, P, psi)
    W = inv(Sg)
    w = (n - 1) / 2.0
    e = [[x - y for x, y in zip(rs, rg)] for rs, rg in zip(S, Sg)]
    z = sum(mm(W, e)[i][i] for i in range(9))
    WdS = [mm(W, dsig(L, P, q)) for q in free]
    t = [sum(x[i][i] for i in range(9)) for x in WdS]
    k = len(free)
    Hobs = observed(S, Sg, L, P, free, w * a)
    part = [[Hobs[i][j] - w * 2 * c2 * t[i] * t[j] for j in range(k)] for i in range(k)]
    expected = [[w * (a * tr(WdS[i], WdS[j]) - 2 * c2 * t[i] * t[j]) for j in range(k)] for i in range(k)]
    Cp, Ce = inv(part), inv(expected)
    print('kappa %.6f  z %.3e' % (kappa, z))
    for i, q in enumerate(free):
        print('%-22s %.8f  se %.8f  expected %.8f' % (q, value(L, P, psi, q), math.sqrt(Cp[i][i]),
                                                       math.sqrt(Ce[i][i])))


def ls_part(R):
    """H_Q, the Hessian of Q = 1/2 tr(e^2) by central differences at the
    ELS estimates of held_fit(True) (the model left there), dSigma and
    t_a = tr(dSigma_a) of the run's parameters (a tie's two columns
    summed)."""
    S, L, P, psi, free, theta, index = (R[x] for x in ('S', 'L', 'P', 'psi', 'free', 'theta', 'index'))

    def Q(t):
        for q, i in zip(free, index):
            place(L, P, psi, q, t[i])
        e = [[x - y for x, y in zip(rs, rg)] for rs, rg in zip(S, sigma(L, P, psi))]
        return 0.5 * sum(e[i][j] * e[j][i] for i in range(9) for j in range(9))
    HQ = hessian(Q, theta)
    Q(theta)
    dS = [[[0.0] * 9 for _ in range(9)] for _ in theta]
    for q, i in zip(free, index):
        d = dsig(L, P, q)
        dS[i] = [[x + y for x, y in zip(r, s)] for r, s in zip(dS[i], d)]
    return HQ, dS, [sum(d[i][i] for i in range(9)) for d in dS]


def els():
    from lm_groups_reference import tr
    R = held_fit(True)
    S, n, L, P, psi, free, a, c2 = (R[x] for x in ('S', 'n', 'L', 'P', 'psi', 'free', 'a', 'c2'))
    kappa, names, T, theta = R['kappa'], R['names'], R['T'], R['theta']
    k = len(theta)
    HQ, dS, t = ls_part(R)
    Sg = sigma(L, P, psi)
    z = sum(Sg[i][i] - S[i][i] for i in range(9))
    SdS = [mm(Sg, d) for d in dS]
    M = [[0.5 * tr(SdS[i], SdS[j]) for j in range(k)] for i in range(k)]

    def sandwich(B):
        Bi = inv(B)
        return [[sum(Bi[i][r] * M[r][c] * Bi[c][j] for r in range(k) for c in range(k)) / (n - 1)
                 for j in range(k)] for i in range(k)]
    Co = sandwich([[0.5 * (a * HQ[i][j] - 2 * c2 * t[i] * t[j]) for j in range(k)] for i in range(k)])
    Ce = sandwich([[0.5 * (a * tr(dS[i], dS[j]) - 2 * c2 * t[i] * t[j]) for j in range(k)] for i in range(k)])
    print('kappa %.6f  chisq %.6f  z %.3e' % (kappa, T, z))
    for i, q in enumerate(names):
        print('%-22s %.8f  se %.8f  expected %.8f' % (q, theta[i], math.sqrt(Co[i][i]), math.sqrt(Ce[i][i])))


def els_robust(tie=False):
    from lm_groups_reference import tr
    from robust_groups_reference import PAIRS, fourth_moments
    R = held_fit(True, tie)
    S, n, L, P, psi, free, a, c2 = (R[x] for x in ('S', 'n', 'L', 'P', 'psi', 'free', 'a', 'c2'))
    names, theta = R['names'], R['theta']
    k, m = len(theta), len(PAIRS)
    HQ, dS, t = ls_part(R)
    G = fourth_moments(read('hs9.dat'))
    w = [1.0 if i == j else 0.0 for i, j in PAIRS]
    W = [[a * ((0.5 if w[x] else 1.0) if x == y else 0.0) - c2 * w[x] * w[y] for y in range(m)] for x in range(m)]
    WD = [[sum(W[x][y] * d[PAIRS[y][0]][PAIRS[y][1]] for y in range(m)) for x in range(m)] for d in dS]
    GWD = [[sum(G[x][y] * c[y] for y in range(m)) for x in range(m)] for c in WD]
    mid = [[sum(x * y for x, y in zip(ca, gb)) for gb in GWD] for ca in WD]
    breads = (('observed', [[0.5 * (a * HQ[i][j] - 2 * c2 * t[i] * t[j]) for j in range(k)] for i in range(k)]),
              ('expected', [[0.5 * (a * tr(dS[i], dS[j]) - 2 * c2 * t[i] * t[j]) for j in range(k)]
                            for i in range(k)]))
    for label, B in breads:
        Bi = inv(B)
        C = [[sum(Bi[i][r] * mid[r][c] * Bi[c][j] for r in range(k) for c in range(k)) for j in range(k)]
             for i in range(k)]
        U = [[W[x][y] - sum(WD[i][x] * Bi[i][j] * WD[j][y] for i in range(k) for j in range(k))
              for y in range(m)] for x in range(m)]
        UG = mm(U, G)
        print('%s tr(U Gamma) %.8f tr((U Gamma)^2) %.8f' % (label, sum(UG[x][x] for x in range(m)), tr(UG, UG)))
        for i, q in enumerate(names):
            print('%s %-22s robust se %.8f' % (label, q, math.sqrt(C[i][i] / (n - 1))))


if __name__ == '__main__':
    if sys.argv[1:2] == ['erls']:
        erls()
    elif sys.argv[1:2] == ['els']:
        els()
    elif sys.argv[1:2] == ['els-robust']:
        els_robust(sys.argv[2:] == ['tied'])
    else:
        main()
