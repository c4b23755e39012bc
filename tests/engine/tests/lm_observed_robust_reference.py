#!/usr/bin/env python3
"""Offline reference of the robust LM test of hs9's loadings with the
observed information (SE=OBSERVED), by ML.

Plain python (no numpy). The robust test holds each carried candidate by
a unit row over the free and the carried parameters
(lm_groups_reference.held_tests): lambda = P s, V = P M P' with P the
rows of the bordered inverse of the observed information I; the carried
candidates are those significant by the normal-theory test of the same
information (s_c^2 / v, v the conditional observed information, left
out when v <= 1e-8), in the engine's order (by variable, then factor).

complete: hs9_cfa_robust's model fitted to hs9.dat by ML here (Fisher
scoring of the reweighted function, S of divisor N - 1:
lm_elliptical_reference.fit with kappa 0), I = w times the analytic
Hessian of F_ML (lm_groups_reference.observed), s = w tr(W (S - Sigma) W
dSigma_k), w = (N - 1)/2, and M = (N - 1) times the covariance (divisor
N) over the cases of 1/2 u'W dSigma_k W u (lm_groups_reference.case_middle).

incomplete: hs9_cfa_mlmiss fitted to hs9_miss7.dat by the observed-data
likelihood (lm_mlmiss_reference.hs9_fit), I the Hessian of -ln L with the
saturated means profiled out (observed_information), s its score and M
the sum of the cases' scores' products (case_scores).
halves: hs9_odd.dat and hs9_even.dat as two groups with nothing shared,
each fitted and tested as complete's, their blocks side by side.
incomplete-constrained: incomplete's model under (V2,F1)-(V3,F1)=0 and
(V5,F2)-(V6,F2)=0 (lm_mlmiss_reference.fit of the tied slots), I, s and M
over the free parameters (each tied loading its own) and the candidates;
the normal-theory table's conditional information I_cc - I_cF B_FF I_Fc
(B the inverse of I bordered by the rows e_a - e_b, whose FF block
takes the multipliers out of s), then held_tests with the rows kept:
the constraints' robust tests and the carried loadings'.
incomplete-means: the equal-means model of V1, V5 and V9 of
hs9_miss7.dat (a mean structure, see MV below) fitted here by Fisher
scoring on the observed-data likelihood (T against its own EM fit of the
saturated model), I minus the central differences of the analytic score
of ln L over the free parameters and the candidates (the means the
model's), s that score and M the sum of the cases' scores' products
s_i = 1/2 [u' dSigma_oo u - tr(W dSigma_oo)] + dmu_o' u; then the
normal-theory tests and forward steps, held_tests, and the robust table
of the carried candidates at 0 given those at 1 (RTABLE).
incomplete-means-expected: the same with the expected information over
the cases' patterns. incomplete-means-groups: hs9_miss7.dat's odd- and
even-numbered cases as two groups of that model, g equal across them.
Run as: lm_observed_robust_reference.py complete | halves | incomplete |
incomplete-constrained | incomplete-means | incomplete-means-expected |
incomplete-means-groups
lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import math
import sys

import lm_elliptical_reference as ell
import lm_groups_reference as grp
import lm_mlmiss_reference as mis
from lm_groups_reference import det, held_tests, inv, mm, tr

CAND = [('path', v, f) for v in range(9) for f in range(3) if v // 3 != f]


def carried_tests(groups):
    """The normal-theory table's significant candidates, then held_tests
    over the groups' free and carried parameters (each group's blocks of
    I and M on the diagonal, nothing shared); a group is (free, I, s, M)."""
    carried, labels = [], []
    for gi, (free, I, s, M) in enumerate(groups):
        nf = len(free)
        pars = free + CAND
        IFF = inv([r[:nf] for r in I[:nf]])
        for c in range(nf, len(pars)):
            v = I[c][c] - sum(I[c][i] * IFF[i][j] * I[j][c] for i in range(nf) for j in range(nf))
            g = s[c] - sum(I[c][i] * IFF[i][j] * s[j] for i in range(nf) for j in range(nf))
            label = mis.name2(pars[c]) if len(groups) == 1 else '%d,%s' % (gi + 1, mis.name2(pars[c]))
            print('NORMAL %s %.6f' % (label, g * g / v if v > 1e-8 else 0.0))
            if v > 1e-8 and g * g / v >= 3.841459:
                carried.append((gi, c))
                labels.append(label)
    Q = [(gi, a) for gi, G in enumerate(groups) for a in range(len(G[0]))] + carried

    def at(k, x, y):
        return groups[x[0]][k][x[1]][y[1]] if x[0] == y[0] else 0.0

    held_tests([[at(1, x, y) for y in Q] for x in Q], [groups[x[0]][2][x[1]] for x in Q],
               [[at(3, x, y) for y in Q] for x in Q], [], len(carried), labels)


def complete_group(f):
    """A file's cases fitted by ML: its free parameters, observed
    information, score and middle matrix over them and the candidates."""
    X, S, N, _, _, vals, free = ell.fit('ml', f, kappa=0.0)
    pars = free + CAND
    L, P, psi = mis.build(vals)
    Sg = grp.sigma(L, P, psi)
    W = inv(Sg)
    w = (N - 1) / 2.0
    I = grp.observed(S, Sg, L, P, pars, w)
    WRW = mm(mm(W, [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]), W)
    dS = [grp.dsig(L, P, q) for q in pars]
    s = [w * tr(WRW, d) for d in dS]
    M = grp.case_middle(f, [mm(mm(W, d), W) for d in dS])
    return free, I, s, M


def complete():
    carried_tests([complete_group('hs9.dat')])


def halves():
    carried_tests([complete_group('hs9_odd.dat'), complete_group('hs9_even.dat')])


def incomplete():
    X, free, vals, mu, cand = mis.hs9_fit()
    pars = free + CAND
    I = mis.observed_information(X, vals, mu, pars)
    s = mis.score_info(X, vals, mu, pars, info=False)[0]
    M = mis.case_scores(X, vals, mu, pars)
    carried_tests([(free, I, s, M)])


def incomplete_constrained():
    X = mis.cases('hs9_miss7.dat')
    free = mis.hs9_free()
    vals = mis.start(free)
    mu = [float(r['est']) for r in csv.DictReader(open(mis.D + 'hs9_cfa_mlmiss.means.csv'))]
    pairs = [(('path', 1, 0), ('path', 2, 0)), (('path', 4, 1), ('path', 5, 1))]
    tied = {q for p in pairs for q in p}
    for a, b in pairs:
        vals[a] = vals[b] = 0.5 * (vals[a] + vals[b])
    mis.fit([(X, vals, mu)], [[(0, a), (0, b)] for a, b in pairs] + [[(0, q)] for q in free if q not in tied])
    print('T %.6f' % (-2 * mis.loglik(X, vals, mu) - mis.saturated(X)))
    pars = free + CAND
    nf = len(free)
    I = mis.observed_information(X, vals, mu, pars)
    s = mis.score_info(X, vals, mu, pars, info=False)[0]
    M = mis.case_scores(X, vals, mu, pars)
    rows = [[1.0 if q == a else -1.0 if q == b else 0.0 for q in free] for a, b in pairs]
    B = inv([I[i][:nf] + [r[i] for r in rows] for i in range(nf)] + [r + [0.0] * len(rows) for r in rows])
    carried = []
    for c in range(nf, len(pars)):
        v = I[c][c] - sum(I[c][i] * B[i][j] * I[j][c] for i in range(nf) for j in range(nf))
        g = s[c] - sum(I[c][i] * B[i][j] * s[j] for i in range(nf) for j in range(nf))
        print('NORMAL %s %.6f %.6f' % (mis.name2(pars[c]), g * g / v if v > 1e-8 else 0.0, g / v))
        if v > 1e-8 and g * g / v >= 3.841459:
            carried.append(c)
    idx = list(range(nf)) + carried
    held_tests([[I[a][b] for b in idx] for a in idx], [s[a] for a in idx], [[M[a][b] for b in idx] for a in idx],
               [r + [0.0] * len(carried) for r in rows], len(carried),
               ['CONSTR', 'CONSTR'] + [mis.name2(pars[c]) for c in carried])


# The mean structure of incomplete data: the equal-means model of V1, V5
# and V9 of hs9_miss7.dat (V_i = F1 + E_i, F1 = g V999 + D1, so
# mu = g 1, Sigma = phi 11' + diag(psi)). A parameter is ('lam', i) (the
# loading, fixed at 1), ('phi',), ('psi', i), ('theta', i, j) (an error
# covariance, fixed at 0), ('tau', i) (an intercept, fixed at 0) or
# ('kappa',) (g).
MV = [0, 4, 8]
MCAND = ([('theta', i, j) for i in range(3) for j in range(i)] + [('tau', i) for i in range(3)] +
         [('lam', i) for i in range(3)])
MFREE = [('phi',), ('psi', 0), ('psi', 1), ('psi', 2), ('kappa',)]


def mname(q):
    v = ['V%d' % (j + 1) for j in MV]
    e = ['E%d' % (j + 1) for j in MV]
    return {'theta': lambda: '%s,%s' % (e[q[1]], e[q[2]]), 'tau': lambda: '%s,V999' % v[q[1]],
            'lam': lambda: '%s,F1' % v[q[1]]}[q[0]]()


def mmoments(v):
    lam = [v.get(('lam', i), 1.0) for i in range(3)]
    mu = [lam[i] * v[('kappa',)] + v.get(('tau', i), 0.0) for i in range(3)]
    S = [[v[('phi',)] * lam[i] * lam[j] + (v[('psi', i)] if i == j else v.get(('theta', max(i, j), min(i, j)), 0.0))
          for j in range(3)] for i in range(3)]
    return mu, S


def mderiv(v, q):
    """d mu and d Sigma of parameter q."""
    lam = [v.get(('lam', i), 1.0) for i in range(3)]
    dm, dS = [0.0] * 3, [[0.0] * 3 for _ in range(3)]
    if q[0] == 'lam':
        k = q[1]
        dm[k] = v[('kappa',)]
        for i in range(3):
            dS[i][k] += v[('phi',)] * lam[i]
            dS[k][i] += v[('phi',)] * lam[i]
    elif q[0] == 'phi':
        dS = [[lam[i] * lam[j] for j in range(3)] for i in range(3)]
    elif q[0] == 'psi':
        dS[q[1]][q[1]] = 1.0
    elif q[0] == 'theta':
        dS[q[1]][q[2]] = dS[q[2]][q[1]] = 1.0
    elif q[0] == 'tau':
        dm[q[1]] = 1.0
    else:
        dm = lam[:]
    return dm, dS


def mcases(f, pick=lambda i: True):
    return [[x[j] for j in MV] for i, x in enumerate(mis.cases(f)) if pick(i)]


def mterms(X, v, pars):
    """ln L, the score, the expected information and the cases' scores
    s_i = 1/2 [u' dSigma_oo u - tr(W dSigma_oo)] + dmu_o' u,
    u = W (x_o - mu_o), W = Sigma_oo^-1, over `pars`."""
    mu, S = mmoments(v)
    d = [mderiv(v, q) for q in pars]
    K = len(pars)
    ll, s, I, rows = 0.0, [0.0] * K, [[0.0] * K for _ in range(K)], []
    blocks = {}
    for x in X:
        o = tuple(j for j in range(3) if x[j] is not None)
        if o not in blocks:
            So = [[S[i][j] for j in o] for i in o]
            W = inv(So)
            WD = [mm(W, [[dS[i][j] for j in o] for i in o]) for _, dS in d]
            Wm = [[sum(W[a][b] * dm[o[b]] for b in range(len(o))) for a in range(len(o))] for dm, _ in d]
            info = [[0.5 * tr(WD[a], WD[b]) + sum(Wm[a][i] * d[b][0][o[i]] for i in range(len(o)))
                     for b in range(K)] for a in range(K)]
            blocks[o] = (W, math.log(det(So)), WD, info)
        W, lndet, WD, info = blocks[o]
        k = len(o)
        r = [x[o[i]] - mu[o[i]] for i in range(k)]
        u = [sum(W[a][b] * r[b] for b in range(k)) for a in range(k)]
        ll -= 0.5 * (k * math.log(2 * math.pi) + lndet + sum(a * b for a, b in zip(r, u)))
        si = []
        for a, (dm, dS) in enumerate(d):
            quad = sum(u[i] * dS[o[i]][o[j]] * u[j] for i in range(k) for j in range(k))
            si.append(0.5 * (quad - sum(WD[a][i][i] for i in range(k))) + sum(dm[o[i]] * u[i] for i in range(k)))
        rows.append(si)
        for a in range(K):
            s[a] += si[a]
            for b in range(K):
                I[a][b] += info[a][b]
    return ll, s, I, rows


def mfit(groups, slots):
    """ML of the groups [(X, vals)] by Fisher scoring on the observed-data
    likelihood; slots [[(g, q), ...]] share one value (vals updated)."""
    for _ in range(500):
        R = len(slots)
        sR, IR = [0.0] * R, [[0.0] * R for _ in range(R)]
        for g, (X, v) in enumerate(groups):
            pars = list(v)
            _, s, I, _ = mterms(X, v, pars)
            mis.add_to_slots(slots, g, pars, s, I, sR, IR)
        step = [sum(r * x for r, x in zip(row, sR)) for row in inv(IR)]
        for r, sl in enumerate(slots):
            for (g, q) in sl:
                groups[g][1][q] += step[r]
        if max(abs(x) for x in step) < 1e-12:
            return
    raise RuntimeError('no convergence')


def mscale(v, q):
    """The standardized change's factor: the independent side's standard
    deviation over the dependent side's, the model's (V999's is 1)."""
    S = mmoments(v)[1]
    if q[0] == 'theta':
        return 1.0 / math.sqrt(v[('psi', q[1])] * v[('psi', q[2])])
    return (math.sqrt(v[('phi',)]) if q[0] == 'lam' else 1.0) / math.sqrt(S[q[1]][q[1]])


def mgroup(X, v, expected=False):
    """A fitted group's observed information (minus the central differences,
    steps 1e-5, of the analytic score of ln L; with `expected` the expected
    information over the patterns), score and middle matrix sum_i s_i s_i'
    over its free parameters and the candidates."""
    pars = MFREE + MCAND
    base = dict(v)
    base.update({q: (1.0 if q[0] == 'lam' else 0.0) for q in MCAND})
    _, s, Ie, rows = mterms(X, base, pars)
    M = [[sum(r[a] * r[b] for r in rows) for b in range(len(pars))] for a in range(len(pars))]
    if expected:
        return dict(free=MFREE, I=Ie, s=s, M=M, vals=v)
    K, h = len(pars), 1e-5
    H = [[0.0] * K for _ in range(K)]
    for k, q in enumerate(pars):
        up, dn = dict(base), dict(base)
        up[q] += h
        dn[q] -= h
        sp, sn = mterms(X, up, pars)[1], mterms(X, dn, pars)[1]
        for j in range(K):
            H[k][j] = -(sp[j] - sn[j]) / (2 * h)
    I = [[0.5 * (H[a][b] + H[b][a]) for b in range(K)] for a in range(K)]
    return dict(free=MFREE, I=I, s=s, M=M, vals=v)


def mtests(groups, rows):
    """The normal-theory tests with the observed information (the
    constraints' rows `rows` over the groups' free parameters kept): each
    candidate's s_c^2 / v, v = I_cc - u' A^-1 u of A the information
    bordered by the rows; the constraints' tests from the multipliers
    (C C')^-1 C s; then the robust test of the significant candidates
    (held_tests)."""
    F = [(g, a) for g, G in enumerate(groups) for a in range(len(G['free']))]
    nf = len(F)

    def Iat(x, y):
        return groups[x[0]]['I'][x[1]][y[1]] if x[0] == y[0] else 0.0

    A = inv([[Iat(x, y) for y in F] + [r[i] for r in rows] for i, x in enumerate(F)] +
            [r + [0.0] * len(rows) for r in rows])
    sF = [groups[x[0]]['s'][x[1]] for x in F]
    if rows:
        CCt = [[sum(a * b for a, b in zip(r1, r2)) for r2 in rows] for r1 in rows]
        Cs = [sum(a * b for a, b in zip(r, sF)) for r in rows]
        lam = [-sum(x * y for x, y in zip(row, Cs)) for row in inv(CCt)]
        for j in range(len(rows)):
            var = -A[nf + j][nf + j]
            print('CONSTR %d %.6f %.6f' % (j + 1, lam[j] ** 2 / var, lam[j] / var))
    carried, labels = [], []
    for g, G in enumerate(groups):
        for c in range(len(G['free']), len(G['s'])):
            k = (g, c)
            u = [Iat(k, x) for x in F] + [0.0] * len(rows)
            v = Iat(k, k) - sum(u[i] * A[i][j] * u[j] for i in range(len(u)) for j in range(len(u)))
            sc = G['s'][c]
            label = mname(MCAND[c - len(G['free'])])
            label = label if len(groups) == 1 else '%d,%s' % (g + 1, label)
            chi = sc * sc / v if v > 1e-8 else 0.0
            change = sc / v if v > 1e-8 else 0.0
            std = change * mscale(G['vals'], MCAND[c - len(G['free'])])
            print('NORMAL %s %.6f %.6f %.6f' % (label, chi, change, std))
            if chi >= 3.841459:
                carried.append(k)
                labels.append(label)
    # The normal-theory forward steps over the significant candidates: the
    # joint statistic s_A' C_AA^-1 s_A of their conditional information C.
    def cond(x, y):
        u = [Iat(x, z) for z in F] + [0.0] * len(rows)
        t = [Iat(y, z) for z in F] + [0.0] * len(rows)
        return Iat(x, y) - sum(u[i] * A[i][j] * t[j] for i in range(len(u)) for j in range(len(u)))

    def joint(T):
        Ci = inv([[cond(x, y) for y in T] for x in T])
        sv = [groups[x[0]]['s'][x[1]] for x in T]
        return sum(sv[a] * Ci[a][b] * sv[b] for a in range(len(T)) for b in range(len(T)))

    pool = list(zip(carried, labels))
    chosen, total = [], 0.0
    while len(chosen) < len(pool):
        best = max((c for c in pool if c not in chosen), key=lambda c: joint([x[0] for x in chosen + [c]]))
        t = joint([x[0] for x in chosen + [best]])
        if t - total <= 3.841459:
            break
        chosen.append(best)
        print('NSTEP %d %s %.6f %.6f' % (len(chosen), best[1], t, t - total))
        total = t
    Q = F + carried
    HQ = [[Iat(x, y) for y in Q] for x in Q]
    sQ = [groups[x[0]]['s'][x[1]] for x in Q]
    MQ = [[groups[x[0]]['M'][x[1]][y[1]] if x[0] == y[0] else 0.0 for y in Q] for x in Q]
    held = [r + [0.0] * len(carried) for r in rows]
    held_tests(HQ, sQ, MQ, held, len(carried), ['CONSTR'] * len(rows) + labels)
    # The robust table of the carried candidates: those held at 0 tested,
    # those at a non-zero value (a loading's 1) conditioned on, in the
    # multipliers lambda = P s and their V = P M P' (held_tests's).
    q, nC, J = len(Q), len(carried), len(rows)
    allrows = held + [[1.0 if k == q - nC + c else 0.0 for k in range(q)] for c in range(nC)]
    B = inv([h + [r[i] for r in allrows] for i, h in enumerate(HQ)] + [r + [0.0] * len(allrows) for r in allrows])
    P = [B[q + j][:q] for j in range(J, J + nC)]
    lam = [sum(p[i] * sQ[i] for i in range(q)) for p in P]
    V = [[sum(p1[i] * MQ[i][j] * p2[j] for i in range(q) for j in range(q)) for p2 in P] for p1 in P]
    Z = [c for c in range(nC) if MCAND[carried[c][1] - len(groups[carried[c][0]]['free'])][0] == 'lam']
    Zi = inv([[V[a][b] for b in Z] for a in Z]) if Z else []
    for c in range(nC):
        if c in Z:
            continue
        u = [V[c][z] for z in Z]
        num = lam[c] - sum(u[a] * Zi[a][b] * lam[Z[b]] for a in range(len(Z)) for b in range(len(Z)))
        den = V[c][c] - sum(u[a] * Zi[a][b] * u[b] for a in range(len(Z)) for b in range(len(Z)))
        print('RTABLE %s %.6f %.6f' % (labels[c], num * num / den, num / den))


def mstart():
    return {('phi',): 0.5, ('psi', 0): 1.0, ('psi', 1): 1.0, ('psi', 2): 1.0, ('kappa',): 4.5}


def incomplete_means(expected=False):
    X = mcases('hs9_miss7.dat')
    v = mstart()
    mfit([(X, v)], [[(0, q)] for q in MFREE])
    print('T %.6f' % (-2 * mterms(X, v, [])[0] - mis.saturated(X)))
    print('est ' + ' '.join('%.6f' % v[q] for q in MFREE))
    mtests([mgroup(X, v, expected)], [])


def incomplete_means_groups():
    """hs9_miss7.dat's odd- and even-numbered cases as two groups of the
    model, g equal across them (the row e_g1 - e_g2)."""
    X = [mcases('hs9_miss7.dat', lambda i, r=r: i % 2 == r) for r in (0, 1)]
    vals = [mstart(), mstart()]
    groups = [(X[g], vals[g]) for g in range(2)]
    slots = [[(0, ('kappa',)), (1, ('kappa',))]] + [[(g, q)] for g in range(2) for q in MFREE if q != ('kappa',)]
    mfit(groups, slots)
    print('T %.6f' % sum(-2 * mterms(X[g], vals[g], [])[0] - mis.saturated(X[g]) for g in range(2)))
    nf = len(MFREE)
    row = [0.0] * (2 * nf)
    row[MFREE.index(('kappa',))], row[nf + MFREE.index(('kappa',))] = 1.0, -1.0
    mtests([mgroup(X[g], vals[g]) for g in range(2)], [row])


if __name__ == '__main__':
    {'complete': complete, 'halves': halves, 'incomplete': incomplete,
     'incomplete-constrained': incomplete_constrained,
     'incomplete-means': incomplete_means,
     'incomplete-means-expected': lambda: incomplete_means(True),
     'incomplete-means-groups': incomplete_means_groups}[sys.argv[1] if len(sys.argv) > 1 else 'complete']()
