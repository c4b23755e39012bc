#!/usr/bin/env python3
"""Offline reference of the LM test of hs9_cfa_mlmiss (MISSING=ML).

Plain python (no numpy). The model at the estimates and the means of an
independent SEM program (hs9_cfa_mlmiss.estimates.csv, .means.csv); the
cases of hs9_miss7.dat ("*" missing) grouped by their patterns of observed
variables o. For a pattern with n_p cases, W = Sigma_oo^-1 and
E = sum (x_o - mu_o)(x_o - mu_o)':
    score s_k = 1/2 tr[(W E W - n_p W) dSigma_k,oo]   (d ln L / d theta_k)
    info I_ab = n_p/2 tr[W dSigma_a,oo W dSigma_b,oo] (expected information)
summed over the patterns (the means are saturated; their cross block with
the covariance parameters is zero in the expected information). For each
fixed loading k: v = I_kk - I_kF I_FF^-1 I_Fk, LM = s_k^2 / v,
change = s_k / v, standardized change = change / sqrt(Sigma_vv) (the
factor variances are 1). Prints "V,F LM change standardized", then the
forward steps "step k V,F joint increment".
With "robust-moment" the robust test of the same model (see robust()).
With the argument "moment" the model is the one of the moment structure
(V999 with a free intercept of every variable, the factor means 0): the
intercepts join the free parameters at the means, and each pattern adds
to the score of a parameter n_p dmu_o' W (xbar_o - mu_o) and to the
information n_p dmu_a,o' W dmu_b,o (dmu the unit vector of an intercept,
0 for the covariance parameters, whose cross block with the intercepts is
zero).
With "constrained" the script fits hs9_cfa_mlmiss under (V2,F1)-(V3,F1)=0
and (V5,F2)-(V6,F2)=0 itself (Fisher scoring on the observed-data
likelihood, the means saturated; without the constraints it reproduces
the reference's chisq and unrestricted logl), tests each constraint as
the score test of releasing it with the others kept, and the loadings
with all kept; "halves" does the same for hs9_miss7.dat's odd- and
even-numbered cases as two groups, the loadings equal across them and
group 2's factor variances free. "constrained-robust-carried": the robust
test of the loadings with both constraints kept (see robust_carried).
lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import math
import sys

from lm_groups_reference import D, det, dsig, held_tests, inv, mm, model, sigma, tr


def main():
    est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.estimates.csv'))]
    L, P, psi = model(est, 1)
    kinds = {'path': 'path', 'covariance': 'fcov', 'variance': 'evar'}
    free = [(kinds[r['kind']], int(r['first'][1:]) - 1, int(r['second'][1:]) - 1) for r in est]
    mu = [float(r['est']) for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.means.csv'))]
    cand = [('path', v, f) for f in range(3) for v in range(9) if L[v][f] == 0.0]
    S = sigma(L, P, psi)
    moment = sys.argv[1:] == ['moment']
    means = [('mean', v, v) for v in range(9)] if moment else []
    free += means
    pars = free + cand
    zero = [[0.0] * 9 for _ in range(9)]
    dS = [zero if q[0] == 'mean' else dsig(L, P, q) for q in pars]
    dmu = [[1.0 if q[0] == 'mean' and j == q[1] else 0.0 for j in range(9)] for q in pars]
    patterns = {}
    for line in open(D + 'hs9_miss7.dat'):
        if not line.strip():
            continue
        x = line.split()
        o = tuple(j for j in range(9) if x[j] != '*')
        e = [float(x[j]) - mu[j] for j in o]
        n, E, T = patterns.get(o, (0, [[0.0] * len(o) for _ in o], [0.0] * len(o)))
        patterns[o] = (n + 1, [[E[i][j] + e[i] * e[j] for j in range(len(o))] for i in range(len(o))],
                       [T[i] + e[i] for i in range(len(o))])
    K = len(pars)
    s, I = [0.0] * K, [[0.0] * K for _ in range(K)]
    for o, (n, E, T) in patterns.items():
        W = inv([[S[i][j] for j in o] for i in o])
        A = mm(mm(W, E), W)
        A = [[A[i][j] - n * W[i][j] for j in range(len(o))] for i in range(len(o))]
        WD = [mm(W, [[d[i][j] for j in o] for i in o]) for d in dS]
        # T = n_p (xbar_o - mu_o); Wm_a = W dmu_a,o.
        Wm = [[sum(W[i][j] * dmu[a][o[j]] for j in range(len(o))) for i in range(len(o))] for a in range(K)]
        for a in range(K):
            s[a] += 0.5 * tr(A, [[dS[a][i][j] for j in o] for i in o])
            s[a] += sum(Wm[a][i] * T[i] for i in range(len(o)))
            for b in range(a + 1):
                I[a][b] += 0.5 * n * tr(WD[a], WD[b])
                I[a][b] += n * sum(Wm[a][i] * dmu[b][o[i]] for i in range(len(o)))
                I[b][a] = I[a][b]
    F = len(free)
    IFF = inv([r[:F] for r in I[:F]])
    # The candidates' information and score given the free parameters.
    C = [[I[k][l] - sum(I[k][i] * IFF[i][j] * I[j][l] for i in range(F) for j in range(F))
          for l in range(F, K)] for k in range(F, K)]
    g = [s[k] - sum(I[k][i] * IFF[i][j] * s[j] for i in range(F) for j in range(F)) for k in range(F, K)]
    name = ['V%d,F%d' % (pars[k][1] + 1, pars[k][2] + 1) for k in range(F, K)]
    for c in range(K - F):
        a = pars[F + c][1]
        v = C[c][c]
        print('%s %.6f %.6f %.6f' % (name[c], g[c] ** 2 / v, g[c] / v, g[c] / v / S[a][a] ** 0.5))

    forward_steps(C, g, name)


def forward_steps(C, g, name):
    """Forward steps among the candidates significant alone (LM > 3.841459,
    p <= .05 on 1 df): each adds the one that raises the joint statistic
    g_A' C_AA^-1 g_A most; stop before an increment with p > .05."""
    def joint(A):
        M = inv([[C[i][j] for j in A] for i in A])
        return sum(g[i] * M[x][y] * g[j] for x, i in enumerate(A) for y, j in enumerate(A))

    chosen, total = [], 0.0
    pool = [c for c in range(len(g)) if g[c] ** 2 / C[c][c] > 3.841459]
    while pool:
        best = max(pool, key=lambda c: joint(chosen + [c]))
        t = joint(chosen + [best])
        if t - total <= 3.841459:
            break
        chosen.append(best)
        pool.remove(best)
        print('step %d %s %.6f %.6f' % (len(chosen), name[best], t, t - total))
        total = t


# The fits of the constrained and the several-group cases. A group is its
# data (the cases' rows, None for "*") and its free parameters; a slot of
# the parameter vector is shared by the members that a constraint holds
# equal. Fisher scoring on ln L = sum_p -1/2 [n_p ln|Sigma_oo| + sum_i
# (x_i - mu)_o' W (x_i - mu)_o] with the score and information above
# (means saturated, block-diagonal with the covariance parameters).
def cases(f, pick=lambda i: True):
    rows = []
    for i, line in enumerate(x for x in open(D + f) if x.strip()):
        if pick(i):
            rows.append([None if v == '*' else float(v) for v in line.split()])
    return rows


def build(vals):
    L = [[0.0] * 3 for _ in range(9)]
    P = [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
    psi = [0.0] * 9
    for (k, a, b), v in vals.items():
        if k == 'path':
            L[a][b] = v
        elif k == 'evar':
            psi[a] = v
        elif k == 'fvar':
            P[a][a] = v
        else:
            P[a][b] = P[b][a] = v
    return L, P, psi


def pattern_sums(X, mu):
    pats = {}
    for x in X:
        o = tuple(j for j in range(len(x)) if x[j] is not None)
        e = [x[j] - mu[j] for j in o]
        n, E, T = pats.get(o, (0, [[0.0] * len(o) for _ in o], [0.0] * len(o)))
        pats[o] = (n + 1, [[E[i][j] + e[i] * e[j] for j in range(len(o))] for i in range(len(o))],
                   [T[i] + e[i] for i in range(len(o))])
    return pats


def loglik(X, vals, mu):
    S = sigma(*build(vals))
    total = 0.0
    for o, (n, E, _) in pattern_sums(X, mu).items():
        So = [[S[i][j] for j in o] for i in o]
        total -= 0.5 * (n * (len(o) * math.log(2 * math.pi) + math.log(det(So))) + tr(inv(So), E))
    return total


def score_info(X, vals, mu, pars, info=True):
    """Score and information of the covariance parameters `pars`, then the means'."""
    L, P, psi = build(vals)
    S = sigma(L, P, psi)
    dS = [dsig(L, P, q) for q in pars]
    K = len(pars)
    s, I = [0.0] * K, [[0.0] * K for _ in range(K)]
    sm, Im = [0.0] * 9, [[0.0] * 9 for _ in range(9)]
    for o, (n, E, T) in pattern_sums(X, mu).items():
        W = inv([[S[i][j] for j in o] for i in o])
        A = mm(mm(W, E), W)
        A = [[A[i][j] - n * W[i][j] for j in range(len(o))] for i in range(len(o))]
        WD = [mm(W, [[d[i][j] for j in o] for i in o]) for d in dS]
        for a in range(K):
            s[a] += 0.5 * tr(A, [[dS[a][i][j] for j in o] for i in o])
            for b in range(a + 1 if info else 0):
                I[a][b] += 0.5 * n * tr(WD[a], WD[b])
                I[b][a] = I[a][b]
        for i, vi in enumerate(o):
            sm[vi] += sum(W[i][j] * T[j] for j in range(len(o)))
            for j, vj in enumerate(o):
                Im[vi][vj] += n * W[i][j]
    return s, I, sm, Im


def add_to_slots(slots, g, pars, s, I, sR, IR):
    """Adds group g's score s and information I over `pars` to those of
    the slots, sR and IR."""
    where = {q: r for r, sl in enumerate(slots) for (h, q) in sl if h == g}
    for a, qa in enumerate(pars):
        sR[where[qa]] += s[a]
        for b, qb in enumerate(pars):
            IR[where[qa]][where[qb]] += I[a][b]


def fit(groups, slots):
    """ML estimates: groups [(X, vals, mu)], slots [[(g, q), ...]] (vals, mu updated in place)."""
    for _ in range(200):
        R = len(slots)
        sR, IR = [0.0] * R, [[0.0] * R for _ in range(R)]
        worst = 0.0
        for g, (X, vals, mu) in enumerate(groups):
            pars = [q for q in vals]
            s, I, sm, Im = score_info(X, vals, mu, pars)
            add_to_slots(slots, g, pars, s, I, sR, IR)
            dm = [sum(r * x for r, x in zip(row, sm)) for row in inv(Im)]
            for j in range(9):
                mu[j] += dm[j]
            worst = max([worst] + [abs(x) for x in dm])
        step = [sum(r * x for r, x in zip(row, sR)) for row in inv(IR)]
        for r, sl in enumerate(slots):
            for (g, q) in sl:
                groups[g][1][q] += step[r]
        worst = max([worst] + [abs(x) for x in step])
        if worst < 1e-11:
            return
    raise RuntimeError('no convergence')


def saturated(X):
    """-2 ln L of the saturated model of the cases' variables (EM to its maximum)."""
    p = len(X[0])
    mu = [sum(x[j] for x in X if x[j] is not None) / sum(1 for x in X if x[j] is not None) for j in range(p)]
    S = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    for _ in range(5000):
        Ex, Exx = [0.0] * p, [[0.0] * p for _ in range(p)]
        for x in X:
            o = [j for j in range(p) if x[j] is not None]
            m = [j for j in range(p) if x[j] is None]
            xh = [x[j] if x[j] is not None else 0.0 for j in range(p)]
            C = [[0.0] * p for _ in range(p)]
            if m:
                B = mm([[S[i][j] for j in o] for i in m], inv([[S[i][j] for j in o] for i in o]))
                for a, i in enumerate(m):
                    xh[i] = mu[i] + sum(B[a][b] * (x[j] - mu[j]) for b, j in enumerate(o))
                for a, i in enumerate(m):
                    for c, k in enumerate(m):
                        C[i][k] = S[i][k] - sum(B[a][b] * S[j][k] for b, j in enumerate(o))
            for i in range(p):
                Ex[i] += xh[i]
                for k in range(p):
                    Exx[i][k] += xh[i] * xh[k] + C[i][k]
        n = len(X)
        new = [v / n for v in Ex]
        S2 = [[Exx[i][k] / n - new[i] * new[k] for k in range(p)] for i in range(p)]
        change = max(abs(a - b) for a, b in zip(new, mu))
        change = max([change] + [abs(S2[i][k] - S[i][k]) for i in range(p) for k in range(p)])
        mu, S = new, S2
        if change < 1e-12:
            break
    total = 0.0
    for o, (n, E, _) in pattern_sums(X, mu).items():
        So = [[S[i][j] for j in o] for i in o]
        total -= 0.5 * (n * (len(o) * math.log(2 * math.pi) + math.log(det(So))) + tr(inv(So), E))
    return -2 * total


def hs9_free(fvar=False):
    q = [('path', v, v // 3) for v in range(9)] + [('fcov', 1, 0), ('fcov', 2, 0), ('fcov', 2, 1)]
    q += [('evar', v, v) for v in range(9)]
    if fvar:
        q += [('fvar', f, f) for f in range(3)]
    return q


def start(free):
    est = {('path', int(r['first'][1:]) - 1, int(r['second'][1:]) - 1): float(r['estimate'])
           for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.estimates.csv')) if r['kind'] == 'path'}
    vals = {}
    for q in free:
        vals[q] = est.get(q, 0.3 if q[0] == 'fcov' else 1.0 if q[0] == 'fvar' else 0.5)
    return vals


def name2(q):
    return 'V%d,F%d' % (q[1] + 1, q[2] + 1)


def reduced(per, slots, names=()):
    """Score and information over the slots (each the sum of its members')
    and then the candidates `names`, from each group's (pars, s, I)."""
    where = {m: r for r, sl in enumerate(slots) for m in sl}
    where.update({m: len(slots) + k for k, m in enumerate(names)})
    K = len(slots) + len(names)
    sR, IR = [0.0] * K, [[0.0] * K for _ in range(K)]
    for g, (pars, sg, Ig) in enumerate(per):
        ix = [where.get((g, q)) for q in pars]
        for a in range(len(pars)):
            if ix[a] is None:
                continue
            sR[ix[a]] += sg[a]
            for b in range(len(pars)):
                if ix[b] is not None:
                    IR[ix[a]][ix[b]] += Ig[a][b]
    return sR, IR


def release(per, slots, tied, A):
    """The score test of releasing the tied slots A (their members on their
    own, the other ties kept), and the change of each released constraint's
    left side (first member less second) by one scoring step."""
    split = [slots[k] for k in tied if k in A]
    sl = [s for k, s in enumerate(slots) if k not in A or k not in tied]
    sl += [[m] for pair in split for m in pair]
    s, I = reduced(per, sl)
    x = [sum(r * v for r, v in zip(row, s)) for row in inv(I)]
    at = len(sl) - 2 * len(split)
    return sum(a * b for a, b in zip(s, x)), [x[at + 2 * k] - x[at + 2 * k + 1] for k in range(len(split))]


def tests(groups, slots, cands, tied, information=None):
    """The constraints' tests (release one, keep the others; the change is
    that of the constraint's left side by one scoring step), their forward
    steps (each releases the one that raises the joint statistic most),
    then the candidates' tests with every constraint kept."""
    per = []
    for g, (X, vals, mu) in enumerate(groups):
        pars = list(vals) + cands[g]
        s, I = score_info(X, vals, mu, pars)[:2]
        per.append((pars, s, information(X, vals, mu, pars) if information else I))
    for i, k in enumerate(tied):
        chi, change = release(per, slots, tied, [k])
        print('CONSTR %d %.6f %.6f' % (i + 1, chi, change[0]))
    chosen, total = [], 0.0
    while len(chosen) < len(tied):
        best = max((k for k in tied if k not in chosen), key=lambda k: release(per, slots, tied, chosen + [k])[0])
        t = release(per, slots, tied, chosen + [best])[0]
        chosen.append(best)
        print('CSTEP %d CONSTR %d %.6f %.6f' % (len(chosen), tied.index(best) + 1, t, t - total))
        total = t
    # The candidates with every constraint kept.
    R = len(slots)
    names = [(g, q) for g in range(len(groups)) for q in cands[g]]
    K = R + len(names)
    sR, IR = reduced(per, slots, names)
    IFF = inv([r[:R] for r in IR[:R]])
    C = [[IR[k][l] - sum(IR[k][i] * IFF[i][j] * IR[j][l] for i in range(R) for j in range(R))
          for l in range(R, K)] for k in range(R, K)]
    gk = [sR[k] - sum(IR[k][i] * IFF[i][j] * sR[j] for i in range(R) for j in range(R)) for k in range(R, K)]
    for c, (g, q) in enumerate(names):
        L, P, psi = build(groups[g][1])
        S = sigma(L, P, psi)
        v = C[c][c]
        if v <= 1e-8:
            print('%d %s not computed (conditional information %.3f)' % (g + 1, name2(q), v))
            continue
        ch = gk[c] / v
        print('%d %s %.6f %.6f %.6f' % (g + 1, name2(q), gk[c] ** 2 / v, ch, ch * P[q[2]][q[2]] ** 0.5 / S[q[1]][q[1]] ** 0.5))

    forward_steps(C, gk, ['%d,%s' % (g + 1, name2(q)) for g, q in names])


def constrained(robust_test=False):
    """hs9_cfa_mlmiss with (V2,F1)-(V3,F1)=0 and (V5,F2)-(V6,F2)=0 (with
    "constrained-robust" the robust tests of the constraints)."""
    X = cases('hs9_miss7.dat')
    free = hs9_free()
    vals = start(free)
    mu = [float(r['est']) for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.means.csv'))]
    groups = [(X, vals, mu)]
    pairs = [(('path', 1, 0), ('path', 2, 0)), (('path', 4, 1), ('path', 5, 1))]
    tied = {q for p in pairs for q in p}
    slots = [[(0, a), (0, b)] for a, b in pairs] + [[(0, q)] for q in free if q not in tied]
    for a, b in pairs:
        vals[a] = vals[b] = 0.5 * (vals[a] + vals[b])
    fit(groups, slots)
    T = -2 * loglik(X, vals, mu) - saturated(X)
    print('T %.6f' % T)
    for q in free:
        print('est %s %.6f' % (q, vals[q]))
    cand = [('path', v, f) for f in range(3) for v in range(9) if v // 3 != f]
    if robust_test == 'carried':
        robust_carried(X, vals, mu, cand, pairs)
        return
    if robust_test:
        robust_constraints(groups, slots, [0, 1])
        return
    tests(groups, slots, [cand], [0, 1])


def robust_carried(X, vals, mu, cand, pairs):
    """The robust test of the loadings with the constraints kept, in their
    bordered form: s, I and the cases' scores' B over the free parameters
    (each tied loading its own) and the candidates, the rows e_a - e_b.
    Candidates significant alone by the normal test (conditional
    information I_cc - I_cF Hb_FF I_Fc, Hb the bordered inverse) are
    carried; held_tests gives the constraints' and the carried
    parameters' robust statistics and the forward steps."""
    free = list(vals)
    pars = free + cand
    s, I = score_info(X, vals, mu, pars)[:2]
    B = case_scores(X, vals, mu, pars)
    nf = len(free)
    rows = [[1.0 if q == a else -1.0 if q == b else 0.0 for q in free] for a, b in pairs]
    Hb = inv([[I[i][j] for j in range(nf)] + [r[i] for r in rows] for i in range(nf)] +
             [r + [0.0] * len(rows) for r in rows])
    carried = []
    for c in range(nf, len(pars)):
        v = I[c][c] - sum(I[c][i] * Hb[i][j] * I[j][c] for i in range(nf) for j in range(nf))
        if v > 1e-8 and s[c] ** 2 / v > 3.841459:
            carried.append(c)
    carried.sort(key=lambda c: pars[c][1:])  # the engine's numbering: by variable, then factor
    idx = list(range(nf)) + carried
    held_tests([[I[a][b] for b in idx] for a in idx], [s[a] for a in idx], [[B[a][b] for b in idx] for a in idx],
               [r + [0.0] * len(carried) for r in rows], len(carried),
               ['CONSTR', 'CONSTR'] + [name2(pars[c]) for c in carried])


def halves(information=None):
    """hs9_miss7.dat's odd- and even-numbered cases as two groups, the
    loadings equal across the groups, group 2's factor variances free
    (with "halves-observed" the observed information)."""
    X = [cases('hs9_miss7.dat', lambda i, r=r: i % 2 == r) for r in (0, 1)]
    free = [hs9_free(), hs9_free(fvar=True)]
    vals = [start(f) for f in free]
    mu = [[float(r['est']) for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.means.csv'))] for _ in X]
    groups = [(X[g], vals[g], mu[g]) for g in range(2)]
    paths = [q for q in free[0] if q[0] == 'path']
    slots = [[(0, q), (1, q)] for q in paths]
    slots += [[(g, q)] for g in range(2) for q in free[g] if q[0] != 'path']
    fit(groups, slots)
    T = sum(-2 * loglik(*groups[g]) - saturated(X[g]) for g in range(2))
    print('T %.6f' % T)
    cand = [('path', v, f) for f in range(3) for v in range(9) if v // 3 != f]
    tests(groups, slots, [cand, cand], list(range(len(paths))), information)


def observed_information(X, vals, mu, pars):
    """The Hessian of -ln L over the means and `pars` (free values from
    vals, the others 0) by central differences of the analytic score
    (steps 1e-5), the means profiled out (the Schur complement)."""
    base = dict(vals)
    base.update({q: 0.0 for q in pars if q not in vals})
    B = 9 + len(pars)

    def score(x):
        v = dict(zip(pars, x[9:]))
        s, _, sm, _ = score_info(X, v, x[:9], pars, info=False)
        return sm + s
    x0 = mu + [base[q] for q in pars]
    Hm = [[0.0] * B for _ in range(B)]
    h = 1e-5
    for k in range(B):
        xp, xm = x0[:], x0[:]
        xp[k] += h
        xm[k] -= h
        sp, sn = score(xp), score(xm)
        for j in range(B):
            Hm[k][j] = -(sp[j] - sn[j]) / (2 * h)
    Hm = [[0.5 * (Hm[i][j] + Hm[j][i]) for j in range(B)] for i in range(B)]
    Mi = inv([r[:9] for r in Hm[:9]])
    return [[Hm[9 + a][9 + b] - sum(Hm[9 + a][i] * Mi[i][j] * Hm[j][9 + b] for i in range(9) for j in range(9))
             for b in range(len(pars))] for a in range(len(pars))]


def hs9_fit():
    """hs9_cfa_mlmiss fitted: the cases, the free parameters, their values,
    the means, and the fixed loadings as the candidates."""
    X = cases('hs9_miss7.dat')
    free = hs9_free()
    vals = start(free)
    mu = [float(r['est']) for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.means.csv'))]
    fit([(X, vals, mu)], [[(0, q)] for q in free])
    return X, free, vals, mu, [('path', v, f) for f in range(3) for v in range(9) if v // 3 != f]


def se_check(free, f, column, variances):
    """The worst relative difference of the standard errors sqrt(variances)
    of the free parameters from a reference file's column."""
    est = {(r['first'], r['second']): float(r[column]) for r in csv.DictReader(open(D + f))}
    worst = 0.0
    for a, q in enumerate(free):
        key = {'path': ('V%d' % (q[1] + 1), 'F%d' % (q[2] + 1)), 'evar': ('E%d' % (q[1] + 1),) * 2,
               'fcov': ('F%d' % (q[2] + 1), 'F%d' % (q[1] + 1))}[q[0]]
        worst = max(worst, abs(variances[a] ** 0.5 / est[key] - 1))
    print('%s worst relative difference %.2e' % (column, worst))


def observed():
    """hs9_cfa_mlmiss with the observed information at the fit's estimates
    (those of the reference); its free block's inverse gives the
    reference's se_observed."""
    X, free, vals, mu, cand = hs9_fit()
    pars = free + cand
    I = observed_information(X, vals, mu, pars)
    s = score_info(X, vals, mu, pars, info=False)[0]
    F = len(free)
    IFF = inv([r[:F] for r in I[:F]])
    se_check(free, 'hs9_cfa_mlmiss.estimates.csv', 'se_observed', [IFF[a][a] for a in range(len(free))])
    C = [[I[k][l] - sum(I[k][i] * IFF[i][j] * I[j][l] for i in range(F) for j in range(F))
          for l in range(F, len(pars))] for k in range(F, len(pars))]
    g = [s[k] - sum(I[k][i] * IFF[i][j] * s[j] for i in range(F) for j in range(F)) for k in range(F, len(pars))]
    S = sigma(*build(vals))
    for c, q in enumerate(cand):
        v = C[c][c]
        if v <= 1e-8:
            print('%s not computed (conditional information %.3f)' % (name2(q), v))
            continue
        print('%s %.6f %.6f %.6f' % (name2(q), g[c] ** 2 / v, g[c] / v, g[c] / v / S[q[1]][q[1]] ** 0.5))
    forward_steps(C, g, [name2(q) for q in cand])


def robust(moment=False):
    """hs9_cfa_mlmiss with the robust test: at the fit's estimates and
    means, the cases' scores s_i = 1/2 [u' dSigma_oo u - tr(W dSigma_oo)],
    u = W (x_o - mu_o), give B = sum_i s_i s_i' (with the expected
    information I, I_FF^-1 B_FF I_FF^-1 gives the reference's robust_se);
    each candidate carried (significant alone by the normal test) gets
    g_k^2 / (L B L')_kk, g the conditional score, L = [I_S, -I_SF I_FF^-1],
    and change g_k / (L B L')_kk; then the forward steps over them. With
    "robust-moment" the nine intercepts join the free parameters (after
    the covariance parameters, at the means): their cases' scores are u at
    the observed variables, their score sum_p W (T_p) and information
    sum_p n_p W over the patterns, and B has their products with the
    covariance parameters' scores."""
    X, free, vals, mu, cand = hs9_fit()
    pars = free + cand
    sc, Ic, sm, Im = score_info(X, vals, mu, pars)
    B = case_scores(X, vals, mu, pars, moment)
    F, Q = len(free), len(pars)
    if moment:
        # The order: covariance parameters, intercepts, candidates.
        order = list(range(F)) + [Q + j for j in range(9)] + list(range(F, Q))
        s = [(sc + sm)[a] for a in order]
        full = [[Ic[a][b] if a < Q and b < Q else Im[a - Q][b - Q] if a >= Q and b >= Q else 0.0
                 for b in range(Q + 9)] for a in range(Q + 9)]
        I = [[full[a][b] for b in order] for a in order]
        B = [[B[a][b] for b in order] for a in order]
        F += 9
    else:
        s, I = sc, Ic
    K = len(s)
    IFF = inv([r[:F] for r in I[:F]])
    if not moment:
        se_check(free, 'hs9_cfa_mlmiss_robust.estimates.csv', 'robust_se',
                 [sum(IFF[a][i] * B[i][j] * IFF[j][a] for i in range(F) for j in range(F)) for a in range(F)])
    # L rows of the candidates, the conditional scores and their covariance.
    Lr = [[(1.0 if j == k else 0.0) - (sum(I[k][i] * IFF[i][j] for i in range(F)) if j < F else 0.0)
           for j in range(K)] for k in range(F, K)]
    g = [sum(r[j] * s[j] for j in range(K)) for r in Lr]
    V = [[sum(r1[i] * B[i][j] * r2[j] for i in range(K) for j in range(K)) for r2 in Lr] for r1 in Lr]
    C = [[I[k][l] - sum(I[k][i] * IFF[i][j] * I[j][l] for i in range(F) for j in range(F))
          for l in range(F, K)] for k in range(F, K)]
    carried = [c for c in range(len(cand)) if g[c] ** 2 / C[c][c] > 3.841459]
    for c in carried:
        print('%s %.6f %.6f' % (name2(cand[c]), g[c] ** 2 / V[c][c], g[c] / V[c][c]))

    def joint(A):
        M = inv([[V[i][j] for j in A] for i in A])
        return sum(g[i] * M[x][y] * g[j] for x, i in enumerate(A) for y, j in enumerate(A))
    chosen, total = [], 0.0
    while len(chosen) < len(carried):
        best = max((c for c in carried if c not in chosen), key=lambda c: joint(chosen + [c]))
        t = joint(chosen + [best])
        chosen.append(best)
        print('rstep %d %s %.6f %.6f' % (len(chosen), name2(cand[best]), t, t - total))
        total = t


def case_scores(X, vals, mu, pars, means=False):
    """B = sum_i s_i s_i' of the cases' scores of `pars` (and then of the
    nine means: u at the observed variables)."""
    L, P, psi = build(vals)
    S = sigma(L, P, psi)
    dS = [dsig(L, P, q) for q in pars]
    K = len(pars) + (9 if means else 0)
    B = [[0.0] * K for _ in range(K)]
    for x in X:
        o = [j for j in range(9) if x[j] is not None]
        W = inv([[S[i][j] for j in o] for i in o])
        u = [sum(W[a][b] * (x[o[b]] - mu[o[b]]) for b in range(len(o))) for a in range(len(o))]
        si = [0.5 * sum((u[a] * u[b] - W[a][b]) * d[o[a]][o[b]] for a in range(len(o)) for b in range(len(o)))
              for d in dS]
        if means:
            um = [0.0] * 9
            for a, j in enumerate(o):
                um[j] = u[a]
            si += um
        for a in range(K):
            for b in range(K):
                B[a][b] += si[a] * si[b]
    return B


def robust_constraints(groups, slots, tied):
    """The robust tests of releasing the tied slots A (the others kept):
    with the members of A on their own, C_A the rows e_a - e_b, X = I^-1
    C_A', T = (X's)' (X'BX)^-1 (X's), B the cases' scores' sum; one
    constraint's change is (x's)(c'x)/(x'Bx)."""
    per, perB = [], []
    for g, (X, vals, mu) in enumerate(groups):
        pars = list(vals)
        s, I = score_info(X, vals, mu, pars)[:2]
        per.append((pars, s, I))
        perB.append((pars, s, case_scores(X, vals, mu, pars)))

    def test(A):
        sl = [s for k, s in enumerate(slots) if k not in A] + [[m] for k in A for m in slots[k]]
        s, I = reduced(per, sl)
        B = reduced(perB, sl)[1]
        Ii = inv(I)
        n, at = len(sl), len(sl) - 2 * len(A)
        rows = [[1.0 if j == at + 2 * k else -1.0 if j == at + 2 * k + 1 else 0.0 for j in range(n)]
                for k in range(len(A))]
        X = [[sum(Ii[i][j] * r[j] for j in range(n)) for i in range(n)] for r in rows]
        xs = [sum(a * b for a, b in zip(x, s)) for x in X]
        V = [[sum(x1[i] * B[i][j] * x2[j] for i in range(n) for j in range(n)) for x2 in X] for x1 in X]
        Vi = inv(V)
        T = sum(xs[a] * Vi[a][b] * xs[b] for a in range(len(A)) for b in range(len(A)))
        change = xs[0] * sum(a * b for a, b in zip(rows[0], X[0])) / V[0][0]
        return T, change
    for i, k in enumerate(tied):
        chi, change = test([k])
        print('RCONSTR %d %.6f %.6f' % (i + 1, chi, change))
    chosen, total = [], 0.0
    while len(chosen) < len(tied):
        best = max((k for k in tied if k not in chosen), key=lambda k: test(chosen + [k])[0])
        t = test(chosen + [best])[0]
        chosen.append(best)
        print('RCSTEP %d CONSTR %d %.6f %.6f' % (len(chosen), tied.index(best) + 1, t, t - total))
        total = t


if __name__ == '__main__':
    if sys.argv[1:] == ['constrained']:
        constrained()
    elif sys.argv[1:] == ['halves']:
        halves()
    elif sys.argv[1:] == ['halves-observed']:
        halves(observed_information)
    elif sys.argv[1:] == ['observed']:
        observed()
    elif sys.argv[1:] == ['robust']:
        robust()
    elif sys.argv[1:] == ['robust-moment']:
        robust(True)
    elif sys.argv[1:] == ['constrained-robust-carried']:
        constrained('carried')
    elif sys.argv[1:] == ['constrained-robust']:
        constrained(True)
    else:
        main()
