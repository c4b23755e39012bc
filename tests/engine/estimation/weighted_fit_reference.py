#!/usr/bin/env python3
"""Offline reference of the regularised GLS (RGLS) and elliptical fits of
hs9's CFA.

Plain python (no numpy). The regularised covariance matrix R of a group's
cases from its definition: the eigenvectors of S (divisor n - 1) kept,
each eigenvalue replaced by the positive root theta of
lam*alpha*t^2 + n*t - (n*d + lam*(1 - alpha)) = 0, d the eigenvalues of the
centred cross-products over n; lam and alpha chosen by 10-fold
cross-validation of the Gaussian log-likelihood of the held-out cases about
the training cases' means (criterion sum ln theta_j + sum t_j/theta_j, t_j
the held-out mean square of the deviations projected on the training
eigenvector j), alternating three-point searches over lam and alpha moved
by parabola fits in single precision. The elliptical constants of a group
from Mardia's kappa of its cases, b2,p/(p(p + 2)) - 1:
a = 1/(kappa + 1), c2 = kappa/(4(kappa + 1)^2 + 2p kappa(kappa + 1)).
Then the fit: Gauss-Newton steps on T = sum_g (n_g - 1) F_g,
F_g = a_g/2 tr[((S_g - Sigma_g) W_g)^2] - c2_g tr(W_g (S_g - Sigma_g))^2
(a = 1, c2 = 0 for RGLS, W = R^-1; W = S^-1 for EGLS, I for ELS), to a
step below 1e-12; SEs sqrt(diag((sum_g (n_g - 1)/2 H_g)^-1)),
H = a I - 2 c2 t t', I_ab = tr(W dSigma_a W dSigma_b), t_a = tr(W dSigma_a);
the independence models of RGLS Sigma = diag(v), (W o W) v = diag(W S W),
summed.
Run as: weighted_fit_reference.py one | gvf | egls | els (one: RGLS of
hs9.dat alone; gvf: RGLS of the hs9 halves as two groups, the loadings
equal, group 2's factor variances free; egls: EGLS of hs9.dat with E1's
variance held at 0.5; els: ELS of the halves as in gvf; egls-gvf: EGLS
of the halves as in gvf, with each half's means, which are the intercepts'
estimates when the intercepts are free).
Prints per group lam, alpha and R's diagonal (or kappa), then the
independence and the model chi-squares and per group the estimates and SEs
in the order loadings, factor variances (group 2), error variances, factor
covariances. weighted_fit_zavcalc_test.cpp (one, egls) and
several_groups_zavcalc_test.cpp (gvf, els) hold its output.
"""
import csv
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, cov, dsig, inv, mm, model, read, sigma, tr  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_groups_reference import free_list, place, run_parameters, start_values, value  # noqa: E402


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def jacobi(A):
    """Eigenvalues (descending) and eigenvectors (columns) of symmetric A."""
    n = len(A)
    A = [r[:] for r in A]
    V = [[1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for _ in range(100):
        off = sum(A[i][j] ** 2 for i in range(n) for j in range(n) if i != j)
        if off < 1e-30:
            break
        for p in range(n):
            for q in range(p + 1, n):
                if abs(A[p][q]) < 1e-300:
                    continue
                th = (A[q][q] - A[p][p]) / (2 * A[p][q])
                t = (1.0 if th >= 0 else -1.0) / (abs(th) + math.sqrt(th * th + 1))
                c = 1 / math.sqrt(t * t + 1)
                s = t * c
                for k in range(n):
                    akp, akq = A[k][p], A[k][q]
                    A[k][p], A[k][q] = c * akp - s * akq, s * akp + c * akq
                for k in range(n):
                    apk, aqk = A[p][k], A[q][k]
                    A[p][k], A[q][k] = c * apk - s * aqk, s * apk + c * aqk
                for k in range(n):
                    vkp, vkq = V[k][p], V[k][q]
                    V[k][p], V[k][q] = c * vkp - s * vkq, s * vkp + c * vkq
    order = sorted(range(n), key=lambda i: -A[i][i])
    return [A[i][i] for i in order], [[V[k][i] for i in order] for k in range(n)]


def shrink(d, lams, alpha, n):
    return [[(-n + math.sqrt(n * n + 4 * lam * alpha * (n * dj + lam * (1 - alpha)))) / (2 * lam * alpha)
             for dj in d] for lam in lams]


def cernn(X, points, lam_mode, fixed):
    """Eigen-decomposition of the m cases' centred cross-products over m and
    the shrunken values for every grid point (lam grid at fixed alpha, or
    alpha grid at fixed lam)."""
    m, q = len(X), len(X[0])
    mu = [sum(r[j] for r in X) / m for j in range(q)]
    C = [[sum((r[a] - mu[a]) * (r[b] - mu[b]) for r in X) / m for b in range(q)] for a in range(q)]
    d, V = jacobi(C)
    if lam_mode:
        th = shrink(d, points, fixed, m)
    else:
        th = [shrink(d, [fixed], a, m)[0] for a in points]
    return V, th, mu


def quadfit(x2, x3, y2, y3):
    a, b, d1, d2 = f32(x2), f32(x3), f32(y2), f32(y3)
    den = f32(f32(a * b) * f32(b - a))
    c = f32(f32(f32(a * d2) - f32(b * d1)) / den) if den != 0 else 0.0
    if c > 0:
        v = f32(0.5 * f32(a - f32(d1 / f32(c * a))))
        if v > 0:
            return v
    return f32(0.5 * a)


def update3(g, c, counter, lam_mode):
    counter += 1
    i1, i2, i3 = sorted(range(3), key=lambda i: c[i])
    dc2, dc3 = f32(c[i2] - c[i1]), f32(c[i3] - c[i1])
    dg2, dg3 = f32(g[i2] - g[i1]), f32(g[i3] - g[i1])
    if dc2 <= 0 or dc3 < f32(0.005 * f32(c[i1])):
        g[0] = g[i1]
        return g, 0
    if lam_mode and dc3 > 20 * dc2:
        g[i3] = g[i3] + 0.05 * g[i2]
        return g, counter
    g[i3] = quadfit(dg2, dg3, dc2, dc3)
    if abs(g[i3]) > 0.005 * g[i1]:
        g[i3] = g[i3] + g[i1]
        return sorted(g), counter
    if counter <= 5 or lam_mode:
        g[0] = (g[0] + g[1]) / 2
        return g, counter
    g[0] = g[i1]
    return g, 0


def search(X, bounds, grid, lam_mode, fixed):
    k = len(bounds)
    counter = 0
    while True:
        totals = [0.0, 0.0, 0.0]
        lo = 0
        for f in range(k):
            hi = bounds[f]
            train = X[:lo] + X[hi:]
            held = X[lo:hi]
            V, th, mu = cernn(train, grid, lam_mode, fixed)
            m = len(held)
            t = [sum(sum((r[a] - mu[a]) * V[a][j] for a in range(len(r))) ** 2 for r in held) / m
                 for j in range(len(V))]
            for p in range(3):
                totals[p] += sum(math.log(abs(x)) for x in th[p]) + sum(tj / x for tj, x in zip(t, th[p]))
            lo = hi
        grid, counter = update3(grid, totals, counter, lam_mode)
        if counter <= 0:
            break
    _, th, _ = cernn(X, [grid[0]], lam_mode, fixed)
    return grid, th[0]


def regularise(S, X):
    n = len(X)
    k = min(n, 10)
    s = n / k
    bounds = [int(s * w + 0.5) for w in range(1, k)] + [n]
    alpha = 0.5
    d, Z = jacobi(S)
    Dk = math.sqrt((1 - alpha) / alpha)
    lmax = max(abs(0.5 * (Dk * n * di / (1 - alpha) - n / alpha)) for di in d) / (0.01 * Dk)
    lgrid = [0.1, (0.1 + lmax) / 2, lmax]
    while True:
        mid = lgrid[1]
        lgrid, th = search(X, bounds, lgrid, True, alpha)
        lam = lgrid[0]
        if abs(lam - mid) / mid < 0.001:
            break
        old = alpha
        agrid, th = search(X, bounds, [0.01, alpha, 0.99], False, lam)
        alpha = agrid[0]
        if abs(alpha - old) / old < 0.001:
            break
        lgrid = [0.25 * lam, lam, 1.75 * lam]
    q = len(S)
    R = [[sum(Z[a][j] * th[j] * Z[b][j] for j in range(q)) for b in range(q)] for a in range(q)]
    return R, lam, alpha


def independence(S, W, n):
    """The independence model Sigma = diag(v): (W o W) v = diag(W S W);
    its chi-square (n - 1) F."""
    WSW = mm(mm(W, S), W)
    v = [sum(a * b for a, b in zip(row, [WSW[i][i] for i in range(9)]))
         for row in inv([[W[i][j] ** 2 for j in range(9)] for i in range(9)])]
    e = mm([[S[i][j] - (v[i] if i == j else 0.0) for j in range(9)] for i in range(9)], W)
    return (n - 1) * 0.5 * tr(e, e)


def fit(groups, index, k):
    """Joint Gauss-Newton steps on T = sum_g (n_g - 1) F_g,
    F_g = a_g/2 tr[(e W_g)^2] - c2_g z_g^2, e = S - Sigma, z = tr(W e)
    (a = 1, c2 = 0 outside the elliptical forms): the parameters theta (k of
    them; group g's free list maps to index[g]) to a step below 1e-12; T and
    the standard errors sqrt(diag((sum_g (n_g - 1)/2 H_g)^-1)),
    H_g = a I_g - 2 c2 t t', I_ab = tr(W dSigma_a W dSigma_b), t_a = tr(W dSigma_a)."""
    theta = start_values(groups, index, k)
    for _ in range(100):
        info = [[0.0] * k for _ in range(k)]
        g = [0.0] * k
        T = 0.0
        for G, idx in zip(groups, index):
            L, P, psi, W, w = G['L'], G['P'], G['psi'], G['W'], (G['n'] - 1) / 2.0
            a, c2 = G.get('a', 1.0), G.get('c2', 0.0)
            for q, i in zip(G['free'], idx):
                place(L, P, psi, q, theta[i])
            # -dF/dtheta_a = a tr(W e W dSigma_a) - 2 c2 z t_a.
            e = [[x - y for x, y in zip(rs, rg)] for rs, rg in zip(G['S'], sigma(L, P, psi))]
            weighted = [mm(W, dsig(L, P, q)) for q in G['free']]
            We = mm(W, e)
            z = sum(We[i][i] for i in range(9))
            t = [sum(x[i][i] for i in range(9)) for x in weighted]
            T += 2 * w * (a * 0.5 * tr(We, We) - c2 * z * z)
            for x, tx, ix in zip(weighted, t, idx):
                g[ix] += w * (a * tr(We, x) - 2 * c2 * z * tx)
                for y, ty, iy in zip(weighted, t, idx):
                    info[ix][iy] += w * (a * tr(x, y) - 2 * c2 * tx * ty)
        Ii = inv(info)
        step = [sum(x * y for x, y in zip(row, g)) for row in Ii]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return T, theta, [math.sqrt(Ii[i][i]) for i in range(k)]


def mardia_kappa(X, S):
    """b2,p/(p(p + 2)) - 1, b2,p the mean of the squared Mahalanobis
    distances of the cases in the n-divisor covariance matrix."""
    n, p = len(X), len(X[0])
    Si = inv([[v * (n - 1) / n for v in r] for r in S])
    mu = [sum(r[j] for r in X) / n for j in range(p)]
    b2 = 0.0
    for r in X:
        d = [r[j] - mu[j] for j in range(p)]
        b2 += sum(d[i] * Si[i][j] * d[j] for i in range(p) for j in range(p)) ** 2
    return b2 / n / (p * (p + 2)) - 1


def main(which):
    """one: hs9.dat alone from the reference GLS estimates; gvf: the hs9
    halves (odd- and even-numbered cases) as two groups, each regularised
    from its own cases, the loadings equal and group 2's factor variances
    free, from the independent program's ML estimates."""
    elliptical = which in ('els', 'egls', 'egls-gvf')
    W_of_S = which in ('egls', 'egls-gvf')
    if which in ('one', 'egls'):
        sets = [('hs9_cfa_gls.estimates.csv', 1, 'hs9.dat', False)]
    else:
        sets = [('hs9_halves_gvf.estimates.csv', 1, 'hs9_odd.dat', False),
                ('hs9_halves_gvf.estimates.csv', 2, 'hs9_even.dat', True)]
    groups = []
    T0 = 0.0
    for f, g, data, var_free in sets:
        X = read(data)
        S, n = cov(X)
        est = [dict(r, group=r.get('group', '1')) for r in csv.DictReader(open(D + f))]
        L, P, psi = model(est, g)
        G = dict(S=S, n=n, L=L, P=P, psi=psi, free=free_list(L, var_free))
        if which == 'egls':
            # E1's variance held at 0.5: the model is no longer invariant
            # under a change of scale, and kappa moves the estimates.
            psi[0] = 0.5
            G['free'] = [q for q in G['free'] if q != ('evar', 0, 0)]
        if elliptical:
            kappa = mardia_kappa(X, S)
            W = inv(S) if W_of_S else [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
            G.update(W=W, a=1 / (kappa + 1),
                     c2=kappa / (4 * (kappa + 1) ** 2 + 18 * kappa * (kappa + 1)))
            print('group %d kappa %.6f' % (g, kappa))
            if which == 'egls-gvf':
                print('group %d means' % g, ' '.join('%.6f' % (sum(r[j] for r in X) / n) for j in range(9)))
        else:
            R, lam, alpha = regularise(S, X)
            G['W'] = inv(R)
            print('group %d lambda %.6f alpha %.6f' % (g, lam, alpha))
            print('group %d R diagonal' % g, ' '.join('%.6f' % R[i][i] for i in range(9)))
            T0 += independence(S, G['W'], n)
        groups.append(G)
    names, index = run_parameters([G['free'] for G in groups], len(groups) > 1)
    T, theta, se = fit(groups, index, len(names))
    if not elliptical:
        print('independence chisq %.6f df %d' % (T0, 36 * len(groups)))
    print('function %.9f chisq %.6f df %d' % (T / sum(G['n'] - 1 for G in groups), T, 45 * len(groups) - len(names)))
    for g, idx in enumerate(index):
        print('group %d estimate' % (g + 1), ' '.join('%.6f' % theta[i] for i in idx))
        print('group %d se' % (g + 1), ' '.join('%.6f' % se[i] for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'one')
