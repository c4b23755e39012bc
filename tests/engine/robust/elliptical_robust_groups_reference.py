#!/usr/bin/env python3
"""Offline reference of ELS, EGLS and ERLS with ROBUST on the hs9 halves as two groups.

Plain python (no numpy). Each half g (hs9_odd.dat, hs9_even.dat) has its
own S_g (divisor n_g - 1), Mardia kappa_g (lm_elliptical_reference.py's
mardia_kappa), c1_g = 1/(kappa_g + 1), c2_g = kappa_g / ((4(kappa_g + 1)
+ 2 p kappa_g)(kappa_g + 1)), and Gamma_g (fourth-order moments about the
means, divisor n_g, less the products of the divisor-n_g covariances).
Over the packed moments e_g = s_g - sigma_g and each group's elliptical
weight W_g = c1_g V(A_g) - c2_g w w' (V(A) = 1/2 D'(A x A)D, w_(i,j) =
tr(A dSigma/dsigma_ij): A_ii, 2 A_ij), A_g = I (ELS), S_g^-1 (EGLS) or
Sigma_g^-1 at the estimates (ERLS), the script fits
    T = sum_g (n_g - 1) e_g'W_g e_g
by Gauss-Newton over the run's parameters (the loadings shared by the
halves under gvf, group 2's factor variances then free; the halves' own
models otherwise, factor variances 1), from the ML estimates of the
reference files, ERLS reweighted to its fixed point. At the estimates,
with n'_g = n_g - 1, I = sum n'_g Delta_g'W_g Delta_g and
B = sum n'_g Delta_g'W_g Gamma_g W_g Delta_g:
    Cov = I^-1 B I^-1 (each group's robust SEs),
    tr(U Gamma) = sum_g tr(W_g Gamma_g) - tr(I^-1 B),
    tr((U Gamma)^2) over U_gh = delta_gh W_g - sqrt(n'_g n'_h) C_g' I^-1_gh C_h,
    C_g = Delta_g'W_g,
the residual-based statistic sum_g n'_g e_g'G_g e_g - h'J^-1 h
(G_g = Gamma_g^-1, J = sum n'_g D_g'G_g D_g, h = sum n'_g D_g'G_g e_g),
and the independence model's sum_g tr(U0_g Gamma_g), U0 = W0 - W0 K (K'W0
K)^-1 K'W0, W0 the group's elliptical weight of diag(S_g)^-1 (I for ELS),
K the variances' columns. Order of a group's parameters: loadings,
group 2's factor variances under gvf, error variances, factor covariances.
With a third argument crobust the same under CROBUST=100 (every case
weight 1): each Gamma_g is Gamma_w,g = Gamma_g (n_g/(n_g - 1))^2 in the
traces and the residual-based statistic, and the robust covariance takes
the robust moments' sampling covariance Gamma_w,g / n_g:
Cov = I^-1 (sum n'_g^2 / n_g Delta_g'W_g Gamma_w,g W_g Delta_g) I^-1.
Two more kinds fit the same run under CROBUST=100: ls, the weight of A = I
with c1 = 1, c2 = 0 (LS), whose printed chi-square is the normal-theory
one at the LS estimates, so that U and its traces take each group's
normal-theory weight V_g of Sigma_g^-1 (c1 = 1, c2 = 0) with the run's
I_V = sum n'_g Delta_g'V_g Delta_g, while the robust covariance stays in
the LS weight; agls, the weight Gamma_g^-1 of the fourth-order moments
(divisor n_g, not rescaled: the AGLS fit's own), in both. Only the ratios
of the statistics to T are taken from ls (T itself is the engine's
normal-theory statistic).
With `nonlinear` the halves' own models (factor variances 1) are fitted
under the nonlinear constraint h = P2^2 - P3^2 = 0 (P2 group 1's (V2,F1),
P3 group 2's (V3,F1)): each Gauss-Newton step solves the bordered system
[I c; c' 0][d; m] = [g; -h], c = dh/dt at the current estimates. At the
solution the constraint's row c takes the place of linear rows: M = I^-1 -
I^-1 c (c'I^-1 c)^-1 c'I^-1 replaces I^-1 in the sandwich, the traces and
U's blocks (for ls M of I_V, the normal-theory weight's information), the
residual-based statistic is taken over the directions c'd = 0 (J^-1 less
J^-1 c (c'J^-1 c)^-1 c'J^-1), and the degrees of freedom gain one. With
`nonlinear-one` the same of hs9.dat as one group, P2 and P3 its (V2,F1)
and (V3,F1), from group 1's estimates.
With a third argument huber the same under Huber-type weights of
proportion phi (a fourth argument, default 0.0001): each group's means and
covariance matrix are the Huber iteration's (case weight w = min(1, r/d),
d the case's distance in the current estimates, r^2 the chi-square(p)
quantile of upper tail phi; means sum w x / sum w, covariance sum (w^2 /
kappa_h)(x - mu)(x - mu)' / n, kappa_h = P(chi-square(p + 2) <= r^2) +
r^2 phi / p), iterated to its fixed point from S. The script asks every
case weight to be 1 there: the estimating equations' sandwich then has
the block of the covariances Gamma_h = Gamma_g / kappa_h^2 (the means'
cross terms sum to zero), which takes the place of Gamma_w in the traces,
the residual-based statistic and the sandwich, and the covariance analysed
is S (n_g - 1) / (n_g kappa_h). The AGLS fit's weight stays Gamma_g^-1,
the fourth-order moments of the data pass, which come before the Huber
moments. The elliptical weight's kappa is Mardia's of the cases about the
Huber means in the covariance analysed taken to divisor n_g (times (n_g -
1)/n_g), as the data pass computes it after the Huber moments.
Run as: elliptical_robust_groups_reference.py els|egls|erls|ls|agls halves|gvf|nonlinear|nonlinear-one [crobust|huber [phi]]
"""
import csv
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'tests'))
sys.path.insert(0, os.path.join(here, '..', 'estimation'))
from lm_elliptical_reference import mardia_kappa  # noqa: E402
from lm_groups_reference import D, cov, dsig, get_value, inv, mm, model, put_value, read, sigma  # noqa: E402
from ls_robust_groups_reference import FILES, free_of  # noqa: E402
from robust_groups_reference import fourth_moments  # noqa: E402

P = 9
PAIRS = [(i, j) for i in range(P) for j in range(i + 1)]
NM = len(PAIRS)


def weight(A, c1, c2):
    def v(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in PAIRS]
    return [[c1 * v(a, b) - c2 * w[x] * w[y] for y, b in enumerate(PAIRS)] for x, a in enumerate(PAIRS)]


def vech(M):
    return [M[i][j] for i, j in PAIRS]


def defining(kind, S, Sg):
    if kind in ('els', 'ls'):
        return [[float(i == j) for j in range(P)] for i in range(P)]
    return inv(S) if kind == 'egls' else inv(Sg)


def lower_gamma(a, x):
    """The regularised lower incomplete gamma function P(a, x), by its series."""
    if x <= 0.0:
        return 0.0
    term = total = 1.0 / a
    k = a
    while term > total * 1e-17:
        k += 1.0
        term *= x / k
        total += term
    return total * math.exp(-x + a * math.log(x) - math.lgamma(a))


def chi2_upper_quantile(df, phi):
    """x with P(chi-square(df) > x) = phi, by bisection."""
    lo, hi = 0.0, 1.0
    while 1.0 - lower_gamma(df / 2.0, hi / 2.0) > phi:
        hi *= 2.0
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if 1.0 - lower_gamma(df / 2.0, mid / 2.0) > phi:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def huber_moments(X, S, phi):
    """The Huber iteration's means and covariance of complete cases X from
    S, its kappa_h and the smallest case weight."""
    n, p = len(X), len(X[0])
    r2 = chi2_upper_quantile(p, phi)
    r = math.sqrt(r2)
    kappa = lower_gamma((p + 2) / 2.0, r2 / 2.0) + r2 * phi / p
    mu = [sum(x[j] for x in X) / n for j in range(p)]
    Sg = [list(row) for row in S]
    for _ in range(200):
        Si = inv(Sg)
        w = []
        for x in X:
            z = [x[j] - mu[j] for j in range(p)]
            d = math.sqrt(abs(sum(z[a] * Si[a][b] * z[b] for a in range(p) for b in range(p))))
            w.append(r / d if d > r else 1.0)
        mu_new = [sum(wi * x[j] for wi, x in zip(w, X)) / sum(w) for j in range(p)]
        S_new = [[sum(wi * wi / kappa * (x[a] - mu_new[a]) * (x[b] - mu_new[b]) for wi, x in zip(w, X)) / n
                  for b in range(p)] for a in range(p)]
        change = max([abs(u - v) / max(1.0, abs(v)) for u, v in zip(mu_new, mu)] +
                     [abs(S_new[a][b] - Sg[a][b]) / max(1.0, abs(Sg[a][b])) for a in range(p) for b in range(p)])
        mu, Sg = mu_new, S_new
        if change < 1e-15:
            break
    return Sg, kappa, min(w)


def matvec(A, x):
    return [sum(a * b for a, b in zip(r, x)) for r in A]


def main(kind, which, crobust=False, phi=None):
    shared = which == 'gvf'
    nonlinear = which in ('nonlinear', 'nonlinear-one')
    name = 'hs9_halves_gvf.estimates.csv' if shared else 'hs9_halves.estimates.csv'
    est = list(csv.DictReader(open(D + name)))
    var_free = (False, shared)
    data = []
    files = ((1, 'hs9.dat'),) if which == 'nonlinear-one' else FILES
    NG = len(files)
    for g, f in files:
        X = read(f)
        S, n = cov(X)
        kappa, _ = mardia_kappa(X)
        G0 = fourth_moments(X)
        agls = inv(G0) if kind == 'agls' else None
        if phi is not None:
            S, kappa_h, smallest = huber_moments(X, S, phi)
            # Every weight 1: Gamma_h is Gamma_g / kappa_h^2 (see above).
            assert smallest == 1.0, smallest
            G0 = [[x / (kappa_h * kappa_h) for x in r] for r in G0]
            # Mardia's kappa in the Huber covariance S_N / kappa_h times
            # (n - 1)/n (S_N of divisor n): each distance times kappa_h n /
            # (n - 1), as the data pass takes it after the Huber moments.
            kappa = (kappa + 1.0) * (kappa_h * n / (n - 1.0)) ** 2 - 1.0
        c1 = 1.0 / (kappa + 1.0)
        c2 = kappa / ((4 * (kappa + 1) + 2 * P * kappa) * (kappa + 1))
        k2 = (n / (n - 1.0)) ** 2 if crobust else 1.0
        if kind == 'ls':
            c1, c2 = 1.0, 0.0
        data.append(dict(S=S, n=n, c1=c1, c2=c2, G=[[x * k2 for x in r] for r in G0], kappa=kappa,
                         agls=agls))
    mods = [list(model(est, g)) for g, _ in files]
    if not shared:
        for M in mods:
            M[1] = [[1.0 if i == j else M[1][i][j] for j in range(3)] for i in range(3)]
    free = [free_of(mods[g][0], var_free[g]) for g in range(NG)]
    keys = [[q if (shared and q[0] == 'path') else (g, q) for q in free[g]] for g in range(NG)]
    names = []
    for ks in keys:
        names += [k for k in ks if k not in names]
    idx = [[names.index(k) for k in keys[g]] for g in range(NG)]
    K = len(names)
    # The constraint's parameters: group 1's (V2,F1), group 2's (V3,F1).
    p2, p3 = idx[0][1], idx[NG - 1][2]

    def constraint():
        t2, t3 = get_value(mods[0], free[0][1]), get_value(mods[NG - 1], free[NG - 1][2])
        c = [0.0] * K
        c[p2], c[p3] = 2.0 * t2, -2.0 * t3
        return t2 * t2 - t3 * t3, c

    def over_rows(Ii, c):
        """Ii less Ii c (c'Ii c)^-1 c'Ii: the inverse over c'd = 0."""
        Ic = matvec(Ii, c)
        q = sum(x * y for x, y in zip(c, Ic))
        return [[Ii[a][b] - Ic[a] * Ic[b] / q for b in range(K)] for a in range(K)]

    def pieces(g, metric=False):
        """The group's weight (with `metric` the one U takes), derivatives
        and residuals."""
        d, (L, Ph, psi) = data[g], mods[g]
        Sg = sigma(L, Ph, psi)
        if kind == 'agls':
            W = d['agls']
        elif kind == 'ls' and metric:
            W = weight(inv(Sg), 1.0, 0.0)
        else:
            W = weight(defining(kind, d['S'], Sg), d['c1'], d['c2'])
        Dl = [[r[a] for r in [vech(dsig(L, Ph, q)) for q in free[g]]] for a in range(NM)]
        e = [x - y for x, y in zip(vech(d['S']), vech(Sg))]
        return W, Dl, e

    for _ in range(300):
        gr = [0.0] * K
        I = [[0.0] * K for _ in range(K)]
        for g in range(NG):
            W, Dl, e = pieces(g)
            WD = mm(W, Dl)
            w = data[g]['n'] - 1
            for a, ia in enumerate(idx[g]):
                gr[ia] += w * sum(WD[r][a] * e[r] for r in range(NM))
                for b, ib in enumerate(idx[g]):
                    I[ia][ib] += w * sum(Dl[r][a] * WD[r][b] for r in range(NM))
        if nonlinear:
            hv, c = constraint()
            Bd = [r + [c[a]] for a, r in enumerate(I)] + [c + [0.0]]
            step = matvec(inv(Bd), gr + [-hv])[:K]
        else:
            step = matvec(inv(I), gr)
        for g in range(NG):
            for q, k in zip(free[g], keys[g]):
                put_value(mods[g], q, get_value(mods[g], q) + step[names.index(k)])
        if max(abs(x) for x in step) < 1e-13:
            break
    I = [[0.0] * K for _ in range(K)]
    B = [[0.0] * K for _ in range(K)]
    J = [[0.0] * K for _ in range(K)]
    h = [0.0] * K
    Bs = [[0.0] * K for _ in range(K)]
    T = trWG = base = trace0 = 0.0
    parts = []
    for g in range(NG):
        W, Dl, e = pieces(g)
        d = data[g]
        w = d['n'] - 1
        G = d['G']
        WD = mm(W, Dl)
        C = [list(c) for c in zip(*WD)]
        CG = mm(C, G)
        Gi = inv(G)
        GD = mm(Gi, Dl)
        for a, ia in enumerate(idx[g]):
            h[ia] += w * sum(GD[r][a] * e[r] for r in range(NM))
            for b, ib in enumerate(idx[g]):
                I[ia][ib] += w * sum(Dl[r][a] * WD[r][b] for r in range(NM))
                B[ia][ib] += w * sum(CG[a][r] * C[b][r] for r in range(NM))
                Bs[ia][ib] += w * w / d['n'] * sum(CG[a][r] * C[b][r] for r in range(NM))
                J[ia][ib] += w * sum(Dl[r][a] * GD[r][b] for r in range(NM))
        T += w * sum(x * y for x, y in zip(e, matvec(W, e)))
        trWG += sum(W[a][b] * G[b][a] for a in range(NM) for b in range(NM))
        base += w * sum(x * y for x, y in zip(e, matvec(Gi, e)))
        A0 = [[(1.0 if kind == 'els' else 1.0 / d['S'][i][i]) if i == j else 0.0 for j in range(P)]
              for i in range(P)]
        W0 = weight(A0, d['c1'], d['c2'])
        Kc = [[1.0 if (i == j == k) else 0.0 for k in range(P)] for i, j in PAIRS]
        W0K = mm(W0, Kc)
        X = inv(mm([list(c) for c in zip(*Kc)], W0K))
        U0 = [[W0[a][b] - sum(W0K[a][k] * X[k][l] * W0K[b][l] for k in range(P) for l in range(P))
               for b in range(NM)] for a in range(NM)]
        trace0 += sum(U0[a][b] * G[b][a] for a in range(NM) for b in range(NM))
        parts.append((W, C, G, w))
    Ii = inv(I)
    if nonlinear:
        _, crow = constraint()
        Ii = over_rows(Ii, crow)
    Cov = mm(mm(Ii, Bs if crobust or phi is not None else B), Ii)
    if kind == 'ls':
        # U's metric: the same pieces in the normal-theory weight.
        I = [[0.0] * K for _ in range(K)]
        B = [[0.0] * K for _ in range(K)]
        trWG = 0.0
        parts = []
        for g in range(NG):
            W, Dl, e = pieces(g, True)
            w, G = data[g]['n'] - 1, data[g]['G']
            WD = mm(W, Dl)
            C = [list(c) for c in zip(*WD)]
            CG = mm(C, G)
            for a, ia in enumerate(idx[g]):
                for b, ib in enumerate(idx[g]):
                    I[ia][ib] += w * sum(Dl[r][a] * WD[r][b] for r in range(NM))
                    B[ia][ib] += w * sum(CG[a][r] * C[b][r] for r in range(NM))
            trWG += sum(W[a][b] * G[b][a] for a in range(NM) for b in range(NM))
            parts.append((W, C, G, w))
        Ii = inv(I)
        if nonlinear:
            Ii = over_rows(Ii, crow)
    trace = trWG - sum(Ii[a][b] * B[b][a] for a in range(K) for b in range(K))
    UG = {}
    for g in range(NG):
        for k in range(NG):
            Wg, Cg, _, wg = parts[g]
            _, Ck, Gk, wk = parts[k]
            f = math.sqrt(wg * wk)
            IC = [[sum(Ii[idx[g][a]][idx[k][b]] * Ck[b][q] for b in range(len(idx[k]))) for q in range(NM)]
                  for a in range(len(idx[g]))]
            U = [[(Wg[p][q] if g == k else 0.0) - f * sum(Cg[a][p] * IC[a][q] for a in range(len(idx[g])))
                  for q in range(NM)] for p in range(NM)]
            UG[(g, k)] = mm(U, Gk)
    t2 = sum(UG[(g, k)][a][b] * UG[(k, g)][b][a] for g in range(NG) for k in range(NG)
             for a in range(NM) for b in range(NM))
    Ji = over_rows(inv(J), crow) if nonlinear else inv(J)
    residual = base - sum(h[a] * Ji[a][b] * h[b] for a in range(K) for b in range(K))
    df = NG * NM - K + (1 if nonlinear else 0)
    print('%s %s kappa' % (kind, which), ' '.join('%.6f' % d['kappa'] for d in data))
    print('T %.8f df %d tr(U Gamma) %.8f scaled %.8f' % (T, df, trace, T * df / trace))
    print('tr((U Gamma)^2) %.8f adjusted %.8f df %d' % (t2, T * trace / t2, int(trace * trace / t2 + 0.5)))
    print('residual-based %.8f' % residual)
    if kind not in ('ls', 'agls'):
        print('independence tr(U0 Gamma) %.8f' % trace0)
    print('ratios scaled / T %.8f adjusted / T %.8f' % (df / trace, trace / t2))
    for g in range(NG):
        print('group %d estimates' % (g + 1), ' '.join('%.8f' % get_value(mods[g], q) for q in free[g]))
        print('group %d robust se' % (g + 1), ' '.join('%.8f' % math.sqrt(Cov[i][i]) for i in idx[g]))


if __name__ == '__main__':
    huber = sys.argv[3:4] == ['huber']
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else 'halves', sys.argv[3:4] == ['crobust'],
         (float(sys.argv[4]) if len(sys.argv) > 4 else 0.0001) if huber else None)
