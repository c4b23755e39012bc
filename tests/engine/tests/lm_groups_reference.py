#!/usr/bin/env python3
"""Offline reference of the LM test of the hs9 halves as two groups.

Plain python (no numpy): each half's covariance matrix (divisor n - 1), the
model at the estimates of an independent SEM program, the expected
information w tr(W dS_a W dS_b) and the score w tr(W (S - Sigma) W dS_k)
with w = (n - 1) / 2, the groups' blocks side by side, bordered by the
cross-group constraints. Prints, per group and fixed loading, LM = s^2 / v,
change = s / v and the standardized change; the constraints' tests
lambda^2 / Var(lambda); the forward stepwise statistics; and T, the sum of
(n - 1) F_ML. Run as: lm_groups_reference.py halves | halves-gls | gvf |
hs9 | hs9-observed | hs9-agls | gvf-ls | gvf-ls-robust | hs9-robust-tied | gvf-robust | gvf-robust-observed
(gvf-robust-observed: gvf-robust with each group's observed information; hs9: the one-group check against
hs9_cfa_ml.lm.csv; hs9-observed: the same with the observed information,
the analytic Hessian of F_ML; hs9-agls: the distribution-free test at the
AGLS estimates of hs9_cfa_agls; halves-gls: GLS, W = S^-1, at GLS
estimates it fits itself; gvf-ls, gvf-ls-robust: the constraint tests of gvf by LS and LS,ROBUST,
see gvf_ls; hs9-robust-tied: the robust test of the loadings with V2's and
V3's tied, see robust_tied; gvf-robust: the same for gvf, see
robust_gvf). lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import math
import os
import sys

D = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data', 'reference') + '/'


def read(f):
    return [[float(x) for x in line.split()] for line in open(D + f) if line.strip()]


def cov(X):
    n, p = len(X), len(X[0])
    m = [sum(r[j] for r in X) / n for j in range(p)]
    return [[sum((r[a] - m[a]) * (r[b] - m[b]) for r in X) / (n - 1) for b in range(p)] for a in range(p)], n


def mm(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(len(B))) for j in range(len(B[0]))] for i in range(len(A))]


def tr(A, B):
    return sum(A[i][j] * B[j][i] for i in range(len(A)) for j in range(len(A)))


def inv(A):
    n = len(A)
    M = [r[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, r in enumerate(A)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[p] = M[p], M[c]
        d = M[c][c]
        M[c] = [x / d for x in M[c]]
        for r in range(n):
            if r != c and M[r][c] != 0:
                f = M[r][c]
                M[r] = [x - f * y for x, y in zip(M[r], M[c])]
    return [r[n:] for r in M]


def det(A):
    n, M, d = len(A), [r[:] for r in A], 1.0
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        if p != c:
            M[c], M[p] = M[p], M[c]
            d = -d
        d *= M[c][c]
        for r in range(c + 1, n):
            f = M[r][c] / M[c][c]
            M[r] = [x - f * y for x, y in zip(M[r], M[c])]
    return d


def model(est, g):
    L = [[0.0] * 3 for _ in range(9)]
    P = [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
    psi = [0.0] * 9
    for r in est:
        if int(r['group']) != g:
            continue
        k, a, b, v = r['kind'], r['first'], r['second'], float(r['estimate'])
        if k == 'path':
            L[int(a[1:]) - 1][int(b[1:]) - 1] = v
        elif k == 'variance' and a[0] == 'E':
            psi[int(a[1:]) - 1] = v
        elif k == 'variance':
            P[int(a[1:]) - 1][int(a[1:]) - 1] = v
        else:
            i, j = int(a[1:]) - 1, int(b[1:]) - 1
            P[i][j] = P[j][i] = v
    return L, P, psi


def sigma(L, P, psi):
    S = mm(mm(L, P), [list(x) for x in zip(*L)])
    for i in range(9):
        S[i][i] += psi[i]
    return S


def dsig(L, P, par):
    k, a, b = par
    d = [[0.0] * 9 for _ in range(9)]
    if k == 'path':
        LP = mm(L, P)
        for x in range(9):
            d[a][x] += LP[x][b]
            d[x][a] += LP[x][b]
    elif k == 'fvar':
        for x in range(9):
            for y in range(9):
                d[x][y] = L[x][a] * L[y][a]
    elif k == 'fcov':
        for x in range(9):
            for y in range(9):
                d[x][y] = L[x][a] * L[y][b] + L[x][b] * L[y][a]
    else:
        d[a][a] = 1.0
    return d


def d2sig(L, P, q1, q2):
    """The second derivative of Sigma = L P L' + Psi in two parameters."""
    d = [[0.0] * 9 for _ in range(9)]
    if q1[0] == 'path' and q2[0] == 'path':
        (_, i, j), (_, k, l) = q1, q2
        d[i][k] += P[j][l]
        d[k][i] += P[j][l]
    elif {q1[0], q2[0]} <= {'path', 'fvar', 'fcov'} and 'path' in (q1[0], q2[0]):
        (_, i, j), (k, a, b) = (q1, q2) if q1[0] == 'path' else (q2, q1)
        E = [[0.0] * 3 for _ in range(3)]
        E[a][b] = 1.0
        E[b][a] = 1.0
        LE = mm(L, E)  # d/dL_ij of L E L' = e_i (L E)_j' ... both sides
        for x in range(9):
            d[i][x] += LE[x][j]
            d[x][i] += LE[x][j]
    return d


def observed(S, Sg, L, P, pars, w):
    """w times the Hessian of F_ML = ln|Sigma| + tr(S Sigma^-1):
    tr(A d2Sigma) - tr(Si dSb Si dSa) + 2 tr(Si dSb Si S Si dSa), with
    Si = Sigma^-1 and A = Si - Si S Si."""
    Si = inv(Sg)
    SiSSi = mm(mm(Si, S), Si)
    A = [[Si[i][j] - SiSSi[i][j] for j in range(9)] for i in range(9)]
    dS = [dsig(L, P, q) for q in pars]
    SidS = [mm(Si, d) for d in dS]
    SSdS = [mm(SiSSi, d) for d in dS]
    H = [[0.0] * len(pars) for _ in pars]
    for a in range(len(pars)):
        for b in range(a + 1):
            v = tr(A, d2sig(L, P, pars[a], pars[b])) - tr(SidS[b], SidS[a]) + 2 * tr(SidS[b], SSdS[a])
            H[a][b] = H[b][a] = w * v
    return H


def group(est, g, f, var_free, gls=False, obs=False):
    S, n = cov(read(f))
    L, P, psi = model(est, g)
    Sg = sigma(L, P, psi)
    W = inv(S) if gls else inv(Sg)
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    if var_free:
        free += [('fvar', j, j) for j in range(3)]
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]
    cand = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] == 0]
    if not var_free:
        cand += [('fvar', j, j) for j in range(3)]
    dS = [dsig(L, P, q) for q in free + cand]
    WdS = [mm(W, d) for d in dS]
    R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
    WRW = mm(mm(W, R), W)
    w = (n - 1) / 2.0
    I = observed(S, Sg, L, P, free + cand, w) if obs else [[w * tr(A, B) for B in WdS] for A in WdS]
    s = [w * tr(WRW, d) for d in dS]
    if gls:
        RW = mm(R, W)
        T = (n - 1) * 0.5 * tr(RW, RW)
    else:
        T = (n - 1) * (math.log(det(Sg)) + tr(S, W) - math.log(det(S)) - 9)
    return dict(free=free, cand=cand, I=I, s=s, sd=[math.sqrt(Sg[i][i]) for i in range(9)], P=P, T=T)


def agls(f, est):
    """The distribution-free test of hs9 at the reference AGLS estimates:
    Gamma the fourth-order moments about the means (divisor N) less the
    products of the N-divisor covariances, over the non-duplicated
    covariances s (divisor N - 1); I = w 2 Delta' Gamma^-1 Delta and the
    score w 2 Delta' Gamma^-1 (s - sigma), w = (N - 1) / 2, as a group of
    the univariate and stepwise tests."""
    X = read(f)
    S, n = cov(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    pairs = [(i, j) for i in range(9) for j in range(i + 1)]
    Sn = [[S[i][j] * (n - 1) / n for j in range(9)] for i in range(9)]
    Z = [[r[i] - m[i] for i in range(9)] for r in X]
    G = [[sum(z[i] * z[j] * z[k] * z[l] for z in Z) / n - Sn[i][j] * Sn[k][l] for (k, l) in pairs]
         for (i, j) in pairs]
    Gi = inv(G)
    L, P, psi = model(est, 1)
    Sg = sigma(L, P, psi)
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]
    cand = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] == 0] + [('fvar', j, j) for j in range(3)]
    D = [[dsig(L, P, q)[i][j] for (i, j) in pairs] for q in free + cand]
    e = [S[i][j] - Sg[i][j] for (i, j) in pairs]
    GD = [[sum(Gi[r][c] * d[c] for c in range(45)) for r in range(45)] for d in D]
    w = (n - 1) / 2.0
    I = [[w * 2 * sum(a * b for a, b in zip(x, d)) for d in D] for x in GD]
    sc = [w * 2 * sum(a * b for a, b in zip(x, e)) for x in GD]
    T = (n - 1) * sum(a * b for a, b in zip(e, [sum(Gi[r][c] * e[c] for c in range(45)) for r in range(45)]))
    return dict(free=free, cand=cand, I=I, s=sc, sd=[math.sqrt(Sg[i][i]) for i in range(9)], P=P, T=T)


def get_value(M, q):
    L, P, psi = M
    return L[q[1]][q[2]] if q[0] == 'path' else psi[q[1]] if q[0] == 'evar' else P[q[1]][q[2]]


def put_value(M, q, v):
    L, P, psi = M
    if q[0] == 'path':
        L[q[1]][q[2]] = v
    elif q[0] == 'evar':
        psi[q[1]] = v
    else:
        P[q[1]][q[2]] = P[q[2]][q[1]] = v


def fit_gls(est, g, f):
    """The GLS estimates of half g from the ML ones by Gauss-Newton steps on
    1/2 tr[((S - Sigma) S^-1)^2], as rows of an estimates file."""
    S, _ = cov(read(f))
    W = inv(S)
    L, P, psi = model(est, g)
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]

    def get(q):
        return get_value((L, P, psi), q)

    def put(q, v):
        put_value((L, P, psi), q, v)

    for _ in range(50):
        Sg = sigma(L, P, psi)
        WdS = [mm(W, dsig(L, P, q)) for q in free]
        WRW = mm(mm(W, [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]), W)
        I = [[tr(A, B) for B in WdS] for A in WdS]
        s = [tr(WRW, dsig(L, P, q)) for q in free]
        step = [sum(a * b for a, b in zip(row, s)) for row in inv(I)]
        for q, d in zip(free, step):
            put(q, get(q) + d)
        if max(abs(x) for x in step) < 1e-12:
            break
    kinds = {'path': ('path', 'V%d', 'F%d'), 'evar': ('variance', 'E%d', 'E%d'), 'fcov': ('covariance', 'F%d', 'F%d')}
    rows = []
    for q in free:
        k, a, b = kinds[q[0]]
        second = b % (q[2] + 1) if q[0] != 'evar' else b % (q[1] + 1)
        rows.append(dict(group=str(g), kind=k, first=a % (q[1] + 1), second=second, estimate=repr(get(q))))
    return rows


def case_middle(f, mats):
    """(n - 1) times the covariance (divisor n) over the cases of file f of
    h_k = 1/2 u' A_k u, u about the cases' means, A_k the matrices `mats`:
    a group's robust middle matrix from its own cases."""
    X = read(f)
    N = len(X)
    m = [sum(r[j] for r in X) / N for j in range(9)]
    h = []
    for x in X:
        u = [x[j] - m[j] for j in range(9)]
        h.append([0.5 * sum(u[i] * d[i][j] * u[j] for i in range(9) for j in range(9)) for d in mats])
    K = len(mats)
    hb = [sum(r[k] for r in h) / N for k in range(K)]
    return [[(N - 1) * sum((r[a] - hb[a]) * (r[b] - hb[b]) for r in h) / N for b in range(K)] for a in range(K)]


def gvf_ls(robust=False):
    """The halves by LS with group 2's factor variances free and the
    loadings equal across the groups: Gauss-Newton on the shared loadings
    from the ML estimates, then the LS multipliers of the nine equalities,
    lambda = P g with P the constraint rows of the inverse of [H C'; C 0]
    (Gauss-Jordan with row pivoting), g and H the LS gradient and
    information w tr((S - Sigma) dS) and w tr(dS_a dS_b), and their
    sandwich variance P M P', M = w tr(Sigma dS_a Sigma dS_b) per group,
    w = (n_g - 1) / 2. Prints each constraint's lambda^2 / Var and
    |lambda| / Var. With `robust` (METHOD=LS,ROBUST) M is each group's
    middle matrix from its own cases, (n_g - 1) times the covariance
    (divisor n_g) over them of h_k = 1/2 u' dS_k u (u about the group's
    means), as robust_gvf's with W = I."""
    est = list(csv.DictReader(open(D + 'hs9_halves_gvf.estimates.csv')))
    data = [cov(read(f)) for f in ('hs9_odd.dat', 'hs9_even.dat')]
    mods = [list(model(est, g)) for g in (1, 2)]
    load = [('path', i, j) for i in range(9) for j in range(3) if mods[0][0][i][j] != 0]
    own = [[('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)] for _ in (1, 2)]
    own[1] += [('fvar', j, j) for j in range(3)]

    # The shared parameter vector: loadings, then each group's own.
    shared = [('L', q) for q in load] + [(g, q) for g in (0, 1) for q in own[g]]
    for _ in range(100):
        gr = [0.0] * len(shared)
        I = [[0.0] * len(shared) for _ in shared]
        for g in (0, 1):
            (S, n), (L, P, psi) = data[g], mods[g]
            Sg = sigma(L, P, psi)
            w = (n - 1) / 2.0
            R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
            idx = [k for k, (h, q) in enumerate(shared) if h in ('L', g)]
            dS = {k: dsig(L, P, shared[k][1]) for k in idx}
            for a in idx:
                gr[a] += w * tr(R, dS[a])
                for b in idx:
                    I[a][b] += w * tr(dS[a], dS[b])
        step = [sum(x * y for x, y in zip(row, gr)) for row in inv(I)]
        for k, (h, q) in enumerate(shared):
            for g in ((0, 1) if h == 'L' else (h,)):
                put_value(mods[g], q, get_value(mods[g], q) + step[k])
        if max(abs(x) for x in step) < 1e-12:
            break
    # The full space: each group's loadings and own parameters.
    full = [(g, q) for g in (0, 1) for q in load + own[g]]
    nf = len(full)
    g_ = [0.0] * nf
    H = [[0.0] * nf for _ in full]
    Mid = [[0.0] * nf for _ in full]
    for g in (0, 1):
        (S, n), (L, P, psi) = data[g], mods[g]
        Sg = sigma(L, P, psi)
        w = (n - 1) / 2.0
        R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
        idx = [k for k, (h, q) in enumerate(full) if h == g]
        dS = {k: dsig(L, P, full[k][1]) for k in idx}
        SdS = {k: mm(Sg, dS[k]) for k in idx}
        for a in idx:
            g_[a] = w * tr(R, dS[a])
            for b in idx:
                H[a][b] = w * tr(dS[a], dS[b])
                Mid[a][b] = w * tr(SdS[a], SdS[b])
        if robust:
            B = case_middle(('hs9_odd.dat', 'hs9_even.dat')[g], [dS[k] for k in idx])
            for x, a in enumerate(idx):
                for y, b in enumerate(idx):
                    Mid[a][b] = B[x][y]
    C = []
    for q in load:
        r = [0.0] * nf
        r[full.index((0, q))], r[full.index((1, q))] = 1.0, -1.0
        C.append(r)
    J = len(C)
    K = [H[i] + [C[j][i] for j in range(J)] for i in range(nf)] + [C[j] + [0.0] * J for j in range(J)]
    Ki = inv(K)
    Pm = [Ki[nf + j][:nf] for j in range(J)]
    lam = [sum(a * b for a, b in zip(row, g_)) for row in Pm]
    for j in range(J):
        var = sum(Pm[j][a] * Mid[a][b] * Pm[j][b] for a in range(nf) for b in range(nf))
        print('CONSTR %d chi %.6f |change| %.6f' % (j + 1, lam[j] ** 2 / var, abs(lam[j]) / var))
    if not robust:
        return
    # The robust test of the fixed loadings at the LS solution: each
    # group's LS score, information and middle matrix over its free
    # parameters and fixed loadings.
    groups = []
    for g in (0, 1):
        (S, n), (L, P, psi) = data[g], mods[g]
        Sg = sigma(L, P, psi)
        w = (n - 1) / 2.0
        R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
        free = load + own[g]
        cand = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] == 0]
        dS = [dsig(L, P, q) for q in free + cand]
        groups.append(dict(free=free, cand=cand, I=[[w * tr(A, B) for B in dS] for A in dS],
                           s=[w * tr(R, d) for d in dS], sd=[math.sqrt(Sg[i][i]) for i in range(9)], P=P,
                           M=case_middle(('hs9_odd.dat', 'hs9_even.dat')[g], dS)))
    held_groups(groups)


def name(q):
    return {'path': 'V%d,F%d' % (q[1] + 1, q[2] + 1), 'fvar': 'F%d,F%d' % (q[1] + 1, q[1] + 1)}[q[0]]


def bordered_inverse(groups, rows, extra):
    F = [(gi, a) for gi, G in enumerate(groups) for a in range(len(G['free']))]
    P = F + extra

    def Iat(x, y):
        return groups[x[0]]['I'][x[1]][y[1]] if x[0] == y[0] else 0.0

    M = [[Iat(x, y) for y in P] + [(r[i] if i < len(F) else 0.0) for r in rows] for i, x in enumerate(P)]
    for r in rows:
        M.append(r[:] + [0.0] * (len(extra) + len(rows)))
    return F, P, Iat, inv(M)


def univariate(groups, rows):
    F, _, Iat, Ai = bordered_inverse(groups, rows, [])
    out = []
    for gi, G in enumerate(groups):
        for c, q in enumerate(G['cand']):
            k = (gi, len(G['free']) + c)
            u = [Iat(k, x) for x in F] + [0.0] * len(rows)
            v = Iat(k, k) - sum(u[i] * Ai[i][j] * u[j] for i in range(len(u)) for j in range(len(u)))
            g = G['s'][k[1]]
            change = g / v if v > 1e-8 else 0.0
            chi = g * g / v if v > 1e-8 else 0.0
            std = change * math.sqrt(G['P'][q[2]][q[2]]) / G['sd'][q[1]] if q[0] == 'path' else 0.0
            out.append((gi + 1, name(q), chi, change, std, k))
    if rows:
        s = [groups[x[0]]['s'][x[1]] for x in F]
        CCt = [[sum(a * b for a, b in zip(r1, r2)) for r2 in rows] for r1 in rows]
        Cs = [sum(a * b for a, b in zip(r, s)) for r in rows]
        mu = [-sum(x * y for x, y in zip(row, Cs)) for row in inv(CCt)]
        for j in range(len(rows)):
            var = -Ai[len(F) + j][len(F) + j]
            print('CONSTR %d chi %.6f |change| %.6f' % (j + 1, mu[j] ** 2 / var, abs(mu[j]) / var))
    return out


def joint(groups, rows, A):
    F, P, _, Mi = bordered_inverse(groups, rows, A)
    s = [groups[x[0]]['s'][x[1]] for x in P]
    idx = range(len(F), len(P))
    return sum(s[i] * Mi[i][j] * s[j] for i in idx for j in idx)


def forward(items, joint_of, show, stop=True):
    """Forward steps: each adds the item that raises joint_of most; with
    `stop` none after an increment with p > .05 (without, the robust
    test's steps over all its constraints)."""
    A, cur = [], 0.0
    while True:
        best = None
        for c in items:
            if c in A:
                continue
            v = joint_of(A + [c]) - cur
            if best is None or v > best[0]:
                best = (v, c)
        if best is None or (stop and math.erfc(math.sqrt(max(best[0], 0) / 2)) > 0.05):
            break
        A.append(best[1])
        cur += best[0]
        print('STEP %d %s %.6f %.6f' % (len(A), show(best[1]), cur, best[0]))


def stepwise(groups, rows, out):
    cands = [o for o in out if o[2] > 0 and math.erfc(math.sqrt(o[2] / 2)) <= 0.05]
    forward(cands, lambda S: joint(groups, rows, [x[5] for x in S]), lambda c: '%d,%s' % (c[0], c[1]))

def robust_tied():
    """hs9 by ML with (V2,F1)-(V3,F1)=0, robust LM test of the loadings.

    Fits the tied model itself (Fisher scoring, S with divisor n - 1, the
    two loadings one parameter), then works in the constrained form: the
    21 free parameters and the 18 fixed loadings, the tie as the row
    C = (.., 1, -1, ..). g_k = 1/2 tr[W (S - Sigma) W dS_k], H_ab =
    1/2 tr(W dS_a W dS_b), W = Sigma^-1; the robust middle matrix is the
    covariance (divisor N) over the cases of h_k = 1/2 u' W dS_k W u,
    u = x - xbar, i.e. T' Gamma T with Gamma the fourth-order moments. With
    Hb the bordered inverse of [H_FF C'; C 0]: a loading's normal LM is
    300 g^2 / (H_kk - H_kF Hb_FF H_Fk); the significant ones (p <= .05) are
    carried. Constraints of the robust test: the tie and a unit row per
    carried loading, over F and the carried ones: P = rows of the bordered
    inverse, lambda = P g, V = P M P'; each LM = 300 lambda^2 / V_ii, and
    the forward steps maximise 300 lambda_A' V_AA^-1 lambda_A.
    """
    X = read('hs9.dat')
    S, N = cov(X)
    n = N - 1
    est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
    L, P, psi = model(est, 1)
    L[1][0] = L[2][0] = (L[1][0] + L[2][0]) / 2
    free = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] != 0]
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]
    cand = [('path', i, j) for i in range(9) for j in range(3) if L[i][j] == 0]

    def get(q):
        return get_value((L, P, psi), q)

    def put(q, v):
        put_value((L, P, psi), q, v)

    tied = [q for q in free if q != ('path', 2, 0)]  # V3,F1 follows V2,F1
    for _ in range(200):
        Sg = sigma(L, P, psi)
        W = inv(Sg)
        dS = []
        for q in tied:
            d = dsig(L, P, q)
            if q == ('path', 1, 0):
                e = dsig(L, P, ('path', 2, 0))
                d = [[a + b for a, b in zip(r1, r2)] for r1, r2 in zip(d, e)]
            dS.append(mm(W, d))
        WRW = mm(mm(W, [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]), W)
        g = [0.5 * tr(WRW, mm(Sg, d)) for d in dS]
        I = [[0.5 * tr(a, b) for b in dS] for a in dS]
        step = [sum(r[k] * g[k] for k in range(len(g))) for r in inv(I)]
        for q, d in zip(tied, step):
            put(q, get(q) + d)
            if q == ('path', 1, 0):
                put(('path', 2, 0), get(q))
        if max(abs(x) for x in step) < 1e-12:
            break
    Sg = sigma(L, P, psi)
    W = inv(Sg)
    print('T %.6f' % (n * (math.log(det(Sg)) + tr(S, W) - math.log(det(S)) - 9)))
    pars = free + cand
    K, nf = len(pars), len(free)
    WdSW = [mm(mm(W, dsig(L, P, q)), W) for q in pars]
    WdS = [mm(W, dsig(L, P, q)) for q in pars]
    R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
    g = [0.5 * tr(R, d) for d in WdSW]
    H = [[0.5 * tr(a, b) for b in WdS] for a in WdS]
    m = [sum(r[j] for r in X) / N for j in range(9)]
    h = []
    for x in X:
        u = [x[j] - m[j] for j in range(9)]
        h.append([0.5 * sum(u[i] * d[i][j] * u[j] for i in range(9) for j in range(9)) for d in WdSW])
    hb = [sum(r[k] for r in h) / N for k in range(K)]
    M = [[sum((r[a] - hb[a]) * (r[b] - hb[b]) for r in h) / N for b in range(K)] for a in range(K)]
    tie = [0.0] * K
    tie[free.index(('path', 1, 0))], tie[free.index(('path', 2, 0))] = 1.0, -1.0

    def bordered(idx, rows):
        A = [[H[a][b] for b in idx] + [r[a] for r in rows] for a in idx]
        A += [[r[b] for b in idx] + [0.0] * len(rows) for r in rows]
        return inv(A)

    F = list(range(nf))
    Hb = bordered(F, [tie])
    carried = []
    for c in range(nf, K):
        v = H[c][c] - sum(H[c][a] * Hb[i][j] * H[b][c] for i, a in enumerate(F) for j, b in enumerate(F))
        chi = n * g[c] ** 2 / v
        if math.erfc(math.sqrt(chi / 2)) <= 0.05:
            carried.append(c)
        print('NORMAL %s %.6f' % (name(pars[c]), chi))
    idx = F + carried
    held_tests([[H[x][y] for y in idx] for x in idx], [g[x] for x in idx], [[M[x][y] for y in idx] for x in idx],
               [[tie[x] for x in idx]], len(carried), ['TIE'] + [name(pars[c]) for c in carried], n)


def held_tests(H, s, M, rows, nC, labels, n=1.0):
    """The robust test with the user's constraints `rows` kept: H, s, M the
    information, score and middle matrix over the free parameters and then
    the nC carried ones; a unit row holds each carried parameter. P = the
    constraint rows of the bordered inverse of [H R'; R 0], lambda = P s,
    V = P M P'; prints n lambda^2 / V_ii and lambda / V_ii of each
    constraint (the user's first), then the forward steps over them all
    (n lambda_A' V_AA^-1 lambda_A)."""
    q = len(s)
    allrows = rows + [[1.0 if k == q - nC + c else 0.0 for k in range(q)] for c in range(nC)]
    B = inv([h + [r[i] for r in allrows] for i, h in enumerate(H)] + [r + [0.0] * len(allrows) for r in allrows])
    Prow = [B[q + j][:q] for j in range(len(allrows))]
    lam = [sum(p[i] * s[i] for i in range(q)) for p in Prow]
    V = [[sum(p1[i] * M[i][j] * p2[j] for i in range(q) if p1[i] for j in range(q) if p2[j]) for p2 in Prow]
         for p1 in Prow]
    for j, lab in enumerate(labels):
        print('ROBUST %d %s %.6f %.6f' % (j + 1, lab, n * lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))

    def joint_of(T):
        Vi = inv([[V[a][b] for b in T] for a in T])
        return n * sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(T) for y, b in enumerate(T))

    forward(list(range(len(allrows))), joint_of, lambda j: '%d' % (j + 1))

def equal_loadings(groups):
    """The rows tying each loading of group 1 to group 2's."""
    F1, F2 = groups[0]['free'], groups[1]['free']
    rows = []
    for i, q in enumerate(F1):
        if q[0] == 'path':
            r = [0.0] * (len(F1) + len(F2))
            r[i], r[len(F1) + F2.index(q)] = 1.0, -1.0
            rows.append(r)
    return rows


def robust_gvf(obs=False):
    """The hs9 halves with the loadings equal (hs9_halves_gvf, ML,ROBUST).

    At the reference estimates: each group's s and I as in group(), its
    middle matrix (n_g - 1) times the covariance (divisor n_g) over its
    cases of h_k = 1/2 u' W dS_k W u (u about the group's means), the
    groups' blocks side by side. The candidates significant by the
    normal-theory test (p <= .05) are carried; the nine cross-group rows
    and a unit row per carried loading border I over the free and the
    carried parameters: P = the rows of the bordered inverse,
    lambda = P s, V = P M P', LM = lambda^2 / V_ii, change lambda / V_ii.
    """
    est = list(csv.DictReader(open(D + 'hs9_halves_gvf.estimates.csv')))
    files = ((1, 'hs9_odd.dat', False), (2, 'hs9_even.dat', True))
    groups = [group(est, g, f, v, obs=obs) for g, f, v in files]
    for G, (g, f, _) in zip(groups, files):
        L, P, psi = model(est, g)
        W = inv(sigma(L, P, psi))
        G['M'] = case_middle(f, [mm(mm(W, dsig(L, P, q)), W) for q in G['free'] + G['cand']])
    held_groups(groups)


def held_groups(groups):
    """The robust test of the candidates of groups tied by equal_loadings:
    each group's 'I', 's' and middle matrix 'M' over its free parameters
    and candidates; the carried ones those significant by the test of
    univariate (printed first, "g name chi change std"; its CONSTR lines
    take the ML score's multipliers, which are not an LS fit's: by LS the
    constraints' tests are gvf_ls's lines and the ROBUST ones)."""
    rows = equal_loadings(groups)
    out = univariate(groups, rows)
    for o in out:
        print('%d %-6s %.6f %.6f %.6f' % o[:5])
    carried = [o[5] for o in out if o[2] > 0 and math.erfc(math.sqrt(o[2] / 2)) <= 0.05]
    F = [(gi, a) for gi, G in enumerate(groups) for a in range(len(G['free']))]
    Q = F + carried

    def Iat(x, y):
        return groups[x[0]]['I'][x[1]][y[1]] if x[0] == y[0] else 0.0

    def Mat(x, y):
        return groups[x[0]]['M'][x[1]][y[1]] if x[0] == y[0] else 0.0

    labels = ['CONSTR'] * len(rows) + ['%d,%s' % (o[0], o[1]) for o in out if o[5] in carried]
    held_tests([[Iat(x, y) for y in Q] for x in Q], [groups[x[0]]['s'][x[1]] for x in Q],
               [[Mat(x, y) for y in Q] for x in Q], [r + [0.0] * len(carried) for r in rows], len(carried), labels)


def main(which):
    if which in ('gvf-robust', 'gvf-robust-observed'):
        robust_gvf(which == 'gvf-robust-observed')
        return
    if which == 'hs9-robust-tied':
        robust_tied()
        return
    if which in ('gvf-ls', 'gvf-ls-robust'):
        gvf_ls(which == 'gvf-ls-robust')
        return
    if which == 'hs9-agls':
        est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_agls.estimates.csv'))]
        groups, rows = [agls('hs9.dat', est)], []
    elif which in ('hs9', 'hs9-observed'):
        est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
        groups, rows = [group(est, 1, 'hs9.dat', False, obs=which == 'hs9-observed')], []
    elif which == 'halves-gls':
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [group(fit_gls(est, g, f), g, f, False, True) for g, f in ((1, 'hs9_odd.dat'), (2, 'hs9_even.dat'))]
        rows = []
    elif which == 'halves':
        est = list(csv.DictReader(open(D + 'hs9_halves.estimates.csv')))
        groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', False)]
        rows = []
    else:
        est = list(csv.DictReader(open(D + 'hs9_halves_gvf.estimates.csv')))
        groups = [group(est, 1, 'hs9_odd.dat', False), group(est, 2, 'hs9_even.dat', True)]
        rows = equal_loadings(groups)
    print('T %.6f' % sum(G['T'] for G in groups))
    if which == 'halves-gls':
        # The GLS independence model: psi = (W o W)^-1 diag(W), W = S^-1.
        T0 = 0.0
        for f in ('hs9_odd.dat', 'hs9_even.dat'):
            S, n = cov(read(f))
            W = inv(S)
            psi = [sum(a * W[j][j] for j, a in enumerate(row)) for row in inv([[x * x for x in r] for r in W])]
            RW = mm([[S[i][j] - (psi[i] if i == j else 0.0) for j in range(9)] for i in range(9)], W)
            T0 += (n - 1) * 0.5 * tr(RW, RW)
        print('T0 %.6f' % T0)
    out = univariate(groups, rows)
    for o in out:
        print('%d %-6s %.6f %.6f %.6f' % o[:5])
    stepwise(groups, rows, out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'halves')
