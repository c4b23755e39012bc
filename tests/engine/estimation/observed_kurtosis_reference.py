#!/usr/bin/env python3
"""Offline reference of SE=OBSERVED with HKGLS and HKRLS
(heterogeneous_kurtosis_test.cpp, ObservedInformation).

Plain python (no numpy). One factor for V1..V4 of hs9.dat (F1 = 1, free
loadings and error variances), S of divisor n - 1, the kurtosis factors of
the cases: G2_i = m4/m2^2 - 3 (central moments of divisor n), eta_i =
sqrt((G2_i + 3)/3), K_ij = v_i v_j with v_i = sqrt(eta_i) (GEOMETRIC) or
v_i + v_j with v_i = eta_i / 2 (AVERAGE); with "unit" every factor 1.
With W = (K o V)^-1, e = Sigma - S, h = p/2,
C = [[h + 1, tr(WV)/2], [tr(WV)/2, tr(WVWV)/2 - 1]], Chk = C^-1 (C_22 in
(0, 4h] and |Chk_22| <= 4h, else [[1 - h, h], [h, -1 - h]]),
u = (-tr(eW), -tr(eWVW)):
  F(theta; V) = 1/2 tr[(eW)^2] - 1/4 u'Chk u,
  g_k = tr(W e W dSigma_k) + 1/2 u'Chk tau_k, tau_k = (tr(W dS_k), tr(WVW dS_k)).
HKGLS (V = S: W and Chk fixed): the minimum of F by Gauss-Newton; g is
F's gradient, and the observed information is F's own Hessian, taken here
by second central differences of the function VALUES (steps h and 2h,
Richardson), no gradient code involved.
HKRLS (V = Sigma): the reweighted fixed point g(theta) = 0, W, V and Chk
re-formed at every theta. No function has g as its gradient when K is not
1, so the observed information is the derivative of the estimating
equation itself: the Jacobian of g with W, V and Chk re-formed at every
point (central differences, h and 2h, Richardson), symmetrised. With K = 1
(unit) g is the gradient of the ML function log|Sigma| + tr(S Sigma^-1),
and the script shows the Jacobian equal to that function's Hessian by
second differences of its values (the ML observed information); holding
W = Sigma^-1 at the estimates instead gives another matrix (printed).
Standard errors sqrt(2 [H^-1]_ii / (n - 1)); the expected ones from
H = tr(W dS_a W dS_b) - 1/2 tau_a'Chk tau_b reproduce the test's table.
With "means" the factor-mean model of the test (see means()).
With "groups" two groups of hs9's halves (see groups()), with "groups lm"
their LM test (see groups_lm()).
With "crobust" (after geometric or average) the case-robust statistics
of the fit under CROBUST=100 (every case weight 1, so the fit is this
one): over the packed moments the function's weight W_F = 1/2 D'(W x W)D
- 1/4 [w1 w2] Chk [w1 w2]' (w1, w2 the coefficients of tr(eW) and
tr(eWVW)), Gamma_w = Gamma_N (N/(N - 1))^2 (Gamma_N the fourth-order
moments about the means less the products of the covariances, divisor
N), U = W_F - W_F D (D'W_F D)^-1 D'W_F: tr(U Gamma_w), tr((U
Gamma_w)^2), the residual-based statistic (N - 1) e'(G - G D (D'G D)^-1
D'G)e (G = Gamma_w^-1) and the standard errors of M D'W_F Gamma_w W_F D M
/ N, M = (D'W_F D)^-1.
With "robust" (after geometric or average) the robust statistics of
METHOD=...,ROBUST likewise with Gamma = Gamma_N and standard errors of
divisor N - 1; also the robust independence model's trace (see
independence_trace, by ml hkrls_independence).
With "pair" the same model on hs9_miss7.dat under MISSING=PAIR (the
GEOMETRIC factors of each variable's available cases, the fit to the
pairwise covariances, lm_elliptical_reference.pairwise_moments) and its
robust statistics: W_F, U and the statistics as above with Gamma of the
pairwise covariances (pairwise_robust_reference.moments: the fourth-order
moments over the cases observing all four, scaled by N / (n_ij n_kl)),
T the HK function's (N - 1) F, standard errors of divisor N - 1.
Run as: observed_kurtosis_reference.py gls|ml [average|unit|means|groups [means|lm [means]|mixed 1|2 [ml]]]
       observed_kurtosis_reference.py gls|ml geometric|average crobust|robust
       observed_kurtosis_reference.py gls|ml pair
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import cov, det, inv, mm, read  # noqa: E402
from lm_groups_reference import tr as trp  # noqa: E402
from lm_elliptical_reference import hk_factors, hk_terms, pairwise_moments  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'robust'))

P = 4


def tr(A):
    return sum(A[i][i] for i in range(len(A)))


def add(A, B, f=1.0):
    return [[a + f * b for a, b in zip(ra, rb)] for ra, rb in zip(A, B)]


def quad(a, C, b):
    return sum(a[i] * C[i][j] * b[j] for i in range(2) for j in range(2))


def sigma(t):
    return [[t[i] * t[j] + (t[P + i] if i == j else 0.0) for j in range(P)] for i in range(P)]


def dsigma(t):
    out = []
    for i in range(P):
        out.append([[(t[b] if a == i else 0.0) + (t[a] if b == i else 0.0) for b in range(P)] for a in range(P)])
    for i in range(P):
        out.append([[1.0 if a == b == i else 0.0 for b in range(P)] for a in range(P)])
    return out


def parts(S, K, t, kind, held=None, model=None):
    """F, g and the Gauss-Newton H at t; V = S (gls) or Sigma (ml),
    or the V of `held`; `model` gives Sigma and its derivatives at t
    (the one-factor model's by default)."""
    Sg, dS = (sigma(t), dsigma(t)) if model is None else model(t)
    V = held if held is not None else (S if kind == 'gls' else Sg)
    W, Chk = hk_terms(K, V)
    e = add(Sg, S, -1.0)
    WVW = mm(mm(W, V), W)
    eW = mm(e, W)
    u = [-tr(eW), -trp(e, WVW)]
    WdS = [mm(W, d) for d in dS]
    tau = [[tr(A), trp(WVW, d)] for A, d in zip(WdS, dS)]
    WeW = mm(W, eW)
    F = 0.5 * trp(eW, eW) - 0.25 * quad(u, Chk, u)
    g = [trp(WeW, d) + 0.5 * quad(u, Chk, tk) for d, tk in zip(dS, tau)]
    H = [[trp(A, B) - 0.5 * quad(ta, Chk, tb) for B, tb in zip(WdS, tau)] for A, ta in zip(WdS, tau)]
    return F, g, H


def second_differences(f, t):
    k = len(t)
    H = [[0.0] * k for _ in range(k)]

    def d2(a, b, h):
        def at(sa, sb):
            x = list(t)
            x[a] += sa * h
            x[b] += sb * h
            return f(x)
        return (at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4 * h * h)
    for a in range(k):
        for b in range(a + 1):
            h = 1e-4 * max(1.0, abs(t[a]), abs(t[b]))
            H[a][b] = H[b][a] = (4 * d2(a, b, h) - d2(a, b, 2 * h)) / 3
    return H


def jacobian(g, t):
    k = len(t)
    J = []
    for a in range(k):
        h = 1e-4 * max(1.0, abs(t[a]))
        q = []
        for s in (h, 2 * h):
            x1, x2 = list(t), list(t)
            x1[a] += s
            x2[a] -= s
            g1, g2 = g(x1), g(x2)
            q.append([(p - m) / (2 * s) for p, m in zip(g1, g2)])
        J.append([(4 * x - y) / 3 for x, y in zip(q[0], q[1])])
    return J, [[0.5 * (J[a][b] + J[b][a]) for b in range(k)] for a in range(k)]


def biggest(A, B):
    return max(abs(x - y) for ra, rb in zip(A, B) for x, y in zip(ra, rb))


def main():
    kind = sys.argv[1]
    mode = sys.argv[2] if len(sys.argv) > 2 else 'geometric'
    if mode == 'pair':
        S, K, n = pairwise_moments(P)
    else:
        X = [r[:P] for r in read('hs9.dat')]
        S, n = cov(X)
        K = [[1.0] * P for _ in range(P)] if mode == 'unit' else hk_factors(X, mode == 'average')
    t = [0.9, 0.5, 0.65, 0.47] + [S[i][i] - x ** 2 for i, x in enumerate([0.9, 0.5, 0.65, 0.47])]
    for _ in range(500):
        F, g, H = parts(S, K, t, kind)
        Hi = inv(H)
        step = [-sum(a * b for a, b in zip(r, g)) for r in Hi]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(x) for x in step) < 1e-14:
            break
    F, g, Hexp = parts(S, K, t, kind)
    print('estimates ' + ' '.join('%.6f' % v for v in t))
    print('F %.8f T %.6f |g| %.1e' % (F, (n - 1) * F, max(abs(v) for v in g)))
    if mode == 'pair':
        pairwise_robust(S, K, t, kind, (n - 1) * F)
        return

    def se(H):
        Hi = inv(H)
        return [math.sqrt(2 * Hi[i][i] / (n - 1)) for i in range(len(H))]
    print('expected se ' + ' '.join('%.6f' % v for v in se(Hexp)))
    J, Jsym = jacobian(lambda x: parts(S, K, x, kind)[1], t)
    if kind == 'gls':
        Hobs = second_differences(lambda x: parts(S, K, x, kind)[0], t)
        print('Hessian of F less Jacobian of g: %.1e' % biggest(Hobs, Jsym))
    else:
        Hobs = Jsym
        print('asymmetry of the Jacobian: %.1e' % biggest(J, [list(r) for r in zip(*J)]))
        Vh = sigma(t)
        held = second_differences(lambda x: parts(S, K, x, kind, held=Vh)[0], t)
        print('V held at the estimates: se ' + ' '.join('%.6f' % v for v in se(held)))
        if mode == 'unit':
            def ml(x):
                Sg = sigma(x)
                return math.log(det(Sg)) + trp(S, inv(Sg))
            Hml = second_differences(ml, t)
            print('ML Hessian less Jacobian of g: %.1e' % biggest(Hml, Jsym))
    print('observed se ' + ' '.join('%.6f' % v for v in se(Hobs)))
    if sys.argv[3:4] == ['crobust']:
        case_robust(X, S, K, t, kind, (n - 1) * F)
    if sys.argv[3:4] == ['robust']:
        G = gamma_n(X)
        fit_weight_statistics('robust', S, K, t, kind, (n - 1) * F, G, n, n - 1)
        if kind == 'gls':
            independence_trace(S, K, G)
        else:
            hkrls_independence(S, K, G, n)


def independence_fit(S, K, kind, n):
    """The independence model (Sigma diagonal) by `kind`: its variances at
    its minimum and its chi-square (n - 1) F there."""
    units = [[[1.0 if a == b == i else 0.0 for b in range(P)] for a in range(P)] for i in range(P)]
    diagonal = lambda v: ([[v[i] if i == j else 0.0 for j in range(P)] for i in range(P)], units)
    v = [S[i][i] for i in range(P)]
    for _ in range(500):
        F, g, H = parts(S, K, v, kind, model=diagonal)
        step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
        v = [a + b for a, b in zip(v, step)]
        if max(abs(y) for y in step) < 1e-13:
            break
    return v, (n - 1) * parts(S, K, v, kind, model=diagonal)[0]


def hkrls_independence(S, K, G, n):
    """HKRLS's robust independence model: U0 of the weight of its own
    independence model, (K o D0)^-1 at its estimates D0 (independence_fit),
    with the variances projected out: tr(U0 Gamma) = sum over i > j of
    Gamma_(ij,ij) / (K_ii d0_i K_jj d0_j); the robust statistic T0 6 / that
    (T0 that model's chi-square). G over the covariances first."""
    d0, T0 = independence_fit(S, K, 'ml', n)
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    D = [K[i][i] * d0[i] for i in range(P)]
    t0 = sum(G[a][a] / (D[i] * D[j]) for a, (i, j) in enumerate(pairs) if i != j)
    print('HKRLS independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f' % (T0, t0, T0 * 6 / t0))


def independence_trace(S, K, G):
    """HKGLS's robust independence model: U0 of the weight of (K o
    diag(S))^-1, D_i = K_ii s_ii, with the variances projected out (the
    kurtosis terms of that weight lie along them), tr(U0 Gamma) = sum over
    i > j of Gamma_(ij,ij) / (D_i D_j); the robust independence statistic
    is T0 6 / that (T0 the HKGLS independence chi-square, printed)."""
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    D = [K[i][i] * S[i][i] for i in range(P)]
    t0 = sum(G[a][a] / (D[i] * D[j]) for a, (i, j) in enumerate(pairs) if i != j)
    print('robust independence tr(U0 Gamma) %.8f, 6 / that %.8f' % (t0, 6 / t0))


def case_robust(X, S, K, t, kind, T):
    """The case-robust statistics of the fit t under CROBUST=100."""
    N = len(X)
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    k2 = (N / (N - 1.0)) ** 2
    G = [[x * k2 for x in row] for row in gamma_n(X)]
    fit_weight_statistics('crobust', S, K, t, kind, T, G, N, N)


def gamma_n(X):
    """Gamma_N of the cases X: the fourth-order moments about the means
    less the products of the covariances, divisor N."""
    N = len(X)
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    mean = [sum(r[i] for r in X) / N for i in range(P)]
    Z = [[r[i] - mean[i] for i in range(P)] for r in X]
    SN = [sum(z[i] * z[j] for z in Z) / N for i, j in pairs]
    return [[sum(z[i] * z[j] * z[k] * z[l] for z in Z) / N - SN[a] * SN[b]
             for b, (k, l) in enumerate(pairs)] for a, (i, j) in enumerate(pairs)]


def pairwise_robust(S, K, t, kind, T):
    """The robust statistics of the fit t to hs9_miss7.dat's pairwise
    covariances (MISSING=PAIR)."""
    import pairwise_robust_reference as pr
    rows = [[None if v == '*' else float(v) for v in line.split()[:P]]
            for line in open(os.path.join(pr.ref, 'hs9_miss7.dat')) if line.strip()]
    N, _, Sp, G = pr.moments(rows, P)
    print('pairwise S less the fit\'s: %.1e' % biggest(Sp, S))
    fit_weight_statistics('pair', S, K, t, kind, T, G, N, N - 1)
    if kind == 'ml':
        hkrls_independence(S, K, G, N)


def kurtosis_weight(K, V):
    """The HK function's weight over the packed covariances,
    1/2 D'(W x W)D - 1/4 [w1 w2] Chk [w1 w2]', W = (K o V)^-1."""
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    m = len(pairs)
    W, Chk = hk_terms(K, V)
    WVW = mm(mm(W, V), W)
    w1 = [W[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]
    w2 = [WVW[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]

    def normal(a, b):
        (i, j), (k, l) = pairs[a], pairs[b]
        x = W[i][k] * W[j][l] + W[i][l] * W[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[normal(a, b) - 0.25 * quad([w1[a], w2[a]], Chk, [w1[b], w2[b]]) for b in range(m)] for a in range(m)]


def fit_weight_statistics(label, S, K, t, kind, T, G, N, divisor):
    """tr(U Gamma), tr((U Gamma)^2), the scaled, adjusted and
    residual-based statistics and the robust standard errors (divisor
    `divisor`) of the fit t in its function's weight W_F, Gamma G."""
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    Sg = sigma(t)
    V = S if kind == 'gls' else Sg
    WF = kurtosis_weight(K, V)
    D = [[d[i][j] for d in dsigma(t)] for i, j in pairs]
    e = [Sg[i][j] - S[i][j] for i, j in pairs]
    weight_statistics(label, T, WF, D, G, G, e, N, divisor)


def weight_statistics(label, T, WF, D, G, Gr, e, N, divisor):
    """The statistics of fit_weight_statistics from the weight WF, Delta
    D, Gamma G, the residual-based statistic's Gamma Gr and the
    residuals e (model less sample) over the same moments."""
    m, q = len(D), len(D[0])
    WD = mm(WF, D)
    M = inv(mm([list(c) for c in zip(*D)], WD))
    U = [[WF[a][b] - sum(WD[a][x] * M[x][y] * WD[b][y] for x in range(q) for y in range(q)) for b in range(m)]
         for a in range(m)]
    UG = mm(U, G)
    t1 = tr(UG)
    t2 = sum(UG[a][b] * UG[b][a] for a in range(m) for b in range(m))
    Gi = inv(Gr)
    GD = mm(Gi, D)
    R = mm(mm(GD, inv(mm([list(c) for c in zip(*D)], GD))), [list(c) for c in zip(*GD)])
    residual = (N - 1) * sum(e[a] * (Gi[a][b] - R[a][b]) * e[b] for a in range(m) for b in range(m))
    C = mm(mm(M, mm(mm([list(c) for c in zip(*WD)], G), WD)), M)
    df = m - q
    print('%s T %.6f tr(U Gamma_w) %.8f scaled %.6f adjusted %.6f df %d residual-based %.6f' %
          (label, T, t1, T * df / t1, T * t1 / t2, int(t1 * t1 / t2 + 0.5), residual))
    print('%s robust se ' % label + ' '.join('%.7f' % math.sqrt(C[a][a] / divisor) for a in range(q)))


def means_parts(S, x, K, t, kind, pairs=()):
    """The factor-mean model: mu = (l1 k, a2 + l2 k, a3 + l3 k, l4 k),
    Sigma = l l' + diag(p) (+ the error covariances c of `pairs`),
    t = (l, p, a2, a3, k, c); F with the means' part e_mu' V^-1 e_mu
    (V = S or Sigma), its gradient and Gauss-Newton H."""
    Sg, mu, dS, dmu = means_model(t, pairs)
    V = S if kind == 'gls' else Sg
    W, Chk = hk_terms(K, V)
    e = add(Sg, S, -1.0)
    WVW = mm(mm(W, V), W)
    eW = mm(e, W)
    u = [-tr(eW), -trp(e, WVW)]
    Vi = inv(V)
    em = [mu[i] - x[i] for i in range(P)]
    q = lambda a, b: sum(a[i] * Vi[i][j] * b[j] for i in range(P) for j in range(P))
    WdS = [mm(W, d) for d in dS]
    tau = [[tr(A), trp(WVW, d)] for A, d in zip(WdS, dS)]
    WeW = mm(W, eW)
    F = 0.5 * trp(eW, eW) - 0.25 * quad(u, Chk, u) + q(em, em)
    g = [trp(WeW, d) + 0.5 * quad(u, Chk, tk) + 2 * q(dm, em) for d, tk, dm in zip(dS, tau, dmu)]
    H = [[trp(A, B) - 0.5 * quad(ta, Chk, tb) + 2 * q(ma, mb) for B, tb, mb in zip(WdS, tau, dmu)]
         for A, ta, ma in zip(WdS, tau, dmu)]
    return F, g, H


def observed_robust(kind, with_means, pair=False):
    """With "observed robust" (or "means observed robust"; GEOMETRIC):
    METHOD=...,ROBUST with SE=OBSERVED. The estimating equation g(theta;
    s) = 0 (the fit's gradient, its W, V and Chk re-formed from S by
    HKGLS, from Sigma by HKRLS) gives Cov = J^-1 D_s Gamma D_s' J^-1 /
    (N - 1), J the observed information (the symmetrised Jacobian of g in
    theta) and D_s = dg/ds, both by central differences (h and 2h,
    Richardson) of g itself, s the central covariances (each packed one
    moving S_ij and S_ji alike) and, with means, the means; Gamma as in
    fit_weight_statistics or means_robust. U = W_F - G (J/2)^-1 G', G =
    -D_s'/2 (W_F Delta with the expected information). The kurtosis
    factors are held: they are no function of the covariances. With
    "pair [means] observed robust" of hs9_miss7.dat under MISSING=PAIR:
    the fit to the pairwise covariances (and the available-case means),
    Gamma theirs (pairwise_robust_reference)."""
    if with_means:
        X, S, x, K, n, t = means_fit(kind, pair)
        g_of = lambda th, S_, x_: means_parts(S_, x_, K, th, kind)[1]
        F = means_parts(S, x, K, t, kind)[0]
        Sg, mu = means_model(t)[:2]
    else:
        if pair:
            S, K, n = pairwise_moments(P)
            X, x = None, [0.0] * P
        else:
            X = [r[:P] for r in read('hs9.dat')]
            S, n = cov(X)
            x = [sum(r[j] for r in X) / n for j in range(P)]
            K = hk_factors(X, False)
        t = [0.9, 0.5, 0.65, 0.47] + [S[i][i] - v ** 2 for i, v in enumerate([0.9, 0.5, 0.65, 0.47])]
        for _ in range(500):
            Fv, g, H = parts(S, K, t, kind)
            step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
            t = [a + b for a, b in zip(t, step)]
            if max(abs(v) for v in step) < 1e-14:
                break
        g_of = lambda th, S_, x_: parts(S_, K, th, kind)[1]
        F = parts(S, K, t, kind)[0]
        Sg, mu = sigma(t), x
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    m = len(pairs)
    r = m + (P if with_means else 0)
    q = len(t)
    J = jacobian(lambda th: g_of(th, S, x), t)[1]
    Ds = [[0.0] * r for _ in range(q)]
    for a in range(r):
        def moved(h):
            S2 = [list(row) for row in S]
            x2 = list(x)
            if a < m:
                i, j = pairs[a]
                S2[i][j] += h
                if i != j:
                    S2[j][i] += h
            else:
                x2[a - m] += h
            return g_of(t, S2, x2)
        est = []
        for h in (1e-5, 2e-5):
            gp, gm = moved(h), moved(-h)
            est.append([(u - v) / (2 * h) for u, v in zip(gp, gm)])
        for k in range(q):
            Ds[k][a] = (4 * est[0][k] - est[1][k]) / 3
    V = S if kind == 'gls' else Sg
    cw = kurtosis_weight(K, V)
    WF = [[0.0] * r for _ in range(r)]
    for a in range(m):
        for b in range(m):
            WF[a][b] = cw[a][b]
    Vi = inv(V)
    for i in range(P if with_means else 0):
        for j in range(P):
            WF[m + i][m + j] = Vi[i][j]
    if pair:
        pr, rows = pairwise_rows()
        Gm = pr.mean_moments(rows, P)[3] if with_means else pr.moments(rows, P)[3]
    else:
        GN = gamma_n(X)
        Z = [[v[i] - x[i] for i in range(P)] for v in X]
        m3 = [[sum(z[i] * z[j] * z[c] for z in Z) / n for c in range(P)] for i, j in pairs]
        Gm = [[0.0] * r for _ in range(r)]
        for a in range(m):
            for b in range(m):
                Gm[a][b] = GN[a][b]
            for c in range(P if with_means else 0):
                Gm[a][m + c] = Gm[m + c][a] = m3[a][c]
        for i in range(P if with_means else 0):
            for j in range(P):
                Gm[m + i][m + j] = V[i][j]
    Ji = inv(J)
    C = mm(mm(Ji, mm(mm(Ds, Gm), [list(c) for c in zip(*Ds)])), Ji)
    G = [[-0.5 * Ds[k][a] for k in range(q)] for a in range(r)]
    Jh = inv([[0.5 * v for v in row] for row in J])
    U = add(WF, mm(mm(G, Jh), [list(c) for c in zip(*G)]), -1.0)
    UG = mm(U, Gm)
    t1 = tr(UG)
    t2 = sum(UG[a][b] * UG[b][a] for a in range(r) for b in range(r))
    T = (n - 1) * F
    df = r - q
    print('observed T %.6f tr(U Gamma) %.8f scaled %.6f adjusted %.6f df %d' %
          (T, t1, T * df / t1, T * t1 / t2, int(t1 * t1 / t2 + 0.5)))
    print('observed robust se ' + ' '.join('%.7f' % math.sqrt(C[a][a] / (n - 1)) for a in range(q)))


def means_model(t, pairs=()):
    """The factor-mean model's Sigma, mu and their derivatives at t."""
    lam, k = t[:P], t[10]
    mu = [lam[0] * k, t[8] + lam[1] * k, t[9] + lam[2] * k, lam[3] * k]
    Sg, cols = factor_model(t[:2 * P] + list(t[11:]), pairs)
    zero = [[0.0] * P for _ in range(P)]
    dS = cols[:2 * P] + [zero, zero, zero] + cols[2 * P:]
    unit = lambda i, f: [f if j == i else 0.0 for j in range(P)]
    dmu = [unit(i, k) for i in range(P)] + [[0.0] * P] * P + [unit(1, 1.0), unit(2, 1.0), list(lam)]
    dmu += [[0.0] * P] * len(pairs)
    return Sg, mu, dS, dmu


def pairwise_rows():
    import pairwise_robust_reference as pr
    return pr, [[None if v == '*' else float(v) for v in line.split()[:P]]
                for line in open(os.path.join(pr.ref, 'hs9_miss7.dat')) if line.strip()]


def means_fit(kind, pair=False):
    """hs9's cases, S, xbar, the GEOMETRIC factors, n and the minimum t
    of the factor-mean model by `kind`; with `pair` of hs9_miss7.dat under
    MISSING=PAIR (pairwise_moments; xbar the available-case means, no
    cases)."""
    if pair:
        S, K, n = pairwise_moments(P)
        rows = pairwise_rows()[1]
        X = None
        x = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None)
             for i in range(P)]
    else:
        X = [r[:P] for r in read('hs9.dat')]
        S, n = cov(X)
        x = [sum(r[j] for r in X) / n for j in range(P)]
        K = hk_factors(X, False)
    t = [0.87, 0.54, 0.66, 0.54] + [S[i][i] - v ** 2 for i, v in enumerate([0.87, 0.54, 0.66, 0.54])]
    t += [3.0, -1.5, 5.7]
    for _ in range(500):
        F, g, H = means_parts(S, x, K, t, kind)
        step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(v) for v in step) < 1e-13:
            break
    return X, S, x, K, n, t


def means_robust(kind, pair=False, crobust=False):
    """With "means robust": METHOD=...,ROBUST of the factor-mean model.
    Over the central covariances then the means: the function's weight
    W_F = blockdiag(the covariances' HK weight above, V^-1); Gamma with
    Gamma_N, the third central moments m3 = mean of vech(z z') z' (divisor
    N) beside it and V (S by HKGLS, Sigma by HKRLS, the matrix the means'
    weight is formed from) in the means' block; the residual-based
    statistic's Gamma with S there instead. T = (n - 1) F, standard errors
    of divisor N - 1. The robust independence model of HKGLS frees the
    means: its trace is the covariance model's (independence_trace).
    With "pair means robust" of hs9_miss7.dat under MISSING=PAIR, Gamma
    that of the pairwise covariances and the available-case means
    (pairwise_robust_reference.mean_moments), its means' block their own,
    for the residual-based statistic too. With "means crobust" the
    case-robust statistics under CROBUST=100 (every case weight 1, so the
    fit is this one): Gamma_w = [[Gamma_N c^2, m3 c], [., S_N]], c = N/(N
    - 1) (the robust moments' estimating equations, S_N of divisor N), for
    the residual-based statistic too; standard errors of divisor N, as the
    covariance structure's under its own weight (crobust above)."""
    X, S, x, K, n, t = means_fit(kind, pair)
    F = means_parts(S, x, K, t, kind)[0]
    Sg, mu, dS, dmu = means_model(t)
    V = S if kind == 'gls' else Sg
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    m = len(pairs)
    cw = kurtosis_weight(K, V)
    Vi = inv(V)
    WF = [[0.0] * (m + P) for _ in range(m + P)]
    for a in range(m):
        for b in range(m):
            WF[a][b] = cw[a][b]
    for i in range(P):
        for j in range(P):
            WF[m + i][m + j] = Vi[i][j]
    D = [[d[i][j] for d in dS] for i, j in pairs] + [[d[i] for d in dmu] for i in range(P)]
    X = X or [[0.0] * P]
    GN = gamma_n(X)
    Z = [[r[i] - x[i] for i in range(P)] for r in X]
    m3 = [[sum(z[i] * z[j] * z[c] for z in Z) / n for c in range(P)] for i, j in pairs]

    def gamma(block):
        G = [[0.0] * (m + P) for _ in range(m + P)]
        for a in range(m):
            for b in range(m):
                G[a][b] = GN[a][b]
            for c in range(P):
                G[a][m + c] = G[m + c][a] = m3[a][c]
        for i in range(P):
            for j in range(P):
                G[m + i][m + j] = block[i][j]
        return G
    e = [Sg[i][j] - S[i][j] for i, j in pairs] + [mu[i] - x[i] for i in range(P)]
    print('estimates ' + ' '.join('%.7f' % v for v in t))
    if crobust:
        cn = n / (n - 1.0)
        Gw = gamma([[v * (n - 1.0) / n for v in row] for row in S])
        for a in range(m):
            for b in range(m + P):
                Gw[a][b] *= cn if b >= m else cn * cn
                if b >= m:
                    Gw[b][a] = Gw[a][b]
        weight_statistics('crobust means', (n - 1) * F, WF, D, Gw, Gw, e, n, n)
        return
    if pair:
        pr, rows = pairwise_rows()
        Gm = pr.mean_moments(rows, P)[3]
        weight_statistics('pair means', (n - 1) * F, WF, D, Gm, Gm, e, n, n - 1)
        if kind == 'ml':
            hkrls_independence(S, K, Gm, n)
        return
    weight_statistics('means', (n - 1) * F, WF, D, gamma(V), gamma(S), e, n, n - 1)
    if kind == 'gls':
        independence_trace(S, K, GN)
    else:
        hkrls_independence(S, K, GN, n)


def means(kind, pair=False):
    """With "means": the factor-mean model of heterogeneous_kurtosis_test.cpp
    (V1 = F1 + E1, V2 = *V999 + *F1 + E2, V3 = *V999 + *F1 + E3, V4 = *F1 +
    E4, F1 = *V999 + D1, D1 = 1; GEOMETRIC factors), F as above on the
    central moments plus e_mu' V^-1 e_mu; its observed information as for
    the covariances (HKGLS second differences of F, HKRLS the symmetrised
    Jacobian of the re-formed gradient). With "pair means" of hs9_miss7.dat
    under MISSING=PAIR (means_fit)."""
    X, S, x, K, n, t = means_fit(kind, pair)
    F, g, Hexp = means_parts(S, x, K, t, kind)
    print('estimates ' + ' '.join('%.7f' % v for v in t))
    print('T %.6f |g| %.1e' % ((n - 1) * F, max(abs(v) for v in g)))

    def se(H):
        Hi = inv(H)
        return [math.sqrt(2 * Hi[i][i] / (n - 1)) for i in range(len(H))]
    print('expected se ' + ' '.join('%.7f' % v for v in se(Hexp)))
    J, Jsym = jacobian(lambda y: means_parts(S, x, K, y, kind)[1], t)
    if kind == 'gls':
        Hobs = second_differences(lambda y: means_parts(S, x, K, y, kind)[0], t)
        print('Hessian of F less Jacobian of g: %.1e' % biggest(Hobs, Jsym))
    else:
        Hobs = Jsym
    print('observed se ' + ' '.join('%.7f' % v for v in se(Hobs)))


def plain_parts(S, t, model=None, ml=False):
    """GLS's F, g and H at t: W = S^-1, F = 1/2 tr[(eW)^2], no kurtosis
    terms (a group fitted by GLS beside one by a kurtosis method); with
    `ml` ML's: W = Sigma^-1, F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p,
    the same gradient form and its expected information."""
    Sg, dS = (sigma(t), dsigma(t)) if model is None else model(t)
    W = inv(Sg) if ml else inv(S)
    e = add(Sg, S, -1.0)
    eW = mm(e, W)
    WeW = mm(W, eW)
    WdS = [mm(W, d) for d in dS]
    F = 0.5 * trp(eW, eW)
    if ml:
        F = math.log(det(Sg)) + trp(S, W) - math.log(det(S)) - len(S)
    g = [trp(WeW, d) for d in dS]
    H = [[trp(A, B) for B in WdS] for A in WdS]
    return F, g, H


def pooled(y, groups):
    """sum_g w_g F_g over the joint parameters y, its gradient and H:
    `groups` holds (w_g, map_g, f_g), map_g the joint index of each of group
    g's parameters and f_g its F, gradient and H at its own values."""
    k = len(y)
    F, g, H = 0.0, [0.0] * k, [[0.0] * k for _ in range(k)]
    for wg, m, f in groups:
        Fg, gg, Hg = f([y[j] for j in m])
        F += wg * Fg
        for a, ja in enumerate(m):
            g[ja] += wg * gg[a]
            for b, jb in enumerate(m):
                H[ja][jb] += wg * Hg[a][b]
    return F, g, H


def groups_fit(kind, with_means, plain=0, plain_ml=False):
    """The halves' data (S, xbar, n, K), each group's map into the joint
    parameters, the weights w_g, the names, the joint minimum t, N, the
    joint function and a group's parts (see groups())."""
    data = []
    for f in ('hs9_odd.dat', 'hs9_even.dat'):
        X = [r[:P] for r in read(f)]
        S, n = cov(X)
        x = [sum(r[j] for r in X) / n for j in range(P)]
        data.append((S, x, n, hk_factors(X, False)))
    N = sum(d[2] for d in data)
    w = [(d[2] - 1.0) / (N - len(data)) for d in data]
    if with_means:
        # joint: l1..l4, a2, a3 shared; then per group p1..p4, k
        names = ['V1,F1', 'V2,F1', 'V3,F1', 'V4,F1', 'V2,V999', 'V3,V999']
        for g in (1, 2):
            names += ['%d:E%d' % (g, i + 1) for i in range(P)] + ['%d:F1,V999' % g]
        maps = [list(range(4)) + [6 + 5 * g + i for i in range(4)] + [4, 5, 6 + 5 * g + 4] for g in range(2)]
        t = [0.87, 0.54, 0.66, 0.54, 3.0, -1.5]
        for S, x, n, K in data:
            t += [S[i][i] - v ** 2 for i, v in enumerate([0.87, 0.54, 0.66, 0.54])] + [5.7]

        def group_parts(d, tg):
            S, x, n, K = d
            return means_parts(S, x, K, tg, kind)
    else:
        names = ['V1,F1', 'V2,F1', 'V3,F1', 'V4,F1']
        for g in (1, 2):
            names += ['%d:E%d' % (g, i + 1) for i in range(P)]
        maps = [list(range(4)) + [4 + 4 * g + i for i in range(4)] for g in range(2)]
        t = [0.9, 0.5, 0.65, 0.47]
        for S, x, n, K in data:
            t += [S[i][i] - v ** 2 for i, v in enumerate([0.9, 0.5, 0.65, 0.47])]

        def group_parts(d, tg):
            S, x, n, K = d
            if plain and d is data[plain - 1]:
                return plain_parts(S, tg, ml=plain_ml)
            return parts(S, K, tg, kind)
    k = len(t)

    def joint(y):
        return pooled(y, [(wg, m, lambda tg, d=d: group_parts(d, tg)) for d, m, wg in zip(data, maps, w)])
    for _ in range(500):
        F, g, H = joint(t)
        step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(v) for v in step) < 1e-13:
            break
    return data, maps, w, names, t, N, joint, group_parts


def groups_robust(kind, with_means, plain=0, plain_ml=False, crobust=False, observed=False):
    """With "groups robust" (or "groups means robust"): METHOD=...,ROBUST
    of the two halves of groups(). Each group's W_g its function's weight
    (fit_weight_statistics, with means means_robust's), Gamma_g its own
    (Gamma_N, m3 and V in the means' block, of its cases, divisor n_g),
    r_g = (n_g - 1)/(N - G). Over the groups' moments stacked, W =
    blockdiag(r_g W_g), Gamma = blockdiag(Gamma_g / r_g), Delta the
    derivatives in the joint parameters: M = (Delta'W Delta)^-1, U = W -
    W Delta M Delta'W, tr(U Gamma) and tr((U Gamma)^2) scale T = (N - G) F;
    the robust covariance M Delta'W V W Delta M, V = blockdiag(Gamma_g /
    (n_g - 1)). The residual-based statistic of the groups tied by the
    shared parameters: sum_g N_g e_g'G_g e_g - b'J^-1 b, b = sum_g N_g
    D_g'G_g e_g, J = sum_g N_g D_g'G_g D_g, N_g = n_g - 1, G_g the inverse of
    Gamma_g with S_g in the means' block, D_g the joint derivatives. By
    HKGLS the robust independence model's trace, the sum of the groups'
    (independence_trace). With "groups mixed G robust" group G is fitted
    by GLS ("... ml robust": ML) beside the kurtosis method, its W_g the
    normal-theory 1/2 D'(A x A)D (A = S^-1 or Sigma^-1), Gamma_g's means
    block S or Sigma, its independence trace that of D_i = s_ii (beside
    HKRLS the other group's its own independence model's, T0 the sum of
    the groups' independence chi-squares, each of its own method). With
    "groups [means] crobust" the case-robust statistics under CROBUST=100
    (every weight 1): each Gamma_g the group's Gamma_w of means_robust's
    crobust (for the residual-based statistic too), V =
    blockdiag(Gamma_w,g / n_g), as one group's divisor N. With "groups
    [means] observed robust" SE=OBSERVED: J the joint function's observed
    information (as groups() forms it), each group's D_s = r_g dg_g/ds_g
    by differences of its own gradient (observed_robust), into the joint
    parameters: Cov = J^-1 (sum_g D_s,g Gamma_g/(n_g - 1) D_s,g') J^-1, U =
    W - G (J/2)^-1 G', G's rows of group g -D_s,g'/2."""
    data, maps, w, names, t, N, joint, group_parts = groups_fit(kind, with_means, plain, plain_ml)
    Q = len(t)
    F = joint(t)[0]
    pairs = [(i, j) for i in range(P) for j in range(i + 1)]
    m = len(pairs)
    blocks = []
    for gi, (f, (S, x, n, K), mp, wg) in enumerate(zip(('hs9_odd.dat', 'hs9_even.dat'), data, maps, w)):
        X = [r[:P] for r in read(f)]
        group_kind = kind
        if plain == gi + 1:
            K = [[1.0] * P for _ in range(P)]
            group_kind = 'ml' if plain_ml else 'gls'
        tg = [t[j] for j in mp]
        if with_means:
            Sg, mu, dS, dmu = means_model(tg)
        else:
            Sg, mu, dS, dmu = sigma(tg), x, dsigma(tg), [[0.0] * P for _ in tg]
        V = S if group_kind == 'gls' else Sg
        r = m + (P if with_means else 0)
        cw = kurtosis_weight(K, V)
        if plain == gi + 1:
            A = inv(V)
            cw = [[(A[i][k] * A[j][l] + A[i][l] * A[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
                   for k, l in pairs] for i, j in pairs]
        Vi = inv(V)
        Wg = [[0.0] * r for _ in range(r)]
        for a in range(m):
            for b in range(m):
                Wg[a][b] = cw[a][b]
        if with_means:
            for i in range(P):
                for j in range(P):
                    Wg[m + i][m + j] = Vi[i][j]
        own = [[d[i][j] for d in dS] for i, j in pairs] + ([[d[i] for d in dmu] for i in range(P)] if with_means else [])
        D = [[0.0] * Q for _ in range(r)]
        for row, orow in zip(D, own):
            for c, jc in enumerate(mp):
                row[jc] += orow[c]
        GN = gamma_n(X)
        Z = [[v[i] - x[i] for i in range(P)] for v in X]
        m3 = [[sum(z[i] * z[j] * z[c] for z in Z) / n for c in range(P)] for i, j in pairs]

        def gamma(block):
            G = [[0.0] * r for _ in range(r)]
            for a in range(m):
                for b in range(m):
                    G[a][b] = GN[a][b]
                for c in range(P if with_means else 0):
                    G[a][m + c] = G[m + c][a] = m3[a][c]
            for i in range(P if with_means else 0):
                for j in range(P):
                    G[m + i][m + j] = block[i][j]
            return G
        e = [Sg[i][j] - S[i][j] for i, j in pairs] + ([mu[i] - x[i] for i in range(P)] if with_means else [])
        Gg, Gr = gamma(V), gamma(S)
        if crobust:
            cn = n / (n - 1.0)
            Gg = gamma([[v * (n - 1.0) / n for v in row] for row in S])
            for a in range(m):
                for b in range(r):
                    Gg[a][b] *= cn if b >= m else cn * cn
                    if b >= m:
                        Gg[b][a] = Gg[a][b]
            Gr = Gg
        Dsj = None
        if observed:
            def g_of(S_, x_):
                if with_means:
                    return means_parts(S_, x_, K, tg, group_kind)[1]
                return parts(S_, K, tg, group_kind)[1]
            Dsj = [[0.0] * r for _ in range(Q)]
            for a in range(r):
                def moved(h):
                    S2 = [list(row) for row in S]
                    x2 = list(x)
                    if a < m:
                        i, j = pairs[a]
                        S2[i][j] += h
                        if i != j:
                            S2[j][i] += h
                    else:
                        x2[a - m] += h
                    return g_of(S2, x2)
                est = []
                for h in (1e-5, 2e-5):
                    gp, gm = moved(h), moved(-h)
                    est.append([(u - v) / (2 * h) for u, v in zip(gp, gm)])
                for c, jc in enumerate(mp):
                    Dsj[jc][a] += wg * (4 * est[0][c] - est[1][c]) / 3
        blocks.append(dict(W=Wg, D=D, G=Gg, Gr=Gr, e=e, n=n, r=2 * wg, S=S, K=K, GN=GN, Ds=Dsj))
    tot = sum(len(b['W']) for b in blocks)
    Wr = [[0.0] * tot for _ in range(tot)]
    Gs = [[0.0] * tot for _ in range(tot)]
    Vs = [[0.0] * tot for _ in range(tot)]
    Ds = []
    o = 0
    for b in blocks:
        r = len(b['W'])
        rg = (b['n'] - 1.0) / (N - 2)
        for a in range(r):
            for c in range(r):
                Wr[o + a][o + c] = rg * b['W'][a][c]
                Gs[o + a][o + c] = b['G'][a][c] / rg
                Vs[o + a][o + c] = b['G'][a][c] / (b['n'] - (0.0 if crobust else 1.0))
        Ds += b['D']
        o += r
    WD = mm(Wr, Ds)
    Dt = [list(c) for c in zip(*Ds)]
    M = inv(mm(Dt, WD))
    if observed:
        if kind == 'gls':
            J = second_differences(lambda y: joint(y)[0], t)
        else:
            J = jacobian(lambda y: joint(y)[1], t)[1]
        WD = [[-0.5 * b['Ds'][c][a] for c in range(Q)] for b in blocks for a in range(len(b['W']))]
        M = inv([[0.5 * v for v in row] for row in J])
    U = add(Wr, mm(mm(WD, M), [list(c) for c in zip(*WD)]), -1.0)
    UG = mm(U, Gs)
    t1 = tr(UG)
    t2 = sum(UG[a][b] * UG[b][a] for a in range(tot) for b in range(tot))
    C = mm(mm(M, mm(mm([list(c) for c in zip(*WD)], Vs), WD)), M)
    T = (N - 2) * F
    df = tot - Q
    J = [[0.0] * Q for _ in range(Q)]
    bv = [0.0] * Q
    base = 0.0
    for b in blocks:
        Gi = inv(b['Gr'])
        Ng = b['n'] - 1.0
        Ge = [sum(Gi[a][c] * b['e'][c] for c in range(len(Gi))) for a in range(len(Gi))]
        base += Ng * sum(x * y for x, y in zip(b['e'], Ge))
        GD = mm(Gi, b['D'])
        Dt_g = [list(c) for c in zip(*b['D'])]
        for a in range(Q):
            bv[a] += Ng * sum(Dt_g[a][c] * Ge[c] for c in range(len(Ge)))
            for c in range(Q):
                J[a][c] += Ng * sum(Dt_g[a][x] * GD[x][c] for x in range(len(Ge)))
    Ji = inv(J)
    residual = base - sum(bv[a] * Ji[a][c] * bv[c] for a in range(Q) for c in range(Q))
    print('groups T %.6f tr(U Gamma) %.8f scaled %.6f adjusted %.6f df %d residual-based %.6f' %
          (T, t1, T * df / t1, T * t1 / t2, int(t1 * t1 / t2 + 0.5), residual))
    for name, v, c in zip(names, t, [math.sqrt(C[a][a]) for a in range(Q)]):
        print('%-10s %.7f robust se %.7f' % (name, v, c))
    if kind == 'ml' and not crobust and not with_means:
        # HKRLS: each group's own independence model's weight (hkrls_independence);
        # with "mixed G" group G's independence model that of its own method,
        # GLS's (K all 1) or ML's (n - 1)(sum ln s_ii - ln|S|), its trace
        # that of D_i = s_ii (by GLS ROBNUL's).
        t0, T0 = 0.0, 0.0
        for gi, b in enumerate(blocks):
            d0, T0g = independence_fit(b['S'], b['K'], 'gls' if plain == gi + 1 else 'ml', b['n'])
            if plain == gi + 1:
                d0 = [b['S'][i][i] for i in range(P)]
            if plain == gi + 1 and plain_ml:
                T0g = (b['n'] - 1) * (sum(math.log(v) for v in d0) - math.log(det(b['S'])))
            T0 += T0g
            Dg = [b['K'][i][i] * d0[i] for i in range(P)]
            t0 += sum(b['GN'][a][a] / (Dg[i] * Dg[j]) for a, (i, j) in enumerate(pairs) if i != j)
        print('HKRLS independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f' % (T0, t0, T0 * 12 / t0))
    if kind == 'gls' and not crobust:
        t0 = 0.0
        for b in blocks:
            Dg = [b['K'][i][i] * b['S'][i][i] for i in range(P)]
            t0 += sum(b['GN'][a][a] / (Dg[i] * Dg[j]) for a, (i, j) in enumerate(pairs) if i != j)
        print('robust independence tr(U0 Gamma) %.8f, 12 / that %.8f' % (t0, 12 / t0))


def groups(kind, with_means, plain=0, plain_ml=False):
    """With "groups" (or "groups means"): the odd- and the even-numbered
    cases of hs9 (hs9_odd.dat, hs9_even.dat) as two groups, each with its
    own S, means and kurtosis factors (GEOMETRIC). The covariance model of
    main() with the loadings equal across the groups, or the factor-mean
    model of means() with the loadings and the intercepts of V2 and V3
    equal across the groups; the joint function
    F = sum_g w_g F_g, w_g = (n_g - 1)/(N - G), each group's F_g as above;
    the joint fit by Gauss-Newton on F's gradient (HKRLS the reweighted
    fixed point of it). Its observed information as for one group, of the
    joint function (HKGLS second differences of F's values, HKRLS the
    symmetrised Jacobian of the joint gradient, every group's W, V and Chk
    re-formed at every point); standard errors
    sqrt(2 [H^-1]_ii / (N - G)), for the shared parameters once.
    With "groups mixed G" (the covariance model) group G is fitted by GLS
    (plain_parts; "groups mixed G ml" by ML) and the other by the kurtosis
    method."""
    data, maps, w, names, t, N, joint, group_parts = groups_fit(kind, with_means, plain, plain_ml)
    k = len(t)
    F, g, Hexp = joint(t)
    print('T %.6f |g| %.1e' % ((N - 2) * F, max(abs(v) for v in g)))

    def se(H):
        Hi = inv(H)
        return [math.sqrt(2 * Hi[i][i] / (N - 2)) for i in range(k)]
    J, Jsym = jacobian(lambda y: joint(y)[1], t)
    if kind == 'gls':
        Hobs = second_differences(lambda y: joint(y)[0], t)
        print('Hessian of F less Jacobian of g: %.1e' % biggest(Hobs, Jsym))
    else:
        Hobs = Jsym
    for name, v, e, o in zip(names, t, se(Hexp), se(Hobs)):
        print('%-10s %.7f expected se %.7f observed se %.7f' % (name, v, e, o))
    # The independence model (Sigma diagonal, the means free) of each
    # group by the same method: the sum of (n_g - 1) F_g at the groups'
    # own minima.
    def diagonal(v):
        units = [[[1.0 if a == b == i else 0.0 for b in range(P)] for a in range(P)] for i in range(P)]
        return [[v[i] if i == j else 0.0 for j in range(P)] for i in range(P)], units
    total = 0.0
    for gi, (S, x, n, K) in enumerate(data):
        def fit(v):
            if plain == gi + 1:
                return plain_parts(S, v, model=diagonal, ml=plain_ml)
            return parts(S, K, v, kind, model=diagonal)
        v = [S[i][i] for i in range(P)]
        for _ in range(500):
            F, g, H = fit(v)
            step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
            v = [a + b for a, b in zip(v, step)]
            if max(abs(y) for y in step) < 1e-13:
                break
        total += (n - 1) * fit(v)[0]
    print('independence chi-square %.6f' % total)


def factor_model(t, pairs=()):
    """Sigma = l l' + diag(p) + the error covariances c (one per pair of
    `pairs`) at t = (l, p, c), and its derivatives."""
    Sg = sigma(t[:2 * P])
    cols = dsigma(t[:2 * P])
    for (i, j), v in zip(pairs, t[2 * P:]):
        Sg[i][j] += v
        Sg[j][i] += v
        cols.append([[1.0 if (a, b) in ((i, j), (j, i)) else 0.0 for b in range(P)] for a in range(P)])
    return Sg, cols


def groups_lm(kind, with_means=False):
    """With "groups lm": the LM test after the covariance model of groups()
    (loadings equal across the halves; with "means" the factor-mean model,
    the intercepts of V2 and V3 tied too), its information the expected one
    (Gauss-Newton) or the observed one (HKGLS second differences of the
    joint function's values, HKRLS the symmetrised Jacobian of its
    gradient), over the joint parameters and the candidates: each group's
    six error covariances at 0. A candidate's test with the ties kept:
    (N - G)/2 g^2 / v of the conditional gradient and information, change
    -g / v. Releasing the tie of loading j: over the joint parameters with
    group 2's loading j a parameter of its own, (N - G)/2 g'H^-1 g, and the
    change of group 1's loading less group 2's by one scoring step."""
    data = []
    for f in ('hs9_odd.dat', 'hs9_even.dat'):
        X = [r[:P] for r in read(f)]
        S, n = cov(X)
        data.append((S, n, hk_factors(X, False), [sum(r[j] for r in X) / n for j in range(P)]))
    N = sum(d[1] for d in data)
    w = [(d[1] - 1.0) / (N - len(data)) for d in data]
    pairs = [(i, j) for i in range(P) for j in range(i)]
    nc = len(pairs)

    def group_parts(d, t, with_pairs):
        S, n, K, x = d
        if with_means:
            return means_parts(S, x, K, t, kind, pairs if with_pairs else ())
        model = (lambda t: factor_model(t, pairs)) if with_pairs else factor_model
        return parts(S, K, t, kind, model=model)

    def joint(y, maps, with_pairs):
        return pooled(y, [(wg, m, lambda t, d=d: group_parts(d, t, with_pairs)) for d, m, wg in zip(data, maps, w)])
    if with_means:
        # l1..l4, a2, a3 shared, then each group's p1..p4 and k
        base = [list(range(4)) + [6 + 5 * g + i for i in range(4)] + [4, 5, 6 + 5 * g + 4] for g in range(2)]
        y = [0.87, 0.54, 0.66, 0.54, 3.0, -1.5] + ([1.0] * 4 + [5.7]) * 2
        ties = range(6)
    else:
        base = [list(range(4)) + [4 + 4 * g + i for i in range(4)] for g in range(2)]
        y = [0.9, 0.5, 0.65, 0.47] + [1.0] * 8
        ties = range(4)
    for _ in range(500):
        F, g, H = joint(y, base, False)
        step = [-sum(a * b for a, b in zip(r, g)) for r in inv(H)]
        y = [a + b for a, b in zip(y, step)]
        if max(abs(v) for v in step) < 1e-13:
            break
    print('T %.6f' % ((N - 2) * F))
    n = N - 2

    def information(f, x, which):
        if which == 'expected':
            return f(x)[2]
        if kind == 'gls':
            return second_differences(lambda z: f(z)[0], x)
        return jacobian(lambda z: f(z)[1], x)[1]
    R = len(y)
    for which in ('expected', 'observed'):
        # Releasing each tie, the others kept.
        for j in ties:
            maps = [base[0], [R if b == j else b for b in base[1]]]
            x = y + [y[j]]
            f = lambda z: joint(z, maps, False)
            _, g, _ = f(x)
            H = information(f, x, which)
            z = [sum(a * b for a, b in zip(r, g)) for r in inv(H)]
            print('%s CONSTR %d %.6f %.6f' % (which, j + 1, n / 2 * sum(a * b for a, b in zip(g, z)), -(z[j] - z[R])))
        # The candidates with the ties kept.
        maps = [base[g] + [R + nc * g + c for c in range(nc)] for g in range(2)]
        x = y + [0.0] * (2 * nc)
        f = lambda z: joint(z, maps, True)
        _, g, _ = f(x)
        H = information(f, x, which)
        IFF = inv([r[:R] for r in H[:R]])
        for k in range(R, len(x)):
            v = H[k][k] - sum(H[k][a] * IFF[a][b] * H[b][k] for a in range(R) for b in range(R))
            gk = g[k] - sum(H[k][a] * IFF[a][b] * g[b] for a in range(R) for b in range(R))
            i, j = pairs[(k - R) % nc]
            print('%s %d,E%d,E%d %.6f %.6f' % (which, (k - R) // nc + 1, i + 1, j + 1, n / 2 * gk * gk / v, -gk / v))


if __name__ == '__main__':
    if sys.argv[2:4] == ['groups', 'lm']:
        groups_lm(sys.argv[1], sys.argv[4:5] == ['means'])
    elif sys.argv[2:4] == ['groups', 'mixed'] and sys.argv[-1] == 'robust':
        groups_robust(sys.argv[1], False, int(sys.argv[4]), sys.argv[5:6] == ['ml'])
    elif sys.argv[2:4] == ['groups', 'mixed']:
        groups(sys.argv[1], False, int(sys.argv[4]), sys.argv[5:6] == ['ml'])
    elif sys.argv[2:3] == ['groups'] and sys.argv[-2:] == ['observed', 'robust']:
        groups_robust(sys.argv[1], sys.argv[3:4] == ['means'], observed=True)
    elif sys.argv[2:3] == ['groups'] and sys.argv[-1] == 'crobust':
        groups_robust(sys.argv[1], sys.argv[3:4] == ['means'], crobust=True)
    elif sys.argv[2:3] == ['groups'] and sys.argv[-1] == 'robust':
        groups_robust(sys.argv[1], sys.argv[3:4] == ['means'])
    elif sys.argv[2:3] == ['groups']:
        groups(sys.argv[1], sys.argv[3:4] == ['means'])
    elif sys.argv[2:] in (['observed', 'robust'], ['means', 'observed', 'robust']):
        observed_robust(sys.argv[1], sys.argv[2] == 'means')
    elif sys.argv[2:] in (['pair', 'observed', 'robust'], ['pair', 'means', 'observed', 'robust']):
        observed_robust(sys.argv[1], sys.argv[3] == 'means', True)
    elif sys.argv[2:] == ['means', 'crobust']:
        means_robust(sys.argv[1], crobust=True)
    elif sys.argv[2:] == ['pair', 'means']:
        means(sys.argv[1], True)
    elif sys.argv[2:] == ['pair', 'means', 'robust']:
        means_robust(sys.argv[1], True)
    elif sys.argv[2:4] == ['means', 'robust']:
        means_robust(sys.argv[1])
    elif sys.argv[2:3] == ['means']:
        means(sys.argv[1])
    else:
        main()
