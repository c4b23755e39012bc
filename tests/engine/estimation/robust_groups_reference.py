#!/usr/bin/env python3
"""Offline reference of the robust statistics of the hs9 halves as two groups.

Plain python (no numpy), at the estimates of an independent SEM program:
each half's S (divisor n - 1), its model Sigma, A = Sigma^-1, and Gamma, the
fourth-order moments about the means (divisor n) less the products of the
n-divisor covariances. For a free parameter a the linearised ML score of a
group is c_a's = 1/2 tr(A dSigma_a A (S - Sigma)), c_a holding
(A dSigma_a A)_ij for i > j and half the diagonal. The run's parameters are
the groups' free ones with the equal loadings counted once; per group
I_g = [1/2 tr(A dS_a A dS_b)], B_g = [c_a' Gamma c_b]; with n'_g = n_g - 1
  I = sum n'_g I_g,  B = sum n'_g B_g,  Cov = I^-1 B I^-1,
  tr(U Gamma) = sum_g tr(V_g Gamma_g) - tr(I^-1 B),
V_g the normal-theory weight of the non-duplicated moments,
V_pq = 1/2 tr(A E_p A E_q). Prints the trace, the scaled chi-square
T df / tr(U Gamma) (T the sum of (n - 1) F_ML), without constraints the
mean- and variance-adjusted T tr(U Gamma) / tr((U Gamma)^2) on
tr(U Gamma)^2 / tr((U Gamma)^2) df (U = V - C' I^-1 C per group, C the rows
c_a) and the residual-based statistic, the sum of the groups'
(n - 1) e'(Gamma^-1 - Gamma^-1 D (D'Gamma^-1 D)^-1 D'Gamma^-1) e, and each
group's robust
standard errors in the order loadings, factor variances (group 2 of gvf),
error variances, factor covariances.
Run as: robust_groups_reference.py hs9 | halves | halves-gls | gvf | gvf-var1 | nonlinear |
nonlinear-one
(halves-gls: GLS, A = S^-1, at the GLS estimates of each half that
lm_groups_reference.py fits; hs9: the one-group
check against hs9_cfa_ml's robust_se and chisq.scaled; halves: the model fitted
to each half alone, no constraint; gvf: loadings equal across the halves,
group 2's factor variances free; gvf-var1: the same with group 2's factor
variances 1, each group identified on its own; nonlinear: every factor
variance 1, group 1's (V2,F1) squared equal to group 2's (V3,F1) squared,
see nonlinear(); nonlinear-one: hs9 as one group under the same constraint
on its own (V2,F1) and (V3,F1) by ML, GLS and LS, see nonlinear_one()).
several_groups_zavcalc_test.cpp holds its output, nonlinear_zavcalc_test.cpp
in tests/engine/tests that of nonlinear-one. group(..., ls=True) takes A = I,
the LS weight (ls_robust_groups_reference.py in tests/engine/robust).
"""
import csv
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, cov, det, dsig, fit_gls, inv, mm, model, read, sigma, tr  # noqa: E402

PAIRS = [(i, j) for i in range(9) for j in range(i + 1)]


def fourth_moments(X):
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    s = {p: sum(z[p[0]] * z[p[1]] for z in Z) / n for p in PAIRS}
    return [[sum(z[p[0]] * z[p[1]] * z[q[0]] * z[q[1]] for z in Z) / n - s[p] * s[q] for q in PAIRS]
            for p in PAIRS]


def placements(p):
    i, j = p
    return [(i, j)] if i == j else [(i, j), (j, i)]


def group(est, g, f, var_free, gls=False, ls=False):
    X = read(f)
    S, n = cov(X)
    L, P, psi = model(est, g)
    Sg = sigma(L, P, psi)
    A = [[float(i == j) for j in range(9)] for i in range(9)] if ls else inv(S) if gls else inv(Sg)
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    if var_free:
        free += [('fvar', j, j) for j in range(3)]
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]
    dS = [dsig(L, P, q) for q in free]
    Q = [mm(mm(A, d), A) for d in dS]
    c = [[q[i][j] if i != j else 0.5 * q[i][i] for (i, j) in PAIRS] for q in Q]
    G = fourth_moments(X)
    Gc = [[sum(G[p][r] * ca[r] for r in range(45)) for p in range(45)] for ca in c]
    I = [[0.5 * tr(mm(A, da), mm(A, db)) for db in dS] for da in dS]
    B = [[sum(x * y for x, y in zip(ca, gb)) for gb in Gc] for ca in c]
    V = [[0.5 * sum(A[b][cc] * A[dd][a] for (a, b) in placements(p) for (cc, dd) in placements(q)) for q in PAIRS]
         for p in PAIRS]
    trVG = sum(V[p][q] * G[q][p] for p in range(45) for q in range(45))
    if gls or ls:
        RA = mm([[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)], A)
        T = (n - 1) * 0.5 * tr(RA, RA)
    else:
        T = (n - 1) * (math.log(det(Sg)) + tr(S, A) - math.log(det(S)) - 9)
    # U = V - C' I_g^-1 C of the group alone, for tr((U Gamma)^2).
    Ii = inv(I)
    IC = mm(Ii, c)
    U = [[V[p][q] - sum(c[a][p] * IC[a][q] for a in range(len(c))) for q in range(45)] for p in range(45)]
    UG = mm(U, G)
    # The residual-based statistic (n - 1) e'(G^-1 - G^-1 D (D'G^-1 D)^-1 D'G^-1) e,
    # e = s - sigma, D the derivatives of the non-duplicated moments.
    Gi = inv(G)
    e = [S[i][j] - Sg[i][j] for (i, j) in PAIRS]
    Dt = [[d[i][j] for (i, j) in PAIRS] for d in dS]
    Ge = [sum(Gi[p][q] * e[q] for q in range(45)) for p in range(45)]
    GD = [[sum(Gi[p][q] * r[q] for q in range(45)) for p in range(45)] for r in Dt]
    h = [sum(x * y for x, y in zip(r, e)) for r in GD]
    Mi = inv([[sum(x * y for x, y in zip(r, t)) for t in Dt] for r in GD])
    TB = (n - 1) * (sum(x * y for x, y in zip(e, Ge)) - sum(h[a] * Mi[a][b] * h[b] for a in range(len(h))
                                                            for b in range(len(h))))
    A = [[sum(x * y for x, y in zip(r, t)) for t in Dt] for r in GD]
    return dict(free=free, I=I, B=B, trVG=trVG, T=T, n=n, trUG2=tr(UG, UG), TB=TB, eGe=quad_e(e, Ge), h=h, A=A,
                V=V, c=c, G=G)


def quad_e(e, Ge):
    return sum(x * y for x, y in zip(e, Ge))


def run_residual(groups, index, k, c=None):
    """The residual-based statistic of the run: sum_g n'_g e_g'G_g^-1 e_g
    - h'J^-1 h over the run's k parameters, J = sum_g n'_g D_g'G_g^-1 D_g,
    h = sum_g n'_g D_g'G_g^-1 e_g; with a constraint row c over the
    directions c'd = 0 (J's constrained inverse)."""
    J = [[0.0] * k for _ in range(k)]
    hr = [0.0] * k
    base = 0.0
    for G, idx in zip(groups, index):
        w = G['n'] - 1
        base += w * G['eGe']
        for a, ia in enumerate(idx):
            hr[ia] += w * G['h'][a]
            for b, ib in enumerate(idx):
                J[ia][ib] += w * G['A'][a][b]
    Ji = inv(J) if c is None else constrained_inverse(J, c)
    return base - sum(hr[a] * Ji[a][b] * hr[b] for a in range(k) for b in range(k))


def run_trace_squared(groups, index, Ii):
    """tr((U Gamma)^2) of the run: U_gh = delta_gh V_g - sqrt(n'_g n'_h)
    C_g' I^-1_gh C_h over the run's parameters, Gamma = blockdiag(Gamma_g)."""
    UG = {}
    for g, (Gg, ig) in enumerate(zip(groups, index)):
        for h, (Gh, ih) in enumerate(zip(groups, index)):
            f = math.sqrt((Gg['n'] - 1) * (Gh['n'] - 1))
            ng, nh = len(Gg['V']), len(Gh['V'])
            IC = [[sum(Ii[ig[a]][ih[b]] * Gh['c'][b][q] for b in range(len(ih))) for q in range(nh)]
                  for a in range(len(ig))]
            U = [[(Gg['V'][p][q] if g == h else 0.0) - f * sum(Gg['c'][a][p] * IC[a][q] for a in range(len(ig)))
                  for q in range(nh)] for p in range(ng)]
            UG[(g, h)] = mm(U, Gh['G'])
    return sum(tr(UG[(g, h)], UG[(h, g)]) for g in range(len(groups)) for h in range(len(groups)))


def run_parameters(groups, shared):
    """The run's parameters: group 1's, then group 2's not equal to one of
    group 1's (the loadings when shared); each group's positions among
    them and their count."""
    index, names = [], []
    for g, G in enumerate(groups):
        idx = []
        for q in G['free']:
            key = q if (shared and q[0] == 'path') else (g, q)
            if key not in names:
                names.append(key)
            idx.append(names.index(key))
        index.append(idx)
    return index, len(names)


def run_sandwich(groups, index, k, c=None):
    """The run's I^-1, B (I and B summed over the groups with n_g - 1),
    the sandwich I^-1 B I^-1 and tr(U Gamma) = sum_g tr(V_g Gamma_g) -
    tr(I^-1 B); with a constraint row c I's constrained inverse M in the
    place of I^-1."""
    I = [[0.0] * k for _ in range(k)]
    B = [[0.0] * k for _ in range(k)]
    for G, idx in zip(groups, index):
        w = G['n'] - 1
        for a, ia in enumerate(idx):
            for b, ib in enumerate(idx):
                I[ia][ib] += w * G['I'][a][b]
                B[ia][ib] += w * G['B'][a][b]
    Ii = inv(I) if c is None else constrained_inverse(I, c)
    return Ii, B, mm(mm(Ii, B), Ii), sum(G['trVG'] for G in groups) - tr(Ii, B)


def constrained_inverse(X, c):
    """X^-1 - X^-1 c (c'X^-1 c)^-1 c'X^-1: the inverse of X over the
    directions that keep the linearised constraint c'd = 0."""
    Xi = inv(X)
    Xc = [sum(r[b] * c[b] for b in range(len(c))) for r in Xi]
    q = sum(x * y for x, y in zip(c, Xc))
    return [[Xi[a][b] - Xc[a] * Xc[b] / q for b in range(len(c))] for a in range(len(c))]


def estimates(u, g):
    """Group g's rows of the 21 values u (loadings, error variances, factor
    covariances) in the reference estimates' form."""
    est = []
    for i in range(9):
        est.append(dict(group=g, kind='path', first='V%d' % (i + 1), second='F%d' % (i // 3 + 1), estimate=u[i]))
        est.append(dict(group=g, kind='variance', first='E%d' % (i + 1), second='', estimate=u[9 + i]))
    for k, (a, b) in enumerate(((0, 1), (0, 2), (1, 2))):
        est.append(dict(group=g, kind='covariance', first='F%d' % (a + 1), second='F%d' % (b + 1), estimate=u[18 + k]))
    return est


def fit_agls(S, X, t):
    """The AGLS fit of the 21 values from t on the branch P2 = P3: Gauss-
    Newton on F = e'Gamma^-1 e, e = s - sigma over the non-duplicated
    moments, Gamma of divisor N (fourth_moments), to steps below 1e-12."""
    from nonlinear_wald_reference import derivatives, sigma as sigma_of
    Gi = inv(fourth_moments(X))
    for _ in range(100):
        Sg = sigma_of(t)
        e = [S[i][j] - Sg[i][j] for (i, j) in PAIRS]
        D = [[d[i][j] for (i, j) in PAIRS] for d in derivatives(t)]
        # One column for P2 and P3 together, then the other 19.
        Dr = [[x + y for x, y in zip(D[1], D[2])]] + [D[a] for a in range(21) if a not in (1, 2)]
        GD = [[sum(Gi[p][q] * r[q] for q in range(45)) for p in range(45)] for r in Dr]
        h = [sum(x * y for x, y in zip(r, e)) for r in GD]
        Ai = inv([[sum(x * y for x, y in zip(r, u)) for u in Dr] for r in GD])
        step = [sum(a * b for a, b in zip(row, h)) for row in Ai]
        others = [a for a in range(21) if a not in (1, 2)]
        t = t[:]
        t[1] += step[0]
        t[2] += step[0]
        for k, a in enumerate(others):
            t[a] += step[k + 1]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t, (len(X) - 1) * quad_e(e, [sum(Gi[p][q] * e[q] for q in range(45)) for p in range(45)])


def nonlinear_one():
    """hs9 as one group, every factor variance 1, under h = P2^2 - P3^2 = 0
    (P2 = (V2,F1), P3 = (V3,F1)), fitted by nonlinear_wald_reference's
    scoring by ML, GLS (W = S^-1) and LS (W = I): at each fit the
    residual-based statistic over the directions c'd = 0, c = dh/dt at the
    estimates, and the Yuan-Zavezed forms of it, T / (1 + N T / (N - 1)^2)
    and the F-statistic (N - df) T / ((N - 1) df) on df and N - df degrees
    of freedom. CROBUST=100 weighs every case 1 (see
    ../robust/case_robust_groups_reference.py): the ML estimates, with
    Gamma_w = Gamma_N k^2, k = N / (N - 1), in Gamma's place, the statistic
    ML's over k^2. Last the AGLS fit (fit_agls), its chi-square (N - 1)
    F_min and Browne's statistic at its estimates."""
    from nonlinear_wald_reference import fit
    X = read('hs9.dat')
    S, n = cov(X)
    df = 45 - 21 + 1
    k = n / (n - 1)
    for method, weight, scale in (('ML', None, 1.0), ('GLS', inv(S), 1.0),
                                  ('LS', [[float(i == j) for j in range(9)] for i in range(9)], 1.0),
                                  ('ML CROBUST=100', None, 1 / k ** 2)):
        t = fit(S, n, weight)
        G = group(estimates(t, 1), 1, 'hs9.dat', False)
        c = [0.0] * 21
        c[1], c[2] = 2 * t[1], -2 * t[2]
        TB = scale * run_residual([G], [list(range(21))], 21, c)
        print('%s P2 %.7f P3 %.7f h %.1e' % (method, t[1], t[2], t[1] ** 2 - t[2] ** 2))
        print('%s residual-based %.6f Yuan-Zavezed %.6f F %.6f on %d, %d' %
              (method, TB, TB / (1 + n * TB / (n - 1) ** 2), (n - df) * TB / ((n - 1) * df), df, n - df))
    t, T = fit_agls(S, X, fit(S, n))
    c = [0.0] * 21
    c[1], c[2] = 2 * t[1], -2 * t[2]
    TB = run_residual([group(estimates(t, 1), 1, 'hs9.dat', False)], [list(range(21))], 21, c)
    print('AGLS P2 %.7f P3 %.7f chi-square %.6f' % (t[1], t[2], T))
    print('AGLS residual-based %.6f Yuan-Zavezed %.6f F %.6f on %d, %d' %
          (TB, TB / (1 + n * TB / (n - 1) ** 2), (n - df) * TB / ((n - 1) * df), df, n - df))


def nonlinear():
    """The halves with every factor variance 1, fitted under the nonlinear
    constraint h = P2^2 - P3^2 = 0 (P2 group 1's (V2,F1), P3 group 2's
    (V3,F1)) by nonlinear_lm_groups_reference's scoring: the run's 42
    parameters (21 a group) with the constraint's row c = dh/dt at the
    estimates in the place of a shared parameter, M = I^-1 - I^-1 c
    (c'I^-1 c)^-1 c'I^-1 in the place of I^-1, and the residual-based
    statistic over the directions c'd = 0."""
    from nonlinear_lm_groups_reference import fit
    t = fit([cov(read('hs9_odd.dat')), cov(read('hs9_even.dat'))])
    est = estimates(t[:21], 1) + estimates(t[21:], 2)
    groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', False)]
    index = [list(range(21)), list(range(21, 42))]
    c = [0.0] * 42
    c[1], c[23] = 2 * t[1], -2 * t[23]
    M, _, Cov, trace = run_sandwich(groups, index, 42, c)
    T = sum(G['T'] for G in groups)
    df = 90 - 42 + 1
    print('P2 %.7f P3 %.7f h %.1e' % (t[1], t[23], t[1] ** 2 - t[23] ** 2))
    print('T %.6f df %d trace %.6f scaled %.6f factor %.6f' % (T, df, trace, T * df / trace, df / trace))
    t2 = run_trace_squared(groups, index, M)
    print('adjusted of the run %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
    print('residual-based of the run %.6f' % run_residual(groups, index, 42, c))
    for g, idx in enumerate(index):
        print('group %d robust se' % (g + 1), ' '.join('%.6f' % math.sqrt(Cov[i][i]) for i in idx))


def main(which):
    if which == 'nonlinear':
        return nonlinear()
    if which == 'nonlinear-one':
        return nonlinear_one()
    if which == 'hs9':
        est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
        groups, shared = [group(est, 1, 'hs9.dat', False)], False
    elif which == 'halves-gls':
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [group(fit_gls(est, g, f), g, f, False, True) for g, f in ((1, 'hs9_odd.dat'), (2, 'hs9_even.dat'))]
        shared = False
    elif which == 'halves':
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', False)]
        shared = False
    elif which == 'gvf-var1':
        est = list(csv.DictReader(open(D + 'hs9_halves_gvf_var1.estimates.csv')))
        groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', False)]
        shared = True
    else:
        est = list(csv.DictReader(open(D + 'hs9_halves_gvf.estimates.csv')))
        groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', True)]
        shared = True
    index, k = run_parameters(groups, shared)
    Ii, B, C, trace = run_sandwich(groups, index, k)
    T = sum(G['T'] for G in groups)
    df = 45 * len(groups) - k
    print('T %.6f df %d trace %.6f scaled %.6f factor %.6f' % (T, df, trace, T * df / trace, df / trace))
    print('residual-based of the run %.6f' % run_residual(groups, index, k))
    t2 = run_trace_squared(groups, index, Ii)
    print('adjusted of the run %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
    if not shared:
        # Without constraints U Gamma is block-diagonal over the groups.
        t2 = sum(G['trUG2'] for G in groups)
        print('adjusted %.6f df %d' % (T * trace / t2, int(trace * trace / t2 + 0.5)))
        print('residual-based %.6f' % sum(G['TB'] for G in groups))
    for g, idx in enumerate(index):
        print('group %d robust se' % (g + 1), ' '.join('%.6f' % math.sqrt(C[i][i]) for i in idx))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
