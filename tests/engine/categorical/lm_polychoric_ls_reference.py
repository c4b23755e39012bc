#!/usr/bin/env python3
"""The LM tests by LS and LS,ROBUST of a one-factor model of four items'
polychoric correlations, in one group or in two (plain Python).

The data: quad4, four items of three categories (the rounded counts of
500 P(x) under a common three-class cause with V2 leaning on V1, quad4()),
each count moved by moved(): by (3, 7) the one group's and group 1's (536
cases), by (5, 9) group 2's (547); categorical_zavcalc_test.cpp holds the
counts. Each group's six correlations r (r12, r13, r23, r14, r24, r34)
and their Gamma (N times the sandwich covariance of the pairs'
estimates) are those of polychoric_robust_reference.partition: each pair
fitted by ML on its table, by the partition's scoring and its stopping
rule (scoring there). The model rho_ij = l_i l_j + psi_ij with the
loadings of V2 and V3 held equal in each group (and, with two groups,
group 1's loading of V1 equal to group 2's), the error covariances psi
the candidates (at 0). The LS fit minimises sum_g (n_g - 1)
|r_g - rho_g|^2 (Gauss-Newton over the distinct loadings).

At the estimates, over each group's correlations: Delta_g the derivatives
of rho over (l1..l4, psi21, psi31, psi32, psi41, psi42, psi43), e_g = r_g -
rho_g, the score s = (n_g - 1) Delta'e, the information
I = (n_g - 1) Delta'Delta (the LS function's), the middle matrix
M = (n_g - 1) Delta'G Delta with G the group's Gamma (the robust test) or
the normal-theory covariance of the correlations at the model's (the LS
sandwich's, which the constraints' test of METHOD=LS takes); the groups'
blocks side by side.
- The constraints' test: lambda = P s, V = P M P' over the loadings, P
  the constraint rows of the bordered inverse of [I R'; R 0], each
  lambda_j^2 / V_jj, then the forward steps.
- The candidates: s_c^2 / v, v = I_cc - [I_cF 0] A^-1 [I_Fc; 0] with A the
  bordered matrix of the loadings; the forward steps over the significant
  ones (p <= .05), each the candidates' joint s_S' (A^-1)_SS s_S.
- Robust: the significant candidates carried, a unit row each beside the
  user's rows over the loadings and the carried: lambda = P s,
  V = P M P' (G the group's Gamma): each lambda_j^2 / V_jj and the forward
  steps over all (a pivot below 1e-8 of its diagonal adds nothing; the
  constraints' tables step through every one), then the carried alone (the
  last table, stopping at p > .05).
With ML or GLS after `one` or `two` the same tests by that method: the
fit minimises sum_g (n_g - 1) 1/2 e_g'Wc_g e_g (correlation_weight: ML's
Wc at the model's correlations, formed again at every step, so that the
fixed point is the reweighted ML estimate; GLS's at the polychoric ones),
and s = (n_g - 1)/2 Delta'Wc e, I = (n_g - 1)/2 Delta'Wc Delta, the
robust middle (n_g - 1)/4 Delta'Wc G Wc Delta and the constraints'
normal-theory middle I itself.
With `pearson` the two groups' items are taken as continuous: their
sample correlations (of the category numbers) fitted by LS, the tests by
LS alone.
With `pairwise FILE` (bfi_a.dat) the one group's correlations are the
grouped continuous model's pairwise-likelihood ones (pairwise below), five
items, the loadings of V2 and V3 held equal; with `pairwise FILE
--observed` (SE=OBSERVED) their Gamma takes the pairwise likelihood's
observed Hessian, the LS score and information unchanged; `halves FILE`
takes bfi_a's first 1354 respondents and the rest as two groups.
Run: python3 lm_polychoric_ls_reference.py one | two [ML | GLS] | pearson | pairwise FILE [--observed] | halves FILE [--observed]
"""
import itertools
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests'))
from lm_groups_reference import inv  # noqa: E402
from pairwise_ls_reference import normal_covariance  # noqa: E402
from polychoric_robust_reference import partition, scoring  # noqa: E402

K = 4


def quad4():
    """Three classes z (1/3 each), item x | z by T (rows z), x2 | z, x1 by
    0.4 T + 0.6 [x2 = x1]: 507 cases (the rounded 500 P(x))."""
    T = [[0.6, 0.3, 0.1], [0.2, 0.6, 0.2], [0.1, 0.3, 0.6]]
    out = {}
    for x in itertools.product(range(3), repeat=K):
        p = 0.0
        for z in range(3):
            p2 = 0.4 * T[z][x[1]] + (0.6 if x[1] == x[0] else 0.0)
            p += T[z][x[0]] * p2 * T[z][x[2]] * T[z][x[3]] / 3
        out[tuple(v + 1 for v in x)] = round(500 * p)
    return out


def moved(counts, a, b):
    """The counts with pattern k (in order) moved by (a k mod b) - b div 2,
    at least 1: (3, 7) the one group's and group 1's, (5, 9) group 2's."""
    return {x: max(1, n + (a * k) % b - b // 2) for k, (x, n) in enumerate(sorted(counts.items()))}


def pairs_of(k):
    return [(i, j) for j in range(k) for i in range(j)]


def correlation_weight(V, method):
    """The Hessian Wc of a group's correlation-structure function in its
    off-diagonal correlations (pairs_of's order) with W and C held:
    F = 1/2 tr((E W)^2) - g'C g, g = diag(E W), W = V^-1, C = (W o V +
    I)^-1, V the model's correlations (ML, in the reweighted form) or the
    sample's (GLS), so that F = 1/2 e'Wc e; by LS (W = I) Wc = 2 I."""
    k = len(V)
    pairs = pairs_of(k)
    if method == 'LS':
        return [[2.0 if a == b else 0.0 for b in range(len(pairs))] for a in range(len(pairs))]
    W = inv(V)
    C = inv([[W[i][j] * V[i][j] + (1.0 if i == j else 0.0) for j in range(k)] for i in range(k)])

    def EW(i, j):
        # (E W) for E the unit pair (i, j): rows i and j of W swapped in.
        return [[(W[j][c] if r == i else 0.0) + (W[i][c] if r == j else 0.0) for c in range(k)]
                for r in range(k)]

    prods = [EW(i, j) for i, j in pairs]
    H = []
    for A in prods:
        row = []
        for B in prods:
            t = sum(A[x][y] * B[y][x] for x in range(k) for y in range(k))
            c = sum(A[x][x] * C[x][y] * B[y][y] for x in range(k) for y in range(k))
            row.append(t - 2 * c)
        H.append(row)
    return H


def group_weight(r, lam, method):
    """The group's Wc at loadings lam (ML), at its correlations r (GLS)."""
    k = len(lam)
    V = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)]
    if method == 'GLS':
        for m, (i, j) in enumerate(pairs_of(k)):
            V[i][j] = V[j][i] = r[m]
    return correlation_weight(V, method)


def fit(groups, at, method='LS'):
    """Gauss-Newton on sum_g (n_g - 1) 1/2 e_g'Wc_g e_g, e_g = r_g -
    rho_g (LS: |e_g|^2), ML's Wc formed again at every step (its fixed
    point the reweighted estimates); at[g][i] the distinct parameter of
    group g's loading i."""
    npar = max(max(a) for a in at) + 1
    th = [0.6] * npar
    for _ in range(500):
        A = [[0.0] * npar for _ in range(npar)]
        b = [0.0] * npar
        for g, (r, _, n) in enumerate(groups):
            pairs = pairs_of(len(at[g]))
            Wc = group_weight(r, [th[a] for a in at[g]], method)
            ds, es = [], []
            for m, (i, j) in enumerate(pairs):
                li, lj = th[at[g][i]], th[at[g][j]]
                d = [0.0] * npar
                d[at[g][i]] += lj
                d[at[g][j]] += li
                ds.append(d)
                es.append(r[m] - li * lj)
            for m in range(len(pairs)):
                for q in range(len(pairs)):
                    w = (n - 1) * Wc[m][q] / 2
                    for u in range(npar):
                        b[u] += w * ds[m][u] * es[q]
                        for v in range(npar):
                            A[u][v] += w * ds[m][u] * ds[q][v]
        step = [sum(x * y for x, y in zip(row, b)) for row in inv(A)]
        th = [t + s for t, s in zip(th, step)]
        if max(abs(s) for s in step) < 1e-14:
            break
    return th


def group_terms(r, G, n, lam, method='LS'):
    """Delta, s, I and the two middle matrices of one group at lam: s =
    (n - 1)/2 Delta'Wc e, I = (n - 1)/2 Delta'Wc Delta, M = (n - 1)/4
    Delta'Wc G Wc Delta (by LS Wc = 2 I), Mn the normal-theory middle: by
    LS that of the normal covariance of the correlations at the model's,
    by GLS or ML I itself."""
    k = len(lam)
    pairs = pairs_of(k)
    q = k + len(pairs)
    Delta = []
    for m, (i, j) in enumerate(pairs):
        row = [0.0] * q
        row[i] += lam[j]
        row[j] += lam[i]
        row[k + m] = 1.0
        Delta.append(row)
    e = [x - lam[i] * lam[j] for x, (i, j) in zip(r, pairs)]
    P = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)]
    Gn = normal_covariance(P, pairs, k)
    G = Gn if G is None else G
    np_ = len(pairs)
    Wc = group_weight(r, lam, method)
    T = [[sum(Wc[p][u] * Delta[u][a] for u in range(np_)) / 2 for a in range(q)] for p in range(np_)]

    def middle(Gm):
        GT = [[sum(Gm[p][u] * T[u][b] for u in range(np_)) for b in range(q)] for p in range(np_)]
        return [[(n - 1) * sum(T[p][a] * GT[p][b] for p in range(np_)) for b in range(q)] for a in range(q)]

    s = [(n - 1) * sum(T[p][a] * e[p] for p in range(np_)) for a in range(q)]
    I = [[(n - 1) * sum(T[p][a] * Delta[p][b] for p in range(np_)) for b in range(q)] for a in range(q)]
    return dict(s=s, I=I, M=middle(G), Mn=middle(Gn) if method == 'LS' else I)


def forward(items, joint_of, show, every=False):
    """Forward steps: each adds the item that raises joint_of most (None:
    the item adds nothing); stop before an increment with p > .05 unless
    `every` (the constraints' tables step through them all)."""
    A, cur = [], 0.0
    while True:
        best = None
        for c in items:
            if c in A:
                continue
            v = joint_of(A + [c])
            if v is not None and (best is None or v - cur > best[0]):
                best = (v - cur, c)
        if best is None or (not every and math.erfc(math.sqrt(max(best[0], 0) / 2)) > 0.05):
            break
        A.append(best[1])
        cur += best[0]
        print('STEP %d %s %.6f %.6f' % (len(A), show(best[1]), cur, best[0]))


def quadratic(lam, V, T):
    """lam_T' V_TT^-1 lam_T, None when the last of T's pivots is below
    1e-8 of its diagonal (it adds nothing)."""
    sub = [[V[a][b] for b in T[:-1]] for a in T[:-1]]
    c = T[-1]
    u = [V[a][c] for a in T[:-1]]
    piv = V[c][c] - (sum(u[i] * x * u[j] for i, row in enumerate(inv(sub)) for j, x in enumerate(row))
                     if sub else 0.0)
    if piv < 1e-8 * V[c][c]:
        return None
    Vi = inv([[V[a][b] for b in T] for a in T])
    return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(T) for y, b in enumerate(T))


def multipliers(H, s, M, rows):
    """lambda = P s and V = P M P', P the rows of the bordered inverse of
    [H R'; R 0]."""
    q = len(s)
    B = inv([h + [r[i] for r in rows] for i, h in enumerate(H)] + [r + [0.0] * len(rows) for r in rows])
    Prow = [B[q + j][:q] for j in range(len(rows))]
    lam = [sum(p[i] * s[i] for i in range(q)) for p in Prow]
    V = [[sum(p1[i] * M[i][j] * p2[j] for i in range(q) for j in range(q)) for p2 in Prow] for p1 in Prow]
    return lam, V


def tests(lam, V, labels, title, every=True):
    print('# ' + title)
    for j, lab in enumerate(labels):
        print('%s %s %.6f %.6f' % (title, lab, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    forward(list(range(len(labels))), lambda T: quadratic(lam, V, T), lambda j: labels[j], every)


def candidate_tests(F, cands, rows, at_, score, label):
    """The candidates' tests given the free parameters F under the
    constraint rows: s_c^2 / v and s_c / v, v = I_cc - [I_cF 0] A^-1
    [I_Fc; 0] with A the bordered matrix [I_FF R'; R 0] (at_('I', x, y)
    the information, score(c) the score); then the forward steps over the
    significant ones (p <= .05), each the joint s_S' (A^-1)_SS s_S of A
    over F and S. Returns the significant candidates in cands' order and
    every candidate's statistic."""
    def bordered(extra):
        P = F + extra
        A = [[at_('I', x, y) for y in P] + [(r[i] if i < len(F) else 0.0) for r in rows] for i, x in enumerate(P)]
        A += [r[:] + [0.0] * (len(extra) + len(rows)) for r in rows]
        return inv(A)

    def conditional(c, S):
        Ai = bordered(list(S))
        u = [at_('I', c, x) for x in F + list(S)] + [0.0] * len(rows)
        return at_('I', c, c) - sum(u[i] * Ai[i][j] * u[j] for i in range(len(u)) for j in range(len(u)))

    chis = {}
    print('# univariate')
    for c in cands:
        v = conditional(c, [])
        s = score(c)
        chis[c] = s * s / v
        print('UNIVARIATE %s %.6f change %.6f' % (label(c), s * s / v, s / v))

    def joint(S):
        if conditional(S[-1], S[:-1]) < 1e-8 * at_('I', S[-1], S[-1]):
            return None
        Mi = bordered(list(S))
        s = [score(x) for x in S]
        k = len(F)
        return sum(s[i] * Mi[k + i][k + j] * s[j] for i in range(len(S)) for j in range(len(S)))

    significant = [c for c in cands if math.erfc(math.sqrt(chis[c] / 2)) <= 0.05]
    print('# stepwise')
    forward(sorted(significant, key=lambda c: -chis[c]), joint, label)
    return significant, chis


def pearson(counts):
    """The sample correlations of the category numbers (the items taken
    as continuous), no Gamma, N."""
    N = sum(counts.values())
    m = [sum(x[k] * n for x, n in counts.items()) / N for k in range(K)]
    c = [[sum((x[a] - m[a]) * (x[b] - m[b]) * n for x, n in counts.items()) for b in range(K)] for a in range(K)]
    return [c[i][j] / math.sqrt(c[i][i] * c[j][j]) for i, j in pairs_of(K)], None, N


def run(groups, method='LS'):
    """The tests of groups (r, Gamma, N); with Gamma None (correlations of
    continuous variables) the tests by LS alone."""
    ng = len(groups)
    K = round((1 + math.sqrt(1 + 8 * len(groups[0][0]))) / 2)
    pairs = pairs_of(K)
    # Distinct loadings: V2's and V3's one; with two groups group 2's V1
    # group 1's.
    at = [[0, 1, 1] + list(range(2, K - 1))]
    if ng == 2:
        at.append([0, K - 1, K - 1] + list(range(K, 2 * K - 3)))
    th = fit(groups, at, method)
    for g, (r, _, n) in enumerate(groups):
        lam = [th[a] for a in at[g]]
        print('# group %d: N %d, r %s, loadings %s' % (g + 1, n, ' '.join('%.7f' % x for x in r),
                                                       ' '.join('%.7f' % x for x in lam)))
    terms = [group_terms(r, G, n, [th[a] for a in at[g]], method) for g, (r, G, n) in enumerate(groups)]
    F = [(g, a) for g in range(ng) for a in range(K)]
    Cands = [(g, K + m) for g in range(ng) for m in range(len(pairs))]

    def at_(key, x, y):
        return terms[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0

    rows = []
    for g in range(ng):
        row = [0.0] * len(F)
        row[K * g + 1], row[K * g + 2] = 1.0, -1.0
        rows.append(row)
    if ng == 2:
        row = [0.0] * len(F)
        row[0], row[K] = 1.0, -1.0
        rows.append(row)
    cons = ['CONSTR: %d' % (j + 1) for j in range(len(rows))]
    sF = [terms[x[0]]['s'][x[1]] for x in F]
    IFF = [[at_('I', x, y) for y in F] for x in F]
    tests(*multipliers(IFF, sF, [[at_('Mn', x, y) for y in F] for x in F], rows), cons, method)
    robust = groups[0][1] is not None
    if robust:
        tests(*multipliers(IFF, sF, [[at_('M', x, y) for y in F] for x in F], rows), cons, method + ',ROBUST')

    def label(c):
        i, j = pairs[c[1] - K]
        return ('%d,' % (c[0] + 1) if ng > 1 else '') + 'E%d,E%d' % (j + 1, i + 1)

    significant, chis = candidate_tests(F, Cands, rows, at_, lambda c: terms[c[0]]['s'][c[1]], label)
    significant.sort(key=lambda c: -chis[c])
    if not robust:
        return
    carried = sorted(significant[:20])
    q = F + carried
    allrows = [r + [0.0] * len(carried) for r in rows] + \
        [[1.0 if k == len(F) + c else 0.0 for k in range(len(q))] for c in range(len(carried))]
    lam, V = multipliers([[at_('I', x, y) for y in q] for x in q], [terms[x[0]]['s'][x[1]] for x in q],
                         [[at_('M', x, y) for y in q] for x in q], allrows)
    tests(lam, V, cons + [label(c) for c in carried], 'ROBUST')
    nr = len(rows)
    tests(lam[nr:], [row[nr:] for row in V[nr:]], [label(c) for c in carried], 'ROBUST LM', False)


def pairwise(path, observed=False):
    """The grouped continuous model's pairwise-likelihood correlations of
    `path` (pairwise_sandwich_reference's estimates), their Gamma N V_rr
    (V = H^-1 J H^-1, H the cells' cross-products, or with `observed`
    (SE=OBSERVED) minus the pairwise likelihood's Hessian, J the cases'
    score products, V_rr its correlations' block, as pairwise_ls_reference
    forms them) and N."""
    import pairwise_sandwich_reference as pml
    rows = pml.read(path) if isinstance(path, str) else path
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    Hi = pml.inverse(pml.observed(theta, n) if observed else pml.opg(theta, n))
    V = pml.mul(pml.mul(Hi, pml.cross(theta, rows)), Hi)
    m = len(pml.PAIRS)
    return theta[:m], [[len(rows) * v for v in row[:m]] for row in V[:m]], len(rows)


if __name__ == '__main__':
    if sys.argv[1] == 'pairwise':
        run([pairwise(sys.argv[2], sys.argv[3:] == ['--observed'])])
        sys.exit(0)
    if sys.argv[1] == 'halves':
        import pairwise_sandwich_reference as pml
        every = pml.read(sys.argv[2])
        run([pairwise(h, sys.argv[3:] == ['--observed']) for h in (every[:1354], every[1354:])])
        sys.exit(0)
    method = sys.argv[2] if len(sys.argv) > 2 else 'LS'
    data = [moved(quad4(), 3, 7)] + ([moved(quad4(), 5, 9)] if sys.argv[1] != 'one' else [])
    run([pearson(d) if sys.argv[1] == 'pearson' else partition(d, scoring) for d in data], method)
