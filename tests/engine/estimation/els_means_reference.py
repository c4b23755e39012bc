#!/usr/bin/env python3
"""Offline reference of ELS (elliptical least squares) with a mean
structure, in plain python (no numpy).

hs9's three-factor model with an intercept of each variable
(ANALYSIS=MOMENT) and E1's variance held at 0.5 (with every error
variance free the trace term vanishes at the estimates), the factors'
means 0, so mu = nu. Per group, with S the covariances (divisor n - 1), m
the means and E = Sigma - S:
    Q = 1/2 tr(E E) + sum_i (nu_i - m_i)^2,
    z = tr(E),
    F = a Q - c2 z^2,
a = 1/(kappa + 1), c2 = kappa/(4(kappa + 1)^2 + 2 p kappa (kappa + 1)),
p = 9 (the measured variables), kappa Mardia's b2,p/(p(p + 2)) - 1 of the
group's cases. The trace runs over the central covariances: over the raw
moments' diagonal, (Sigma_ii + nu_i^2) - (S_ii + m_i^2), z would hold
2 m_i (nu_i - m_i) + (nu_i - m_i)^2, F would change with the origin of the
variables and fall without bound as the intercepts grow (-c2 z^2 is
quartic in them; on hs9 its Hessian in the intercepts is already
indefinite at the means).
T = sum_g (n_g - 1) F_g is minimised by Gauss-Newton steps (information
a I - 2 c2 t t', I_ab = tr(dS_a dS_b) + 2 dnu_a'dnu_b, t_a = tr(dS_a))
until the gradient of T is below 1e-10.
Run as: els_means_reference.py one | gvv (one: hs9.dat alone with V1's
intercept held at 5; gvv: the hs9 halves as two groups, the loadings and
the intercepts equal, group 2's factor variances free; both from the
reference ML estimates and the means).
Prints per group kappa, then T and its df, then per group the estimates
in the order intercepts, loadings, factor variances (group 2), error
variances (E2 to E9), factor covariances. several_groups_zavcalc_test.cpp
(gvv) and weighted_fit_zavcalc_test.cpp (one) hold its output.
"observed one|gvv [robust]": SE=OBSERVED after that fit (see observed),
the standard errors in the same order; observed_elliptical_zavcalc_test.cpp
holds its output, as of "factor-mean [robust]" (see factor_mean).
"lm [robust] [tied]": the LM test after ELS of "one"
with SE=OBSERVED (see lm); lm_wald_zavcalc_test.cpp holds its output.
"elliptical egls|erls [factor-mean] [robust]": SE=OBSERVED after EGLS or
ERLS of "one" (see elliptical; observed_elliptical_zavcalc_test.cpp), with
"gvv" in place of the options of "gvv" (see elliptical_groups), and
"lm egls|erls [robust] [tied]" the LM test after them (see lm;
lm_wald_zavcalc_test.cpp).
"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, cov, dsig, inv, mm, model, read, sigma, tr  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_groups_reference import free_list, place, start_values, value  # noqa: E402
from weighted_fit_reference import mardia_kappa  # noqa: E402
from observed_kurtosis_reference import second_differences  # noqa: E402
from robust_groups_reference import PAIRS, fourth_moments  # noqa: E402
from lm_groups_reference import forward, held_tests  # noqa: E402


def pieces(G, q):
    """dSigma and dnu of parameter q."""
    if q[0] == 'mean':
        return [[0.0] * 9 for _ in range(9)], [1.0 if i == q[1] else 0.0 for i in range(9)]
    return dsig(G['L'], G['P'], q), [0.0] * 9


def fit(groups, index, k):
    theta = start_values(groups, index, k)
    for _ in range(500):
        info = [[0.0] * k for _ in range(k)]
        grad = [0.0] * k
        T = 0.0
        for G, idx in zip(groups, index):
            w = G['n'] - 1
            a, c2, S, m, mu = G['a'], G['c2'], G['S'], G['m'], G['mu']
            for q, i in zip(G['free'], idx):
                place(G['L'], G['P'], G['psi'], q, theta[i], mu)
            Sg = sigma(G['L'], G['P'], G['psi'])
            E = [[Sg[i][j] - S[i][j] for j in range(9)] for i in range(9)]
            em = [mu[i] - m[i] for i in range(9)]
            z = sum(E[i][i] for i in range(9))
            Q = 0.5 * sum(E[i][j] ** 2 for i in range(9) for j in range(9)) + sum(x * x for x in em)
            T += w * (a * Q - c2 * z * z)
            d = [pieces(G, q) for q in G['free']]
            t = [sum(dS[i][i] for i in range(9)) for dS, dn in d]
            for (dS, dn), ta, ia in zip(d, t, idx):
                dQ = sum(E[i][j] * dS[i][j] for i in range(9) for j in range(9)) + 2 * sum(
                    x * y for x, y in zip(em, dn))
                grad[ia] += w * (a * dQ - 2 * c2 * z * ta)
                for (eS, en), tb, ib in zip(d, t, idx):
                    I = sum(dS[i][j] * eS[i][j] for i in range(9) for j in range(9)) + 2 * sum(
                        x * y for x, y in zip(dn, en))
                    info[ia][ib] += w * (a * I - 2 * c2 * ta * tb)
        if max(abs(x) for x in grad) < 1e-10:
            break
        Ii = inv(info)
        theta = [th - sum(x * y for x, y in zip(row, grad)) for th, row in zip(theta, Ii)]
    return T, theta


def setup(which):
    """The groups of `which` (see the docstring) and the run's parameters:
    their keys and each group's indices into them."""
    if which == 'one':
        sets = [('hs9_cfa_ml.estimates.csv', 1, 'hs9.dat', False)]
    else:
        sets = [('hs9_halves_gvf.estimates.csv', 1, 'hs9_odd.dat', False),
                ('hs9_halves_gvf.estimates.csv', 2, 'hs9_even.dat', True)]
    groups = []
    for f, g, data, var_free in sets:
        X = read(data)
        S, n = cov(X)
        m = [sum(r[j] for r in X) / n for j in range(9)]
        est = [dict(r, group=r.get('group', '1')) for r in csv.DictReader(open(D + f))]
        L, P, psi = model(est, g)
        # E1's variance held at 0.5: with every error variance free the
        # trace term vanishes at the LS-type minimum (z = 0 there) and the
        # intercepts would stay at the means.
        psi[0] = 0.5
        held = [('evar', 0, 0)] + ([('mean', 0, 0)] if which == 'one' else [])
        free = [q for q in free_list(L, var_free, True) if q not in held]
        mu = [5.0] + m[1:] if which == 'one' else m[:]
        kappa = mardia_kappa(X, S)
        groups.append(dict(X=X, S=S, n=n, m=m, mu=mu, L=L, P=P, psi=psi, free=free,
                           a=1 / (kappa + 1), c2=kappa / (4 * (kappa + 1) ** 2 + 18 * kappa * (kappa + 1))))
        print('group %d kappa %.6f' % (g, kappa))
    # The run's parameters: the loadings and the intercepts shared by the groups.
    names, index = [], []
    for g, G in enumerate(groups):
        idx = []
        for q in G['free']:
            key = q if q[0] in ('path', 'mean') else (g, q)
            if key not in names:
                names.append(key)
            idx.append(names.index(key))
        index.append(idx)
    return groups, names, index


def main(which, tie=False):
    """The fit of `which`; with `tie` (one group) (V3,F1) held equal to
    (V2,F1), one parameter of the run."""
    groups, names, index = setup(which)
    if tie:
        keys = [names[i] for i in index[0]]
        names.remove(('path', 2, 0))
        index = [[names.index(('path', 1, 0) if key == ('path', 2, 0) else key) for key in keys]]
    T, theta = fit(groups, index, len(names))
    print('T %.6f df %d' % (T, 54 * len(groups) - len(names)))
    for g, idx in enumerate(index):
        print('group %d estimate' % (g + 1), ' '.join('%.6f' % theta[i] for i in idx))
    return groups, names, index, theta



def group_parts(G, idx, theta):
    """At the estimates: H_Q, the Hessian of the group's Q over its own
    parameters by second central differences of Q's values (steps h and
    2h, Richardson), their dSigma and dnu, t_a = tr(dSigma_a) and Sigma."""
    S, m, mu = G['S'], G['m'], G['mu']

    def Q(x):
        for q, v in zip(G['free'], x):
            place(G['L'], G['P'], G['psi'], q, v, mu)
        Sg = sigma(G['L'], G['P'], G['psi'])
        return 0.5 * sum((Sg[i][j] - S[i][j]) ** 2 for i in range(9) for j in range(9)) + sum(
            (mu[i] - m[i]) ** 2 for i in range(9))
    own = [theta[i] for i in idx]
    HQ = second_differences(Q, own)
    Q(own)
    d = [pieces(G, q) for q in G['free']]
    return HQ, d, [sum(dS[i][i] for i in range(9)) for dS, dn in d], sigma(G['L'], G['P'], G['psi'])


def central_gamma(X):
    """Gamma of the central moments (the covariances in PAIRS order, then
    the means): the fourth-order moments about the means (divisor n) less
    the products of the divisor-n covariances, the third-order ones against
    the means, and in the means' block the sample covariances (divisor
    n - 1), as ELS's robust statistics take them."""
    n = len(X)
    G4 = fourth_moments(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    k = len(PAIRS)
    G = [r + [0.0] * 9 for r in G4] + [[0.0] * (k + 9) for _ in range(9)]
    for a, (i, j) in enumerate(PAIRS):
        for c in range(9):
            G[a][k + c] = G[k + c][a] = sum(z[i] * z[j] * z[c] for z in Z) / n
    for i in range(9):
        for j in range(9):
            G[k + i][k + j] = sum(z[i] * z[j] for z in Z) / (n - 1)
    return G


def observed(which, robust=False):
    """SE=OBSERVED: the ELS fit of main, each group's bread
    B_g = 1/2 (a H_Q - 2 c2 t t') (the trace term's part in its expected
    form, as for the expected information) and the normal-theory middle
    M_g = 1/2 tr(Sigma dSigma_a Sigma dSigma_b) + dnu_a'Sigma dnu_b of the
    LS gradient; the LS sandwich B^-1 M B^-1 with B = sum_g (n_g - 1) B_g,
    M = sum_g (n_g - 1) M_g, beside it that of the expected bread
    1/2 (a I_ab - 2 c2 t_a t_b). With `robust` (one group): over the
    central moments the elliptical weight W = blockdiag(a W_I - c2 w w',
    a I) (W_I = 1/2 D'D, w the coefficients of tr(S - Sigma)), Delta the
    packed dSigma and dnu, Gamma central_gamma's: the robust standard
    errors sqrt(diag(B^-1 Delta'W Gamma W Delta B^-1) / (n - 1)),
    U = W - W Delta B^-1 Delta'W, tr(U Gamma) and tr((U Gamma)^2), with
    the observed bread and the expected one."""
    groups, names, index, theta = main(which)
    k = len(names)
    breads = {'observed': [[0.0] * k for _ in range(k)], 'expected': [[0.0] * k for _ in range(k)]}
    M = [[0.0] * k for _ in range(k)]
    for G, idx in zip(groups, index):
        HQ, d, t, Sg = group_parts(G, idx, theta)
        w, a, c2 = G['n'] - 1, G['a'], G['c2']
        SdS = [mm(Sg, dS) for dS, dn in d]
        for x, ia in enumerate(idx):
            for y, ib in enumerate(idx):
                I = tr(d[x][0], d[y][0]) + 2 * sum(u * v for u, v in zip(d[x][1], d[y][1]))
                breads['observed'][ia][ib] += w * 0.5 * (a * HQ[x][y] - 2 * c2 * t[x] * t[y])
                breads['expected'][ia][ib] += w * 0.5 * (a * I - 2 * c2 * t[x] * t[y])
                M[ia][ib] += w * (0.5 * tr(SdS[x], SdS[y]) + sum(
                    d[x][1][i] * Sg[i][j] * d[y][1][j] for i in range(9) for j in range(9)))
        G['parts'] = (HQ, d, t)
    for label, B in breads.items():
        Bi = inv(B)
        C = [[sum(Bi[i][r] * M[r][c] * Bi[c][j] for r in range(k) for c in range(k)) for j in range(k)]
             for i in range(k)]
        for g, idx in enumerate(index):
            print('%s group %d se' % (label, g + 1), ' '.join('%.8f' % math.sqrt(C[i][i]) for i in idx))
    if robust:
        G = groups[0]
        robust_statistics(G, G['parts'][1], [(x, [[v / (G['n'] - 1) for v in r] for r in breads[x]])
                                             for x in ('observed', 'expected')])


def robust_statistics(G, d, breads, W=None, Gamma=None, order=None):
    """ELS,ROBUST of one group (see observed) with each labelled bread B
    of its parameters' columns d (dSigma, dnu): the robust standard errors,
    tr(U Gamma) and tr((U Gamma)^2); W and Gamma ELS's unless given; with
    `order` the errors in that order too."""
    n, a, c2 = G['n'], G['a'], G['c2']
    p, m = len(PAIRS), len(PAIRS) + 9
    if W is None:
        Gamma = central_gamma(G['X'])
        W, _ = elliptical_weight(G, 'egls', [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)], None)
    Delta = [[dS[i][j] for i, j in PAIRS] + dn for dS, dn in d]
    WD = [[sum(W[x][y] * c[y] for y in range(m)) for x in range(m)] for c in Delta]
    GWD = [[sum(Gamma[x][y] * c[y] for y in range(m)) for x in range(m)] for c in WD]
    mid = [[sum(x * y for x, y in zip(ca, gb)) for gb in GWD] for ca in WD]
    q = len(d)
    for label, B in breads:
        Bi = inv(B)
        C = [[sum(Bi[i][r] * mid[r][c] * Bi[c][j] for r in range(q) for c in range(q)) for j in range(q)]
             for i in range(q)]
        U = [[W[x][y] - sum(WD[i][x] * Bi[i][j] * WD[j][y] for i in range(q) for j in range(q))
              for y in range(m)] for x in range(m)]
        UG = mm(U, Gamma)
        print('%s tr(U Gamma) %.8f tr((U Gamma)^2) %.8f' % (label, sum(UG[x][x] for x in range(m)), tr(UG, UG)))
        print('%s robust se' % label, ' '.join('%.8f' % math.sqrt(C[i][i] / (n - 1)) for i in range(q)))
        if order is not None:
            print('%s robust se, records\' order' % label,
                  ' '.join('%.8f' % math.sqrt(C[i][i] / (n - 1)) for i in order))



def expanded(G, pars):
    """The moments (Sigma, mu) of the group's model at the values x of
    `pars` (a factor mean ('fmean', f, f) among them: mu = nu + Lambda
    kappa, the factor's covariance with the constant, whose raw moment is
    1, so that its central covariances are Phi - kappa kappa'), and Q."""
    S, m = G['S'], G['m']

    def moments(x):
        L, P, psi, mu = [r[:] for r in G['L']], [r[:] for r in G['P']], G['psi'][:], G['mu'][:]
        kap = [0.0] * 3
        for q, v in zip(pars, x):
            if q[0] == 'fmean':
                kap[q[1]] = v
            else:
                place(L, P, psi, q, v, mu)
        P = [[P[f][h] - kap[f] * kap[h] for h in range(3)] for f in range(3)]
        return sigma(L, P, psi), [mu[i] + sum(L[i][f] * kap[f] for f in range(3)) for i in range(9)]

    def Q(x):
        Sg, mu = moments(x)
        return 0.5 * sum((Sg[i][j] - S[i][j]) ** 2 for i in range(9) for j in range(9)) + sum(
            (mu[i] - m[i]) ** 2 for i in range(9))
    return moments, Q


def columns(moments, x):
    """dSigma and dmu of each value by central differences of the model
    (exact: it is at most quadratic in each value)."""
    d = []
    for k in range(len(x)):
        up, dn = x[:], x[:]
        up[k] += 1e-3
        dn[k] -= 1e-3
        (Su, mu_u), (Sd, mu_d) = moments(up), moments(dn)
        d.append(([[(Su[i][j] - Sd[i][j]) / 2e-3 for j in range(9)] for i in range(9)],
                  [(u - v) / 2e-3 for u, v in zip(mu_u, mu_d)]))
    return d


def els_gradient(G, Sg, mu, d):
    """z = tr(Sigma - S), t_a = tr(dSigma_a) and the gradient of the ELS
    function a Q - c2 z^2 over the columns d."""
    S, m, a, c2 = G['S'], G['m'], G['a'], G['c2']
    z = sum(Sg[i][i] - S[i][i] for i in range(9))
    t = [sum(dS[i][i] for i in range(9)) for dS, dn in d]
    g = [a * (sum((Sg[i][j] - S[i][j]) * dS[i][j] for i in range(9) for j in range(9)) +
              2 * sum((mu[i] - m[i]) * dn[i] for i in range(9))) - 2 * c2 * z * t[k]
         for k, (dS, dn) in enumerate(d)]
    return z, t, g


def factor_mean(robust=False):
    """SE=OBSERVED of "one" with V2's intercept held at 6 as well and F1's
    mean free (F1,V999, its covariance with the constant): the means no
    longer saturated and moving with the loadings, H_Q has cross terms of
    the mean residuals between them. The script's own fit (Gauss-Newton
    on (n - 1)(a Q - c2 z^2), dSigma and dmu by columns, to a gradient
    below 1e-10), then observed's sandwich of the bread
    B = 1/2 (a H_Q - 2 c2 t t') and its expected form; the estimates and
    standard errors in the order F1,V999, the loadings, the error variances
    E2 .. E9, the factor covariances, the intercepts V3 .. V9. With
    `robust` ELS,ROBUST's statistics of both breads (robust_statistics)."""
    groups, names, index = setup('one')
    G = groups[0]
    n, a, c2 = G['n'] - 1, G['a'], G['c2']
    G['mu'][1] = 6.0
    pars = [('fmean', 0, 0)] + [q for q in G['free'] if q[0] != 'mean']
    pars += [q for q in G['free'] if q[0] == 'mean' and q[1] != 1]
    moments, Q = expanded(G, pars)
    x = [0.0] + [value(G['L'], G['P'], G['psi'], q, G['mu']) for q in pars[1:]]
    k = len(x)
    for _ in range(200):
        Sg, mu = moments(x)
        d = columns(moments, x)
        z, t, g = els_gradient(G, Sg, mu, d)
        I = [[a * (tr(d[p][0], d[q][0]) + 2 * sum(u * v for u, v in zip(d[p][1], d[q][1]))) - 2 * c2 * t[p] * t[q]
              for q in range(k)] for p in range(k)]
        if max(abs(v) for v in g) < 1e-10:
            break
        Ii = inv(I)
        x = [v - sum(h * y for h, y in zip(row, g)) for v, row in zip(x, Ii)]
    print('T %.6f df %d' % (n * (a * Q(x) - c2 * z * z), 26))
    print('estimate', ' '.join('%.6f' % v for v in x))
    HQ = second_differences(Q, x)
    SdS = [mm(Sg, dS) for dS, dn in d]
    M = [[0.5 * tr(SdS[p], SdS[q]) + sum(d[p][1][i] * Sg[i][j] * d[q][1][j] for i in range(9) for j in range(9))
          for q in range(k)] for p in range(k)]
    breads = [('observed', [[0.5 * (a * HQ[p][q] - 2 * c2 * t[p] * t[q]) for q in range(k)] for p in range(k)]),
              ('expected', [[0.5 * I[p][q] for q in range(k)] for p in range(k)])]
    for label, B in breads:
        Bi = inv(B)
        C = [[sum(Bi[p][r] * M[r][c] * Bi[c][q] for r in range(k) for c in range(k)) / n for q in range(k)]
             for p in range(k)]
        print('%s se' % label, ' '.join('%.8f' % math.sqrt(C[p][p]) for p in range(k)))
    if robust:
        robust_statistics(G, d, breads)


def logdet(A):
    """ln|A| of a positive definite A (Cholesky)."""
    k = len(A)
    L = [[0.0] * k for _ in range(k)]
    for i in range(k):
        for j in range(i + 1):
            v = A[i][j] - sum(L[i][r] * L[j][r] for r in range(j))
            L[i][j] = math.sqrt(v) if i == j else v / L[j][j]
    return 2 * sum(math.log(L[i][i]) for i in range(k))


def elliptical_parts(G, method, moments):
    """The function of EGLS or ERLS of a mean structure (see elliptical)
    at x: its normal-theory part Q (EGLS: 1/2 tr[(E X)^2] + d'X d, X =
    S^-1; ERLS: the ML function ln|Sigma| + tr(S Sigma^-1) + d'Sigma^-1 d
    of the augmented moments), z (EGLS tr(X (Sigma - S)), ERLS
    tr(A (Sigma_a - S_a)) = tr(A (Sigma - S)) - d'A d, A = Sigma^-1), A,
    Sigma and mu."""
    S, m = G['S'], G['m']
    X = inv(S)

    def at(x):
        Sg, mu = moments(x)
        d = [u - v for u, v in zip(m, mu)]
        E = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
        A = X if method == 'egls' else inv(Sg)
        dAd = sum(d[i] * A[i][j] * d[j] for i in range(9) for j in range(9))
        z = -sum(A[i][j] * E[j][i] for i in range(9) for j in range(9))
        if method == 'egls':
            EX = mm(E, X)
            Q = 0.5 * tr(EX, EX) + dAd
        else:
            z -= dAd
            Q = logdet(Sg) + tr(S, A) + dAd
        return Q, z, A, Sg, mu
    return at


def elliptical_gradient(G, method, point, d):
    """At `point` (z, A, Sigma, mu of elliptical_parts) over the columns d:
    t_p = tr(A dSigma_p), the gradient a dQ - 2 c2 z t (for ERLS that of
    its RLS form with A = Sigma^-1 held, the ML function's at the fixed
    point) and the expected information a (tr(A dSigma_p A dSigma_q) +
    2 dmu_p'A dmu_q) - 2 c2 t t'."""
    a, c2, S, m = G['a'], G['c2'], G['S'], G['m']
    z, A, Sg, mu = point
    k = len(d)
    dm = [u - v for u, v in zip(mu, m)]
    # The residual R = Sigma - S (ERLS: less d d', the ML gradient's).
    R = [[Sg[i][j] - S[i][j] - (dm[i] * dm[j] if method == 'erls' else 0.0) for j in range(9)] for i in range(9)]
    ARA = mm(mm(A, R), A)
    AdS = [mm(A, dS) for dS, dn in d]
    t = [sum(M[i][i] for i in range(9)) for M in AdS]
    Adm = [sum(A[i][j] * dm[j] for j in range(9)) for i in range(9)]
    g = [a * (tr(ARA, dS) + 2 * sum(u * v for u, v in zip(Adm, dn))) - 2 * c2 * z * t[p]
         for p, (dS, dn) in enumerate(d)]
    I = [[a * (tr(AdS[p], AdS[q]) + 2 * sum(d[p][1][i] * A[i][j] * d[q][1][j] for i in range(9)
                                            for j in range(9))) - 2 * c2 * t[p] * t[q]
          for q in range(k)] for p in range(k)]
    return t, g, I


def elliptical_fit(G, method, pars, x, tie=None):
    """EGLS or ERLS of one group over `pars` from x: Gauss-Newton in the
    expected information a (tr(A dSigma_p A dSigma_q) + 2 dmu_p'A dmu_q) -
    2 c2 t t' (t_p = tr(A dSigma_p)) on the gradient a dQ - 2 c2 z t (for
    ERLS the gradient of its RLS form with A = Sigma^-1 held, at the
    fixed point the ML function's), to a gradient below 1e-10. Returns x,
    T = (n - 1)(a Q_w - c2 z^2) with Q_w the GLS part in A (for ERLS the
    RLS form's 1/2 tr[((S_a - Sigma_a) A_a)^2] of the augmented moments),
    the columns, t and the expected information. With `tie` (first,
    second) pars[second] held equal to pars[first], the steps over the
    other values (the gradient and information with the two columns
    summed)."""
    moments, _ = expanded(G, pars)
    at = elliptical_parts(G, method, moments)
    for _ in range(200):
        Q, z, A, Sg, mu, d, t, g, I = elliptical_state(G, method, moments, at, x)
        keep = [p for p in range(len(x)) if tie is None or p != tie[1]]

        def fold(v, p):
            return v[p] + (v[tie[1]] if tie is not None and p == tie[0] else 0.0)
        gr = [fold(g, p) for p in keep]
        Ir = [[fold([fold(I[y], q) for y in range(len(x))], p) for q in keep] for p in keep]
        if max(abs(v) for v in gr) < 1e-10:
            break
        step = [sum(h * y for h, y in zip(row, gr)) for row in inv(Ir)]
        for p, v in zip(keep, step):
            x[p] -= v
        if tie is not None:
            x[tie[1]] = x[tie[0]]
    return x, elliptical_T(G, method, Q, z, Sg, mu), d, t, I, at


def elliptical_state(G, method, moments, at, x):
    """Q, z, A, Sigma, mu (elliptical_parts), the columns d and t, the
    gradient and the expected information (elliptical_gradient) at x."""
    Q, z, A, Sg, mu = at(x)
    d = columns(moments, x)
    return (Q, z, A, Sg, mu, d) + elliptical_gradient(G, method, (z, A, Sg, mu), d)


def elliptical_T(G, method, Q, z, Sg, mu):
    """(n - 1)(a Q_w - c2 z^2), Q_w the GLS part Q (for ERLS the RLS form's
    1/2 tr[((S_a - Sigma_a) A_a)^2] of the augmented moments)."""
    S, m = G['S'], G['m']
    if method == 'egls':
        Qw = Q
    else:
        # The augmented moments with the constant last.
        Sa = [[S[i][j] + m[i] * m[j] for j in range(9)] + [m[i]] for i in range(9)] + [m + [1.0]]
        Ga = [[Sg[i][j] + mu[i] * mu[j] for j in range(9)] + [mu[i]] for i in range(9)] + [mu + [1.0]]
        EA = mm([[u - v for u, v in zip(r, q)] for r, q in zip(Sa, Ga)], inv(Ga))
        Qw = 0.5 * tr(EA, EA)
    return (G['n'] - 1) * (G['a'] * Qw - G['c2'] * z * z)


def record_order(pars):
    """The records' order of `pars`: a factor mean, the factor variances
    and covariances (row by row of the lower triangle), E2 .. E9, then
    each equation's intercept (if free) and loading."""
    def rank(q):
        kind, i, j = q
        return {'fmean': (0, 0, 0), 'fvar': (1, i, i), 'fcov': (1, j, i), 'evar': (2, i, 0)}.get(
            kind, (3, 2 * i + (kind == 'path'), 0))
    return sorted(range(len(pars)), key=lambda p: rank(pars[p]))


def elliptical_groups(method):
    """SE=OBSERVED after EGLS or ERLS of "gvv" (setup's: the hs9 halves,
    the loadings and the intercepts equal, group 2's factor variances
    free): the script's own fit of T = sum_g (n_g - 1)(a_g Q_w - c2_g z^2)
    (Gauss-Newton as elliptical_fit, each group of its kappa), then the
    information sum_g (n_g - 1)/2 (a_g H_Q,g - 2 c2_g t t') over the run's
    parameters (H_Q,g by second differences of the group's Q over its own
    parameters); each group's standard errors in the records' order."""
    groups, names, index = setup('gvv')
    k = len(names)
    theta = start_values(groups, index, k)
    for G in groups:
        G['moments'] = expanded(G, G['free'])[0]
        G['at'] = elliptical_parts(G, method, G['moments'])
    for _ in range(200):
        grad, info, T = [0.0] * k, [[0.0] * k for _ in range(k)], 0.0
        for G, idx in zip(groups, index):
            Q, z, A, Sg, mu, d, t, g, I = elliptical_state(G, method, G['moments'], G['at'],
                                                           [theta[i] for i in idx])
            T += elliptical_T(G, method, Q, z, Sg, mu)
            w = G['n'] - 1
            for x, ia in enumerate(idx):
                grad[ia] += w * g[x]
                for y, ib in enumerate(idx):
                    info[ia][ib] += w * I[x][y]
            G['t'] = t
        if max(abs(v) for v in grad) < 1e-10:
            break
        theta = [v - sum(h * y for h, y in zip(row, grad)) for v, row in zip(theta, inv(info))]
    print('T %.6f df %d' % (T, 2 * 54 - k))
    B = [[0.0] * k for _ in range(k)]
    for G, idx in zip(groups, index):
        own = [theta[i] for i in idx]
        HQ = second_differences(lambda y: G['at'](y)[0], own)
        w, a, c2, t = (G['n'] - 1) / 2.0, G['a'], G['c2'], G['t']
        for x, ia in enumerate(idx):
            for y, ib in enumerate(idx):
                B[ia][ib] += w * (a * HQ[x][y] - 2 * c2 * t[x] * t[y])
    C = inv(B)
    for g, (G, idx) in enumerate(zip(groups, index)):
        print('group %d observed se, records\' order' % (g + 1),
              ' '.join('%.8f' % math.sqrt(C[idx[p]][idx[p]]) for p in record_order(G['free'])))


def elliptical_weight(G, method, A, Sg):
    """The elliptical weight of the central moments (the covariances in
    PAIRS order, then the means), blockdiag(a W(A) - c2 w w', a A), W(A) =
    1/2 D'(A x A)D, w the coefficients of tr(A e), and Gamma (central_gamma's,
    its means block Sigma for ERLS, S for EGLS)."""
    a, c2 = G['a'], G['c2']
    p, n = len(PAIRS), len(PAIRS) + 9
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in PAIRS]
    W = [[0.0] * n for _ in range(n)]
    for x, (i, j) in enumerate(PAIRS):
        for y, (k, l) in enumerate(PAIRS):
            v = (A[i][k] * A[j][l] + A[i][l] * A[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
            W[x][y] = a * v - c2 * w[x] * w[y]
    for i in range(9):
        for j in range(9):
            W[p + i][p + j] = a * A[i][j]
    Gamma = central_gamma(G['X'])
    if method == 'erls':
        for i in range(9):
            for j in range(9):
                Gamma[p + i][p + j] = Sg[i][j]
    return W, Gamma


def elliptical(method, fmean=False, robust=False, groups=1):
    """SE=OBSERVED after EGLS or ERLS of "one" (with `fmean` V2's
    intercept held at 6 as well and F1's mean free, as factor_mean): the
    script's own fit (elliptical_fit), then the observed information
    (n - 1)/2 (a H_Q - 2 c2 t t'), H_Q the Hessian of the normal-theory
    part Q by second central differences of its values (EGLS the GLS
    function of the central moments and the means, ERLS the ML function
    of the augmented moments), the trace term's part in its expected form
    as for the expected information; the standard errors of it and of the
    expected information. With `robust` the robust statistics of both
    (robust_statistics with elliptical_weight's W and Gamma). The order:
    of "one" the intercepts V2 .. V9, the loadings, E2 .. E9, the factor
    covariances; with `fmean` factor_mean's."""
    _, names, index = setup('one')
    G = _[0]
    n = G['n'] - 1
    if fmean:
        G['mu'][1] = 6.0
        pars = [('fmean', 0, 0)] + [q for q in G['free'] if q[0] != 'mean']
        pars += [q for q in G['free'] if q[0] == 'mean' and q[1] != 1]
    else:
        pars = G['free']
    x0 = [0.0 if q[0] == 'fmean' else value(G['L'], G['P'], G['psi'], q, G['mu']) for q in pars]
    x, T, d, t, I, at = elliptical_fit(G, method, pars, x0)
    k = len(x)
    print('T %.6f df %d' % (groups * T, groups * (54 - k)))
    print('estimate', ' '.join('%.8f' % v for v in x))
    order = record_order(pars)
    a, c2 = G['a'], G['c2']
    HQ = second_differences(lambda y: at(y)[0], x)
    Q, z, A, Sg, mu = at(x)
    Ho = [[a * HQ[p][q] - 2 * c2 * t[p] * t[q] for q in range(k)] for p in range(k)]
    breads = [('observed', [[0.5 * v for v in r] for r in Ho]), ('expected', [[0.5 * v for v in r] for r in I])]
    for label, B in breads:
        C = inv(B)
        print('%s se' % label, ' '.join('%.8f' % math.sqrt(C[p][p] / n) for p in range(k)))
        print('%s se, records\' order' % label, ' '.join('%.8f' % math.sqrt(C[p][p] / n) for p in order))
    if robust:
        W, Gamma = elliptical_weight(G, method, A, Sg)
        robust_statistics(G, d, breads, W, Gamma, order)


def lm(robust=False, tie=False, method='els'):
    """The LM test after ELS with SE=OBSERVED (one group): the fit of
    main('one'), the expanded model of its free parameters and the
    candidates (the cross loadings, the factor means F,V999, mu = nu +
    Lambda kappa, each its factor's covariance with the constant, so that
    the central Phi is Phi - kappa kappa'; V1's intercept, E1's variance,
    the factor variances), the
    ELS function's gradient g = a grad Q - 2 c2 z t and the information the
    estimation takes, H = a H_Q - 2 c2 t t' with H_Q the Hessian of Q over
    them all by second central differences of its values (dSigma and dmu
    by central differences of the model, exact: it is at most quadratic in
    each parameter); each candidate's LM = n/2 g^2 / v and change -g / v of
    the conditional gradient and information (n = N - 1), the forward steps
    over the significant ones. With `robust` the robust test of those
    carried: I = n/2 H, s = -n/2 g over the free and the carried
    parameters, the middle matrix n T'Gamma T, T = W Delta (observed's W
    and Gamma), held_tests's lambda = P s and V = P M P'. With `tie` the
    fit under (V2,F1) = (V3,F1): the tie's test from the ELS function's
    score s and I over the free parameters with the tie's members on their
    own, lambda = P s (P the tie's row of the bordered inverse of
    [I r'; r 0]), V = P M P' with M the normal-theory middle of the LS
    gradient, n (1/2 tr(Sigma dSigma_a Sigma dSigma_b) + dmu_a'Sigma dmu_b),
    then the candidates' tests with the tie kept (its members' rows and
    columns summed); the robust test borders by the tie's row as well.
    With `method` egls or erls the same after EGLS or ERLS:
    elliptical_fit's own fit, H_Q the Hessian of its normal-theory part
    (the GLS function of the central moments and the means, the ML
    function of the augmented moments), g elliptical_gradient's, and the
    robust middle in elliptical_weight's W and Gamma; the tie's
    normal-theory test takes the information as its own middle, V = P I P'."""
    if method == 'els':
        groups, names, index, theta = main('one', tie)
        G = groups[0]
        own = [theta[i] for i in index[0]]
    else:
        groups, names, index = setup('one')
        G = groups[0]
        pair = (G['free'].index(('path', 1, 0)), G['free'].index(('path', 2, 0))) if tie else None
        own, T = elliptical_fit(G, method, G['free'], [value(G['L'], G['P'], G['psi'], q, G['mu'])
                                                        for q in G['free']], pair)[:2]
        print('T %.6f df %d' % (T, 54 - len(own) + (1 if tie else 0)))
    n, a, c2 = G['n'] - 1, G['a'], G['c2']
    for q, v in zip(G['free'], own):
        place(G['L'], G['P'], G['psi'], q, v, G['mu'])
    cand = [('path', i, f) for f in range(3) for i in range(9) if i // 3 != f]
    cand += [('fmean', f, f) for f in range(3)] + [('mean', 0, 0), ('evar', 0, 0)]
    cand += [('fvar', f, f) for f in range(3)]
    pars = G['free'] + cand
    moments, Q = expanded(G, pars)
    x0 = own + [0.0] * 21 + [5.0, 0.5, 1.0, 1.0, 1.0]
    d = columns(moments, x0)
    if method == 'els':
        HQ = second_differences(Q, x0)
        Sg, mu = moments(x0)
        z, t, g = els_gradient(G, Sg, mu, d)
    else:
        at = elliptical_parts(G, method, moments)
        HQ = second_differences(lambda y: at(y)[0], x0)
        _, z, A, Sg, mu = at(x0)
        t, g, _ = elliptical_gradient(G, method, (z, A, Sg, mu), d)
    H = [[a * HQ[x][y] - 2 * c2 * t[x] * t[y] for y in range(len(pars))] for x in range(len(pars))]
    R = len(G['free'])
    rows = []
    if tie:
        first, second = G['free'].index(('path', 1, 0)), G['free'].index(('path', 2, 0))
        r = [1.0 if x == first else -1.0 if x == second else 0.0 for x in range(R)]
        I = [[n / 2 * H[x][y] for y in range(R)] for x in range(R)]
        B = inv([I[x] + [r[x]] for x in range(R)] + [r + [0.0]])
        P = B[R][:R]
        lam = sum(P[x] * -n / 2 * g[x] for x in range(R))
        SdS = [mm(Sg, dS) for dS, dn in d[:R]]
        Mn = [[n * (0.5 * tr(SdS[x], SdS[y]) + sum(d[x][1][i] * Sg[i][j] * d[y][1][j] for i in range(9)
                                                   for j in range(9))) for y in range(R)] for x in range(R)]
        if method != 'els':
            Mn = I
        V = sum(P[x] * Mn[x][y] * P[y] for x in range(R) for y in range(R))
        print('CONSTR %.6f %.6f' % (lam * lam / V, lam / V))
        rows = [r]
        # The candidates with the tie kept: the second member folded into
        # the first.
        keep = [x for x in range(len(pars)) if x != second]
        gf = [g[x] + (g[second] if x == first else 0.0) for x in keep]
        Hf = [[H[x][y] + (H[second][y] if x == first else 0.0) + (H[x][second] if y == first else 0.0) +
               (H[second][second] if x == first and y == first else 0.0) for y in keep] for x in keep]
        g_all, H_all, R_all = g, H, R
        g, H, R = gf, Hf, R - 1
    print('|g| of the free parameters %.2e' % max(abs(v) for v in g[:R]))
    IFF = inv([r[:R] for r in H[:R]])

    def label(q):
        kind, i, f = q
        return {'path': 'V%d,F%d' % (i + 1, f + 1), 'fmean': 'F%d,V999' % (i + 1), 'mean': 'V1,V999',
                'evar': 'E1,E1', 'fvar': 'F%d,F%d' % (i + 1, i + 1)}[kind]
    C = [[H[k][l] - sum(H[k][i] * IFF[i][j] * H[j][l] for i in range(R) for j in range(R))
          for l in range(R, len(g))] for k in range(R, len(g))]
    gk = [g[k] - sum(H[k][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R)) for k in range(R, len(g))]
    # The standardized change: in the standard deviations of the model's
    # variables (the factors' and the constant's 1), a variance's in E1's.
    scale = {'path': lambda i: Sg[i][i] ** -0.5, 'mean': lambda i: Sg[i][i] ** -0.5,
             'fmean': lambda i: 1.0, 'evar': lambda i: 1 / G['psi'][i], 'fvar': lambda i: 1.0}
    carried = []
    for c, q in enumerate(cand):
        change = -gk[c] / C[c][c]
        print('%-8s v %.6e LM %.6f change %.6f standardized %.6f' % (
            label(q), C[c][c], n / 2 * gk[c] ** 2 / C[c][c], change, change * scale[q[0]](q[1])))
        if C[c][c] > 1e-6 and n / 2 * gk[c] ** 2 / C[c][c] >= 3.841459:
            carried.append(c)

    def joint(A):
        Ci = inv([[C[x][y] for y in A] for x in A])
        return n / 2 * sum(gk[x] * Ci[i][j] * gk[y] for i, x in enumerate(A) for j, y in enumerate(A))
    forward(carried, joint, lambda c: label(cand[c]))
    if not robust:
        return
    mm_ = len(PAIRS) + 9
    I9 = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
    W, Gamma = elliptical_weight(G, method, I9 if method == 'els' else A, Sg)
    if tie:
        g, H, R = g_all, H_all, R_all
    idx = list(range(R)) + [R + c for c in carried]
    T = [[sum(W[x][y] * col[y] for y in range(mm_)) for x in range(mm_)]
         for col in ([d[k][0][i][j] for i, j in PAIRS] + d[k][1] for k in idx)]
    GT = [[sum(Gamma[x][y] * c[y] for y in range(mm_)) for x in range(mm_)] for c in T]
    M = [[n * sum(u * v for u, v in zip(ta, gb)) for gb in GT] for ta in T]
    held_tests([[n / 2 * H[x][y] for y in idx] for x in idx], [-n / 2 * g[x] for x in idx], M,
               [r + [0.0] * len(carried) for r in rows], len(carried),
               ['TIE'] * len(rows) + [label(cand[c]) for c in carried])


if __name__ == '__main__':
    if sys.argv[1:2] == ['lm']:
        lm('robust' in sys.argv[2:], 'tied' in sys.argv[2:],
           'egls' if 'egls' in sys.argv[2:] else 'erls' if 'erls' in sys.argv[2:] else 'els')
    elif sys.argv[1:2] == ['elliptical'] and 'gvv' in sys.argv[3:]:
        elliptical_groups(sys.argv[2])
    elif sys.argv[1:2] == ['elliptical']:
        elliptical(sys.argv[2], 'factor-mean' in sys.argv[3:], 'robust' in sys.argv[3:])
    elif sys.argv[1:2] == ['factor-mean']:
        factor_mean(sys.argv[2:] == ['robust'])
    elif sys.argv[1:2] == ['observed']:
        observed(sys.argv[2] if len(sys.argv) > 2 else 'one', sys.argv[3:] == ['robust'])
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else 'gvv')
