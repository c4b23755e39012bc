#!/usr/bin/env python3
"""Offline reference of the LM test of hs9_cfa by elliptical theory.

Plain python (no numpy). From the cases of hs9.dat (N = 301, p = 9):
S the covariance matrix (divisor N - 1), kappa = b2,p / (p(p + 2)) - 1
with Mardia's b2,p = mean of [(x - m)' S_N^-1 (x - m)]^2 (S_N the divisor
N covariance). Browne's elliptical function with the weight matrix W,
e = S - Sigma:
    F = c1/2 tr[(e W)^2] - c2 [tr(e W)]^2,
    c1 = 1/(kappa + 1), c2 = kappa / ((4(kappa + 1) + 2 p kappa)(kappa + 1));
its gradient (W held fixed)
    F_k = -c1 tr(W e W dSigma_k) + 2 c2 tr(e W) tr(W dSigma_k)
and expected second derivatives
    H_ab = c1 tr(W dSigma_a W dSigma_b) - 2 c2 tr(W dSigma_a) tr(W dSigma_b).
EGLS ("gls") holds W = S^-1; ERLS ("ml") takes W = Sigma^-1 at the
current estimates (reweighted to the fixed point); ELS ("ls") holds W = I. The script fits
hs9_cfa (three correlated factors of unit variance, nine loadings, nine
error variances) by Gauss-Newton steps on F from the ML estimates of
hs9_cfa_ml.estimates.csv, prints T = (N - 1) F at the estimates, then for
each fixed loading k, with the free parameters F and n = N - 1:
    v = H_kk - H_kF H_FF^-1 H_Fk,  g = F_k - H_kF H_FF^-1 F_F,
    LM = n/2 g^2 / v,  change = -g / v,
the standardized change change / sqrt(Sigma_vv) (unit factor variances),
and the forward steps (each adds the loading that raises the joint
statistic n/2 g_A' C_AA^-1 g_A most, C the conditional H, while the
increment is significant at .05, over the loadings significant alone).
With "constrained" the model holds
(V2,F1) = (V3,F1): the score test of releasing it (the change of the
left side by one scoring step), then the loadings with it kept. With files
after the method ("ml hs9_odd.dat hs9_even.dat") each file's cases are a
group with nothing shared: each group its own kappa, fit and n_g - 1, the
rows "g,V,F", the joint statistic the sum of the groups'.
"robust ml|gls|ls [files]" and "robust-constrained" give the robust test
after the elliptical pass (see robust_group and robust);
"els-constrained" the test of releasing the tie after ELS (see
els_constrained), "els-observed-constrained" with SE=OBSERVED,
"els-robust-constrained" its robust test,
"els-observed-robust-constrained" that with SE=OBSERVED; "shared
ml|gls|ls [robust]" the halves with equal loadings (see shared_groups);
"means ml|gls|ls [kappa]" the equal-means model of V1-V3 (see means),
"means-groups ml|gls|ls" the hs9 halves as two groups with nothing
shared; "means-robust [ml|gls|ls] [files]" its robust test after ERLS,
EGLS or ELS (see means_middle, means_robust), "means-robust-tied
[ml|gls|ls]" under E1 = E2; "hk gls|ml [average]" one factor of V1-V4 by HKGLS or HKRLS (see kurtosis), "hk-tied
gls|ml" with (V1,F1) = (V2,F1),
"hk-means gls|ml" the equal-means model by them (see kurtosis_means);
"hk-observed gls|ml", "hk-observed-tied gls|ml" and "hk-means-observed
gls|ml" the same with SE=OBSERVED ("hk-means-observed-pairwise gls|ml"
under MISSING=PAIR) (see kurtosis_observed,
kurtosis_means_observed);
"observed-gls [robust]" EGLS with SE=OBSERVED (see observed_gls),
"observed-ls [robust]" ELS with SE=OBSERVED,
"observed-gls-constrained" with (V2,F1) = (V3,F1); "observed-ml [robust]"
and "observed-ml-constrained" the same after ERLS.
lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import os
import sys

from lm_groups_reference import D, cov, d2sig, dsig, held_tests, inv, mm, model, observed, read, sigma, tr
from lm_mlmiss_reference import build, name2

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../robust'))
from equal_means_model import normal_weight, robust_gamma, sample_moments  # noqa: E402


def mardia_kappa(X):
    n, p = len(X), len(X[0])
    m = [sum(r[j] for r in X) / n for j in range(p)]
    SN = [[sum((r[a] - m[a]) * (r[b] - m[b]) for r in X) / n for b in range(p)] for a in range(p)]
    Si = inv(SN)
    b2 = 0.0
    for r in X:
        d = [r[j] - m[j] for j in range(p)]
        q = sum(d[a] * Si[a][b] * d[b] for a in range(p) for b in range(p))
        b2 += q * q
    b2 /= n
    return b2 / (p * (p + 2)) - 1.0, b2 - p * (p + 2)


def derivatives(S, vals, pars, W, c1, c2):
    L, P, psi = build(vals)
    Sg = sigma(L, P, psi)
    e = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
    eW = mm(e, W)
    tew = sum(eW[i][i] for i in range(9))
    WeW = mm(W, eW)
    WdS = [mm(W, dsig(L, P, q)) for q in pars]
    t = [sum(A[i][i] for i in range(9)) for A in WdS]
    g = [-c1 * tr(WeW, dsig(L, P, q)) + 2 * c2 * tew * t[k] for k, q in enumerate(pars)]
    H = [[c1 * tr(A, B) - 2 * c2 * t[a] * t[b] for b, B in enumerate(WdS)] for a, A in enumerate(WdS)]
    F = c1 / 2 * tr(eW, eW) - c2 * tew * tew
    return F, g, H


def weight(kind, S, vals):
    """W of the method: S^-1 (gls), I (ls) or Sigma^-1 at vals (ml)."""
    if kind == 'ls':
        return [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
    return inv(S) if kind == 'gls' else inv(sigma(*build(vals)))


def tied(g, H, pars, ties):
    """The gradient and H of `pars` with each tie's second member folded
    into its first (the parameters the constrained model varies)."""
    keep = [k for k, q in enumerate(pars) if q not in ties]
    at = {q: keep.index(pars.index(ties.get(q, q))) for q in pars}
    gr = [0.0] * len(keep)
    Hr = [[0.0] * len(keep) for _ in keep]
    for a, qa in enumerate(pars):
        gr[at[qa]] += g[a]
        for b, qb in enumerate(pars):
            Hr[at[qa]][at[qb]] += H[a][b]
    return gr, Hr, [pars[k] for k in keep]


def fit(kind, f, ties={}, kappa=None):
    """The elliptical fit of the cases of file f with `ties` {second:
    first} held equal (with `kappa` given, of that kappa: 0 gives the
    normal-theory fit): the cases, S, N, c1, c2, the estimates and the
    free parameters (the ties' second members among them)."""
    X = read(f)
    S, N = cov(X)
    k, g2 = mardia_kappa(X)
    kappa = k if kappa is None else kappa
    c1 = 1.0 / (kappa + 1.0)
    c2 = kappa / ((4 * (kappa + 1) + 18 * kappa) * (kappa + 1))
    print('%s mardia %.6f kappa %.6f' % (f, g2, kappa))
    est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
    kinds = {'path': 'path', 'covariance': 'fcov', 'variance': 'evar'}
    free = [(kinds[r['kind']], int(r['first'][1:]) - 1, int(r['second'][1:]) - 1) for r in est]
    vals = {q: float(r['estimate']) for q, r in zip(free, est)}
    for q, first in ties.items():
        vals[q] = vals[first]
    for _ in range(200):
        W = weight(kind, S, vals)
        _, g, H = derivatives(S, vals, free, W, c1, c2)
        g, H, kept = tied(g, H, free, ties)
        step = dict(zip(kept, [-sum(a * b for a, b in zip(row, g)) for row in inv(H)]))
        for q in free:
            vals[q] += step[ties.get(q, q)]
        if max(abs(x) for x in step.values()) < 1e-12:
            break
    return X, S, N, c1, c2, vals, free


def half_tests(kind, f, ties={}):
    """The fit of the cases of file f (with `ties` {second: first} held
    equal), T, and the candidates' n, conditional gradient and information
    with the ties kept."""
    X, S, N, c1, c2, vals, free = fit(kind, f, ties)
    W = weight(kind, S, vals)
    cand = [('path', v, f) for f in range(3) for v in range(9) if v // 3 != f]
    n = N - 1
    if ties:
        # Releasing the ties: the score test over the free parameters
        # with the members on their own (the tied gradient is zero), and
        # the change of first less second by one scoring step.
        _, g, H = derivatives(S, vals, free, W, c1, c2)
        x = [sum(a * b for a, b in zip(row, g)) for row in inv(H)]
        for q, first in ties.items():
            print('%s CONSTR %.6f %.6f' % (f, n / 2 * sum(a * b for a, b in zip(g, x)),
                                          -(x[free.index(first)] - x[free.index(q)])))
    Fv, g, H = derivatives(S, vals, free + cand, W, c1, c2)
    g, H, pars = tied(g, H, free + cand, ties)
    free = [q for q in free if q not in ties]
    print('%s T %.6f' % (f, n * Fv))
    K, R = len(pars), len(free)
    IFF = inv([r[:R] for r in H[:R]])
    C = [[H[k][l] - sum(H[k][i] * IFF[i][j] * H[j][l] for i in range(R) for j in range(R))
          for l in range(R, K)] for k in range(R, K)]
    gk = [g[k] - sum(H[k][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R)) for k in range(R, K)]
    Sg = sigma(*build(vals))
    std = [1 / Sg[q[1]][q[1]] ** 0.5 for q in cand]
    return n, cand, gk, C, std


def main(kind, files, ties={}):
    """Each file's cases a group of its own (nothing shared): the groups'
    tests side by side, their blocks of the joint statistic summed."""
    halves = [half_tests(kind, f, ties) for f in files]
    items = []
    for h, (n, cand, gk, C, std) in enumerate(halves):
        for c, q in enumerate(cand):
            change = -gk[c] / C[c][c]
            label = name2(q) if len(files) == 1 else '%d,%s' % (h + 1, name2(q))
            print('%s %.6f %.6f %.6f' % (label, n / 2 * gk[c] ** 2 / C[c][c], change, change * std[c]))
            if n / 2 * gk[c] ** 2 / C[c][c] >= 3.841459:  # the steps take the significant ones
                items.append((h, c, label))

    def joint(A):
        total = 0.0
        for h, (n, _, gk, C, _) in enumerate(halves):
            B = [c for (g, c, _) in A if g == h]
            if B:
                M = inv([[C[i][j] for j in B] for i in B])
                total += n / 2 * sum(gk[i] * M[x][y] * gk[j] for x, i in enumerate(B) for y, j in enumerate(B))
        return total
    chosen, total = [], 0.0
    while True:
        if len(chosen) == len(items):
            break
        # A tie (equivalent models) goes to the later candidate.
        best = max((t for t in items if t not in chosen), key=lambda t: (round(joint(chosen + [t]), 9), items.index(t)))
        t = joint(chosen + [best])
        if t - total < 3.841459:  # the steps stop at an increment of p >= .05
            break
        chosen.append(best)
        print('step %d %s %.6f %.6f' % (len(chosen), best[2], t, t - total))
        total = t



def cases_middle(X, W, vals, pars, c1, c2):
    """(N - 1) times the covariance (divisor N) over the cases X of
    h_k = c1/2 u'W dSigma_k W u - c2 tr(W dSigma_k) u'W u, u about the
    cases' means (see robust_group)."""
    N = len(X)
    L, P, psi = build(vals)
    A = [mm(mm(W, dsig(L, P, q)), W) for q in pars]
    t = [sum(B[i][i] for i in range(9)) for B in (mm(W, dsig(L, P, q)) for q in pars)]
    m = [sum(r[j] for r in X) / N for j in range(9)]
    h = []
    for x in X:
        u = [x[j] - m[j] for j in range(9)]
        r = sum(u[i] * W[i][j] * u[j] for i in range(9) for j in range(9))
        h.append([c1 / 2 * sum(u[i] * B[i][j] * u[j] for i in range(9) for j in range(9)) - c2 * t[k] * r
                  for k, B in enumerate(A)])
    K = len(pars)
    hb = [sum(r[k] for r in h) / N for k in range(K)]
    return [[(N - 1) * sum((r[a] - hb[a]) * (r[b] - hb[b]) for r in h) / N for b in range(K)] for a in range(K)]


def robust_group(kind, f, ties={}, observed=False):
    """One group's parts of the robust test (ROBUST): the elliptical fit of
    file f's cases, the information I = (n - 1) Delta'W_E Delta and score
    s = (n - 1) Delta'W_E e over the free parameters (the ties' members on
    their own) and the candidates, W_E = c1 W_m - c2 w w' the elliptical
    weight of the packed moments (W_m = D'(W x W)D / 2, w the coefficients
    of tr(W e)), and the middle matrix M = (n - 1) times the covariance
    (divisor N) over the cases of h_k = vech(u u')'W_E Delta_k =
    c1/2 u'W dSigma_k W u - c2 tr(W dSigma_k) u'W u, u about the cases'
    means (Delta'W_E Gamma W_E Delta with Gamma of divisor N). Also the
    candidates' normal-theory statistics with the ties kept (for the
    carried ones). With `observed` after ELS (SE=OBSERVED) H is the
    Hessian of the ELS function by second central differences of its
    values over the free parameters and the candidates (observed_gls's)."""
    X, S, N, c1, c2, vals, free = fit(kind, f, ties)
    W = weight(kind, S, vals)
    cand = [('path', v, g) for v in range(9) for g in range(3) if v // 3 != g]
    pars = free + cand
    _, g, H = derivatives(S, vals, pars, W, c1, c2)
    if observed and kind == 'ls':
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'estimation'))
        from observed_kurtosis_reference import second_differences
        H = second_differences(lambda x: derivatives(S, {**vals, **dict(zip(pars, x))}, [], W, c1, c2)[0],
                               [vals.get(q, 0.0) for q in pars])
    n = N - 1
    I = [[n / 2 * x for x in r] for r in H]
    s = [-n / 2 * x for x in g]
    M = cases_middle(X, W, vals, pars, c1, c2)
    # The normal-theory test of each candidate with the ties kept.
    gr, Hr, kept = tied(g, H, pars, ties)
    R = len(kept) - len(cand)
    IFF = inv([r[:R] for r in Hr[:R]])
    chi = []
    for c in range(len(cand)):
        k = R + c
        v = Hr[k][k] - sum(Hr[k][i] * IFF[i][j] * Hr[j][k] for i in range(R) for j in range(R))
        gk = gr[k] - sum(Hr[k][i] * IFF[i][j] * gr[j] for i in range(R) for j in range(R))
        chi.append(n / 2 * gk * gk / v)
    return dict(free=free, cand=cand, I=I, s=s, M=M, chi=chi)


def robust(kind, files, ties={}, observed=False):
    """The robust test after an elliptical pass: the candidates significant
    by the elliptical test (p <= .05) are carried; the user's ties and a
    unit row per carried candidate border I over the free and the carried
    parameters of every group (the groups' blocks side by side, nothing
    shared): lambda = P s, V = P M P' (held_tests), the ties' tests first."""
    groups = [robust_group(kind, f, ties, observed) for f in files]
    F = [(gi, a) for gi, G in enumerate(groups) for a in range(len(G['free']))]
    carried = [(gi, len(G['free']) + c) for gi, G in enumerate(groups) for c in range(len(G['cand']))
               if G['chi'][c] >= 3.841459]
    Q = F + carried

    def at(key, x, y):
        return groups[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0

    rows = []
    for q, first in ties.items():
        for gi, G in enumerate(groups):
            rows.append([(1.0 if x == (gi, G['free'].index(first)) else -1.0 if x == (gi, G['free'].index(q))
                          else 0.0) for x in Q])
    labels = ['TIE'] * len(rows)
    for gi, k in carried:
        G = groups[gi]
        label = name2(G['cand'][k - len(G['free'])])
        labels.append(label if len(files) == 1 else '%d,%s' % (gi + 1, label))
    held_tests([[at('I', x, y) for y in Q] for x in Q], [groups[x[0]]['s'][x[1]] for x in Q],
               [[at('M', x, y) for y in Q] for x in Q], rows, len(carried), labels)


def els_middle(S, vals, free, c1, c2, kappa, n):
    """The ELS gradient's covariance under elliptical theory over `free`:
    (n - 1) T'Gamma_E T, T = W_E Delta (W = I), Gamma_E the moments'
    elliptical covariance at Sigma (see els_constrained)."""
    L, P, psi = build(vals)
    Sg = sigma(L, P, psi)
    pairs = [(i, j) for i in range(9) for j in range(i + 1)]
    T = []
    for par in free:
        d = dsig(L, P, par)
        t = sum(d[i][i] for i in range(9))
        T.append([c1 * d[i][j] * (0.5 if i == j else 1.0) - (c2 * t if i == j else 0.0) for i, j in pairs])
    G = [[(kappa + 1) * (Sg[i][k] * Sg[j][l] + Sg[i][l] * Sg[j][k]) + kappa * Sg[i][j] * Sg[k][l]
          for k, l in pairs] for i, j in pairs]
    GT = [[sum(G[a][b] * t[b] for b in range(len(pairs))) for a in range(len(pairs))] for t in T]
    return [[n * sum(x * y for x, y in zip(ta, gb)) for gb in GT] for ta in T]


def els_constrained(observed=False):
    """ELS with (V2,F1) = (V3,F1): the test of releasing the tie from the
    ELS function's score s = (n - 1) Delta'W_E e and information
    I = (n - 1) Delta'W_E Delta over the 21 parameters with the tie's
    members on their own (W = I), lambda = P s with P the tie's row of the
    bordered inverse of [I r'; r 0], and its covariance V = P M P' with M
    the ELS gradient's under elliptical theory, (n - 1) T'Gamma_E T, T =
    W_E Delta, Gamma_E the moments' elliptical covariance at Sigma,
    (kappa + 1)(s_ik s_jl + s_il s_jk) + kappa s_ij s_kl. Prints
    "SANDWICH chi lambda/V", then the loadings' tests with the tie kept
    (main's lines; their CONSTR line is the information's score test, which
    is not ELS's). With `observed` (SE=OBSERVED) I is (n - 1)/2 times the
    Hessian of the ELS function by second central differences of its
    values, the middle matrix the same, and the loadings' tests those of
    observed_gls (kind ls) with the tie kept."""
    ties = {('path', 2, 0): ('path', 1, 0)}
    X, S, N, c1, c2, vals, free = fit('ls', 'hs9.dat', ties)
    kappa = mardia_kappa(X)[0]
    W = weight('ls', S, vals)
    _, g, H = derivatives(S, vals, free, W, c1, c2)
    if observed:
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'estimation'))
        from observed_kurtosis_reference import second_differences
        H = second_differences(lambda x: derivatives(S, {**vals, **dict(zip(free, x))}, [], W, c1, c2)[0],
                               [vals[q] for q in free])
    n = N - 1
    q = len(free)
    I = [[n / 2 * x for x in r] for r in H]
    sc = [-n / 2 * x for x in g]
    M = els_middle(S, vals, free, c1, c2, kappa, n)
    r = [1.0 if x == free.index(('path', 1, 0)) else -1.0 if x == free.index(('path', 2, 0)) else 0.0
         for x in range(q)]
    B = inv([I[a] + [r[a]] for a in range(q)] + [r + [0.0]])
    Prow = B[q][:q]
    lam = sum(a * b for a, b in zip(Prow, sc))
    V = sum(Prow[a] * M[a][b] * Prow[b] for a in range(q) for b in range(q))
    print('SANDWICH %.6f %.6f' % (lam * lam / V, lam / V))
    if observed:
        observed_gls(ties=ties, kind='ls')
    else:
        main('ls', ['hs9.dat'], ties)


def shared_groups(kind, robust_test=False):
    """The hs9 halves as two groups with the loadings equal across them and
    the factor variances 1 in both (each group its own kappa, factor
    covariances and error variances): the joint elliptical fit (Gauss-Newton
    on sum_g (n_g - 1) F_g, each group's W as in fit), then over both
    groups' own parameters with the nine cross-group rows: each group's
    I = (n_g - 1)/2 H_g and s = -(n_g - 1)/2 g_g over its free parameters
    and candidates, the constraints' multipliers lambda = P s with their
    covariance V = P M P' (M = I after EGLS or ERLS, whose information is
    the gradient's covariance under elliptical theory; after ELS the
    elliptical sandwich els_middle; with `robust_test` the cases' middle
    matrix of robust_group), the candidates' normal-theory tests with the
    rows kept, and with `robust_test` the robust test of those significant
    (held_tests; the constraints' tests first)."""
    files = ['hs9_odd.dat', 'hs9_even.dat']
    est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_ml.estimates.csv'))]
    kinds = {'path': 'path', 'covariance': 'fcov', 'variance': 'evar'}
    free = [(kinds[r['kind']], int(r['first'][1:]) - 1, int(r['second'][1:]) - 1) for r in est]
    cand = [('path', v, g) for v in range(9) for g in range(3) if v // 3 != g]
    data = []
    for f in files:
        X = read(f)
        S, N = cov(X)
        kappa, g2 = mardia_kappa(X)
        print('%s mardia %.6f kappa %.6f' % (f, g2, kappa))
        c2 = kappa / ((4 * (kappa + 1) + 18 * kappa) * (kappa + 1))
        data.append((X, S, N, kappa, 1.0 / (kappa + 1.0), c2))
    vals = [{q: float(r['estimate']) for q, r in zip(free, est)} for _ in files]
    # The joint parameters: group 1's, then group 2's not shared.
    slots = [(0, q) for q in free] + [(1, q) for q in free if q[0] != 'path']

    def slot(g, q):
        return slots.index((0, q) if q[0] == 'path' else (g, q))
    for _ in range(300):
        G = [0.0] * len(slots)
        H = [[0.0] * len(slots) for _ in slots]
        for g, (X, S, N, kappa, c1, c2) in enumerate(data):
            _, gr, Hg = derivatives(S, vals[g], free, weight(kind, S, vals[g]), c1, c2)
            for a, qa in enumerate(free):
                G[slot(g, qa)] += (N - 1) * gr[a]
                for b, qb in enumerate(free):
                    H[slot(g, qa)][slot(g, qb)] += (N - 1) * Hg[a][b]
        step = [-sum(x * y for x, y in zip(row, G)) for row in inv(H)]
        for g in range(len(files)):
            for q in free:
                vals[g][q] += step[slot(g, q)]
        if max(abs(x) for x in step) < 1e-12:
            break
    groups = []
    for g, (X, S, N, kappa, c1, c2) in enumerate(data):
        W = weight(kind, S, vals[g])
        _, gr, Hg = derivatives(S, vals[g], free + cand, W, c1, c2)
        n = N - 1
        I = [[n / 2 * x for x in r] for r in Hg]
        if kind == 'ls':
            ME = els_middle(S, vals[g], free + cand, c1, c2, kappa, n)
        else:
            ME = I
        G = dict(I=I, s=[-n / 2 * x for x in gr], M=ME)
        if robust_test:
            G['M'] = cases_middle(X, W, vals[g], free + cand, c1, c2)
        groups.append(G)
    nf = len(free)
    F = [(g, a) for g in range(len(files)) for a in range(nf)]
    rows = [[1.0 if x == (0, k) else -1.0 if x == (1, k) else 0.0 for x in F] for k in range(nf)
            if free[k][0] == 'path']

    def at(key, x, y):
        return groups[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0

    B = inv([[at('I', x, y) for y in F] + [r[i] for r in rows] for i, x in enumerate(F)] +
            [r + [0.0] * len(rows) for r in rows])
    carried = []
    for g in range(len(files)):
        for c, q in enumerate(cand):
            k = (g, nf + c)
            u = [at('I', k, x) for x in F]
            sc = groups[g]['s'][nf + c] - sum(u[i] * B[i][j] * groups[x[0]]['s'][x[1]]
                                              for i in range(len(F)) for j, x in enumerate(F))
            v = at('I', k, k) - sum(u[i] * B[i][j] * u[j] for i in range(len(F)) for j in range(len(F)))
            label = '%d,%s' % (g + 1, name2(q))
            print('NORMAL %s %.6f %.6f' % (label, sc * sc / v, sc / v))
            if sc * sc / v >= 3.841459:
                carried.append((k, label))
    if not robust_test:
        held_tests([[at('I', x, y) for y in F] for x in F], [groups[x[0]]['s'][x[1]] for x in F],
                   [[at('M', x, y) for y in F] for x in F], rows, 0, ['TIE'] * len(rows))
        return
    Q = F + [k for k, _ in carried]
    held_tests([[at('I', x, y) for y in Q] for x in Q], [groups[x[0]]['s'][x[1]] for x in Q],
               [[at('M', x, y) for y in Q] for x in Q], [r + [0.0] * len(carried) for r in rows], len(carried),
               ['TIE'] * len(rows) + [label for _, label in carried])


def means_fit(parts, S, x, p, tie=None):
    """Gauss-Newton on parts(t, pars) -> (F, g, H) over the equal-means
    model's free parameters from the moments' start (with `tie` (a, b)
    parameter b held equal to a): the estimates t."""
    t = [sum(x) / p, sum(S[i][j] for i in range(p) for j in range(i)) / (p * (p - 1) / 2)]
    t += [S[i][i] - t[1] for i in range(p)]
    if tie:
        t[tie[1]] = t[tie[0]]
    for _ in range(500):
        free, _ = means_columns(t, p)
        _, g, H = parts(t, [(n, a, b) for n, (a, b) in free])
        if tie:
            g, H = fold(g, H, *tie)
        step = [-sum(a * b for a, b in zip(row, g)) for row in inv(H)]
        if tie:
            step.insert(tie[1], step[tie[0]])
        t = [a + b for a, b in zip(t, step)]
        if max(abs(v) for v in step) < 1e-13:
            break
    return t


def conditional_tests(g, H, R, labels, n, prefix=''):
    """Each candidate k >= R: LM = n/2 g^2 / v of the gradient and
    information conditional on the R free parameters, change -g / v; the
    candidates significant at .05."""
    IFF = inv([r[:R] for r in H[:R]])
    carried = []
    for k in range(R, len(g)):
        v = H[k][k] - sum(H[k][i] * IFF[i][j] * H[j][k] for i in range(R) for j in range(R))
        gk = g[k] - sum(H[k][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R))
        print('%-8s %.6f %.6f' % (prefix + labels[k], n / 2 * gk * gk / v, -gk / v))
        if n / 2 * gk * gk / v >= 3.841459:
            carried.append(k)
    return carried


def means_model(t, p):
    """The equal-means model V_i = F1 + E_i, F1 = g V999 + D1 at t = (g, D1,
    E_1..E_p): mu, Sigma."""
    return [t[0]] * p, [[t[1] + (t[2 + i] if i == j else 0.0) for j in range(p)] for i in range(p)]


def means_columns(t, p):
    """(label, dmu, dSigma) of the free parameters g, D1, E_i, then of the
    candidates: the errors' covariances, the intercepts V_i,V999 and the
    loadings V_i,F1 at their fixed 1 (dmu_i = g, dSigma_ij = D1 off the
    diagonal, 2 D1 on it)."""
    def col(dmu, pairs):
        dS = [[0.0] * p for _ in range(p)]
        for (i, j), v in pairs:
            dS[i][j] = dS[j][i] = v
        return dmu, dS
    zero = [0.0] * p
    free = [('g', col([1.0] * p, [])), ('D1', col(zero, [((i, j), 1.0) for i in range(p) for j in range(i + 1)]))]
    free += [('E%d' % (i + 1), col(zero, [((i, i), 1.0)])) for i in range(p)]
    cand = [('E%d,E%d' % (i + 1, j + 1), col(zero, [((i, j), 1.0)])) for i in range(p) for j in range(i)]
    cand += [('V%d,V999' % (i + 1), col([1.0 if k == i else 0.0 for k in range(p)], [])) for i in range(p)]
    cand += [('V%d,F1' % (i + 1), col([t[0] if k == i else 0.0 for k in range(p)],
                                      [((i, j), (2.0 if i == j else 1.0) * t[1]) for j in range(p)]))
             for i in range(p)]
    return free, cand


def augmented(mu, Sg):
    """The raw moment matrix [[Sigma + mu mu', mu], [mu', 1]]."""
    p = len(mu)
    return [[Sg[i][j] + mu[i] * mu[j] for j in range(p)] + [mu[i]] for i in range(p)] + [mu + [1.0]]


def means_derivatives(kind, S, x, t, pars, c1, c2):
    """F, its gradient and H over `pars` ((label, dmu, dSigma) columns) of
    the elliptical function of a mean structure. ml: Browne's reweighted
    form over the raw moment matrices (the constant's corner fixed),
    W = Sigma_r^-1, e = S_r - Sigma_r, F = c1/2 tr[(e W)^2] - c2 [tr(e W)]^2
    (the ML score and information at its fixed point). gls and ls: the
    central form, A = S^-1 or I, e = S - Sigma, d = xbar - mu,
    F = c1 [1/2 tr((e A)^2) + d'A d] - c2 [tr(A e)]^2."""
    p = len(x)
    mu, Sg = means_model(t, p)
    if kind == 'ml':
        Sr, Sgr = augmented(x, S), augmented(mu, Sg)
        W = inv(Sgr)
        e = [[Sr[i][j] - Sgr[i][j] for j in range(p + 1)] for i in range(p + 1)]
        eW = mm(e, W)
        z = sum(eW[i][i] for i in range(p + 1))
        WeW = mm(W, eW)

        def raw(dmu, dS):
            return [[dS[i][j] + dmu[i] * mu[j] + mu[i] * dmu[j] for j in range(p)] + [dmu[i]]
                    for i in range(p)] + [dmu + [0.0]]
        WdS = [mm(W, raw(dmu, dS)) for _, dmu, dS in pars]
        tt = [sum(B[i][i] for i in range(p + 1)) for B in WdS]
        g = [-c1 * tr(WeW, raw(dmu, dS)) + 2 * c2 * z * tt[k] for k, (_, dmu, dS) in enumerate(pars)]
        H = [[c1 * tr(A, B) - 2 * c2 * tt[a] * tt[b] for b, B in enumerate(WdS)] for a, A in enumerate(WdS)]
        return c1 / 2 * tr(eW, eW) - c2 * z * z, g, H
    A = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)] if kind == 'ls' else inv(S)
    e = [[S[i][j] - Sg[i][j] for j in range(p)] for i in range(p)]
    d = [x[i] - mu[i] for i in range(p)]
    Ad = [sum(A[i][j] * d[j] for j in range(p)) for i in range(p)]
    eA = mm(e, A)
    z = sum(eA[i][i] for i in range(p))
    AeA = mm(A, eA)
    AdS = [mm(A, dS) for _, _, dS in pars]
    tt = [sum(B[i][i] for i in range(p)) for B in AdS]
    g = [c1 * (-tr(AeA, dS) - 2 * sum(a * b for a, b in zip(dmu, Ad))) + 2 * c2 * z * tt[k]
         for k, (_, dmu, dS) in enumerate(pars)]
    H = [[c1 * (tr(AdS[a], AdS[b]) + 2 * sum(pars[a][1][i] * A[i][j] * pars[b][1][j] for i in range(p)
                                              for j in range(p))) - 2 * c2 * tt[a] * tt[b]
          for b in range(len(pars))] for a in range(len(pars))]
    F = c1 * (0.5 * tr(eA, eA) + sum(a * b for a, b in zip(d, Ad))) - c2 * z * z
    return F, g, H


def means_middle(X, A, mu, means_block, pars, c1, c2, n):
    """The robust middle matrix after an elliptical pass of the mean
    structure: n T'Gamma T over `pars`, T = W_E Delta in the moments'
    coordinates (the covariances in `pairs` order, then the means), W_E =
    blockdiag(c1 W_m - c2 a a', c1 A) with W_m = 1/2 D'(A x A)D and a the
    coefficients of tr(A e) (a_ii = A_ii, a_ij = 2 A_ij); Gamma the data's
    fourth and third central moments (divisor N) with `means_block` in
    the means' block: the model covariances after ERLS, the sample's after
    EGLS and ELS, as the estimation's robust statistics take them
    (../robust/equal_means_model.py)."""
    p = len(mu)
    x, pairs, SN, GN, m3 = sample_moments(X, p)
    ps = len(pairs)
    W = normal_weight(A, pairs, p)
    a = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]
    for r in range(ps):
        for c in range(ps):
            W[r][c] = c1 * W[r][c] - c2 * a[r] * a[c]
    for i in range(p):
        for j in range(p):
            W[ps + i][ps + j] *= c1
    G = robust_gamma(GN, m3, means_block)
    T = [[sum(W[r][c] * col[c] for c in range(ps + p)) for r in range(ps + p)]
         for col in ([dS[i][j] for i, j in pairs] + dmu for _, dmu, dS in pars)]
    GT = [[sum(G[r][c] * t[c] for c in range(ps + p)) for r in range(ps + p)] for t in T]
    return [[n * sum(u * v for u, v in zip(ta, gb)) for gb in GT] for ta in T]


def means(kind, given=None, p=3, robust_test=False, f='hs9.dat', prefix='', tie=None):
    """The equal-means model of V1-V3 of hs9.dat (ANALYSIS=MOMENT) by ERLS,
    EGLS or ELS: kappa from Mardia's coefficient of the three variables
    (or the one `given`, KAPPA=),
    c1 and c2 with p = 3 (the constant is no variable), the elliptical fit
    (Gauss-Newton on means_derivatives, reweighted by ml), T = (N - 1) F,
    then each candidate's LM = n/2 g^2 / v of the conditional gradient and
    information, change -g / v. With `f` another file's cases (a group of
    a run with nothing shared: its own kappa and n), rows with `prefix`.
    With `tie` (a, b) parameter b held equal to a (the candidates' tests
    with the tie kept; the robust test borders by the row e_a - e_b)."""
    X = [r[:p] for r in read(f)]
    S, N = cov(X)
    x = [sum(r[j] for r in X) / N for j in range(p)]
    kappa, g2 = mardia_kappa(X)
    kappa = kappa if given is None else given
    c1 = 1.0 / (kappa + 1.0)
    c2 = kappa / ((4 * (kappa + 1) + 2 * p * kappa) * (kappa + 1))
    print('mardia %.6f kappa %.6f' % (g2, kappa))
    t = means_fit(lambda t, pars: means_derivatives(kind, S, x, t, pars, c1, c2), S, x, p, tie)
    free, cand = means_columns(t, p)
    pars = [(n, a, b) for n, (a, b) in free + cand]
    F, g, H = means_derivatives(kind, S, x, t, pars, c1, c2)
    n = N - 1
    print('estimates ' + ' '.join('%.6f' % v for v in t))
    print('T %.6f' % (n * F))
    print('|g| of the free parameters %.2e' % max(abs(v) for v in g[:len(free)]))
    R = len(free)
    if tie:
        gf, Hf = fold(g, H, *tie)
        labels = [q[0] for k, q in enumerate(pars) if k != tie[1]]
        carried = [k + 1 for k in conditional_tests(gf, Hf, R - 1, labels, n, prefix)]
    else:
        carried = conditional_tests(g, H, R, [q[0] for q in pars], n, prefix)
    if not robust_test:
        return None
    # The robust test of the carried candidates (see robust): I = n/2 H,
    # s = -n/2 g, M the elliptical sandwich's middle matrix, over the free
    # parameters and the carried candidates.
    mu, Sg = means_model(t, p)
    if kind == 'ls':
        A = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    else:
        A = inv(Sg) if kind == 'ml' else inv(S)
    M = means_middle(X, A, mu, Sg if kind == 'ml' else S, pars, c1, c2, n)
    idx = list(range(R)) + carried
    rows = [[1.0 if k == tie[0] else -1.0 if k == tie[1] else 0.0 for k in idx]] if tie else []
    return dict(I=[[n / 2 * H[a][b] for b in idx] for a in idx], s=[-n / 2 * g[a] for a in idx],
                M=[[M[a][b] for b in idx] for a in idx], R=R, labels=[prefix + pars[k][0] for k in carried],
                rows=rows)


def means_robust(files, kind='ml'):
    """The robust test after ERLS (EGLS, ELS: `kind` gls, ls) of the
    equal-means model, each file's cases a group with nothing shared: the
    groups' blocks side by side, their free parameters first, then every
    group's carried candidates (held_tests)."""
    parts = [means(kind, robust_test=True, f=f, prefix='%d,' % (g + 1) if len(files) > 1 else '')
             for g, f in enumerate(files)]
    Q = [(g, a) for g, P in enumerate(parts) for a in range(P['R'])]
    Q += [(g, a) for g, P in enumerate(parts) for a in range(P['R'], len(P['s']))]

    def at(key, x, y):
        return parts[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0
    labels = [l for P in parts for l in P['labels']]
    held_tests([[at('I', x, y) for y in Q] for x in Q], [parts[x[0]]['s'][x[1]] for x in Q],
               [[at('M', x, y) for y in Q] for x in Q], [], len(labels), labels)


def hk_factors(X, average):
    """The kurtosis factors of the cases X: G2_i = m4/m2^2 - 3 (central
    moments of divisor N), eta_i = sqrt((G2_i + 3)/3); K_ij = v_i v_j with
    v_i = sqrt(eta_i) (GEOMETRIC) or v_i + v_j with v_i = eta_i / 2
    (AVERAGE)."""
    N, p = len(X), len(X[0])
    m = [sum(r[j] for r in X) / N for j in range(p)]
    eta = []
    for j in range(p):
        m2 = sum((r[j] - m[j]) ** 2 for r in X) / N
        m4 = sum((r[j] - m[j]) ** 4 for r in X) / N
        eta.append(((m4 / m2 ** 2 - 3 + 3) / 3) ** 0.5)
    if average:
        v = [x / 2 for x in eta]
        return [[v[i] + v[j] for j in range(p)] for i in range(p)]
    v = [x ** 0.5 for x in eta]
    return [[v[i] * v[j] for j in range(p)] for i in range(p)]


def hk_terms(K, V):
    """W = (K o V)^-1 and Chk: C = [[h + 1, tr(WV)/2], [tr(WV)/2,
    tr(WVWV)/2 - 1]], h = p/2, Chk = C^-1 when C_22 lies in (0, 4h] and
    |Chk_22| <= 4h, else [[1 - h, h], [h, -1 - h]]."""
    p = len(V)
    W = inv([[K[i][j] * V[i][j] for j in range(p)] for i in range(p)])
    h = p / 2.0
    WV = mm(W, V)
    t = sum(WV[i][i] for i in range(p))
    C = [[h + 1, t / 2], [t / 2, tr(WV, WV) / 2 - 1]]
    Chk = None
    if 0 < C[1][1] <= 4 * h:
        Chk = inv(C)
        if abs(Chk[1][1]) > 4 * h:
            Chk = None
    if Chk is None:
        Chk = [[1 - h, h], [h, -1 - h]]
    return W, Chk


def hk_derivatives(S, Sg, W, V, Chk, dS):
    """F = 1/2 tr[(eW)^2] - 1/4 u'Chk u (e = Sigma - S, u = (-tr(eW),
    -tr(eWVW))) with W, V and Chk held, its gradient
    g_k = tr(W e W dSigma_k) + 1/2 u'Chk tau_k and Hessian
    H_ab = tr(W dSigma_a W dSigma_b) - 1/2 tau_a'Chk tau_b,
    tau_k = (tr(W dSigma_k), tr(WVW dSigma_k))."""
    p = len(S)
    e = [[Sg[i][j] - S[i][j] for j in range(p)] for i in range(p)]
    eW = mm(e, W)
    WVW = mm(mm(W, V), W)
    u = [-sum(eW[i][i] for i in range(p)), -tr(e, WVW)]
    WeW = mm(W, eW)
    WdS = [mm(W, d) for d in dS]
    tau = [(sum(A[i][i] for i in range(p)), tr(WVW, d)) for A, d in zip(WdS, dS)]

    def q(a, b):
        return sum(a[i] * Chk[i][j] * b[j] for i in range(2) for j in range(2))
    g = [tr(WeW, d) + 0.5 * q(u, tau[k]) for k, d in enumerate(dS)]
    H = [[tr(A, B) - 0.5 * q(tau[a], tau[b]) for b, B in enumerate(WdS)] for a, A in enumerate(WdS)]
    return 0.5 * tr(eW, eW) - 0.25 * q(u, u), g, H


def fold(g, H, a, b):
    """The gradient and H with parameter b held equal to a (b's entries
    added into a's, b's left out)."""
    keep = [k for k in range(len(g)) if k != b]
    at = [keep.index(a if k == b else k) for k in range(len(g))]
    gr = [0.0] * len(keep)
    Hr = [[0.0] * len(keep) for _ in keep]
    for x in range(len(g)):
        gr[at[x]] += g[x]
        for y in range(len(g)):
            Hr[at[x]][at[y]] += H[x][y]
    return gr, Hr


def pairwise_moments(p):
    """The first p variables of hs9_miss7.dat under MISSING=PAIR: the
    pairwise covariances (each pair's cases, their own means, divisor
    count - 1), each variable's kurtosis factor eta_i = sqrt((G2_i + 3)/3)
    of its available cases (central moments of divisor N_i), K_ij = v_i v_j
    with v_i = sqrt(eta_i) (GEOMETRIC), and N the cases."""
    X = [[None if v == '*' else float(v) for v in line.split()[:p]]
         for line in open(D + 'hs9_miss7.dat') if line.strip()]
    S = [[0.0] * p for _ in range(p)]
    for i in range(p):
        for j in range(i + 1):
            both = [r for r in X if r[i] is not None and r[j] is not None]
            mi = sum(r[i] for r in both) / len(both)
            mj = sum(r[j] for r in both) / len(both)
            S[i][j] = S[j][i] = sum((r[i] - mi) * (r[j] - mj) for r in both) / (len(both) - 1)
    v = []
    for i in range(p):
        xs = [r[i] for r in X if r[i] is not None]
        m = sum(xs) / len(xs)
        m2 = sum((x - m) ** 2 for x in xs) / len(xs)
        m4 = sum((x - m) ** 4 for x in xs) / len(xs)
        v.append((((m4 / m2 ** 2 - 3) + 3) / 3) ** 0.25)
    return S, [[v[i] * v[j] for j in range(p)] for i in range(p)], len(X)


def kurtosis(kind, average=False, p=4, tie=None, pairwise=False):
    """One factor for V1..V4 of hs9.dat (F1 = 1, free loadings and error
    variances) by HKGLS (gls: V = S) or HKRLS (ml: V = Sigma at the
    estimates, the reweighted fixed point) with the GEOMETRIC or AVERAGE
    factors: Gauss-Newton on hk_derivatives from the one-factor start,
    T = (N - 1) F, then each error covariance's LM = n/2 g^2 / v of the
    conditional gradient and Hessian, change -g / v. With `tie` (a, b) the
    loading b is held equal to loading a: the score test of releasing it,
    n/2 g'H^-1 g over the parameters with b on its own, the change of a
    less b by one scoring step -(x_a - x_b), x = H^-1 g; the candidates'
    tests with the tie kept."""
    if pairwise:
        S, K, N = pairwise_moments(p)
    else:
        X = [r[:p] for r in read('hs9.dat')]
        S, N = cov(X)
        K = hk_factors(X, average)
    theta = [0.9, 0.5, 0.65, 0.47]
    theta += [S[i][i] - theta[i] ** 2 for i in range(p)]

    def unit(i, j):
        return [[1.0 if (a, b) in ((i, j), (j, i)) else 0.0 for b in range(p)] for a in range(p)]

    def columns(lam):
        cols = [('V%d,F1' % (i + 1), [[(lam[b] if a == i else 0.0) + (lam[a] if b == i else 0.0) for b in range(p)]
                                      for a in range(p)]) for i in range(p)]
        cols += [('E%d,E%d' % (i + 1, i + 1), unit(i, i)) for i in range(p)]
        return cols

    def parts(theta, extra=()):
        lam, psi = theta[:p], theta[p:]
        Sg = [[lam[i] * lam[j] + (psi[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        V = S if kind == 'gls' else Sg
        W, Chk = hk_terms(K, V)
        return hk_derivatives(S, Sg, W, V, Chk, [d for _, d in columns(lam)] + [d for _, d in extra])
    if tie:
        theta[tie[1]] = theta[tie[0]]
    for _ in range(500):
        _, g, H = parts(theta)
        if tie:
            g, H = fold(g, H, *tie)
        step = [-sum(a * b for a, b in zip(row, g)) for row in inv(H)]
        if tie:
            step.insert(tie[1], step[tie[0] if tie[0] < tie[1] else tie[0] - 1])
        theta = [a + b for a, b in zip(theta, step)]
        if max(abs(x) for x in step) < 1e-13:
            break
    cand = [('E%d,E%d' % (i + 1, j + 1), unit(i, j)) for i in range(p) for j in range(i)]
    F, g, H = parts(theta, cand)
    n = N - 1
    print('estimates ' + ' '.join('%.6f' % v for v in theta))
    R = 2 * p
    if tie:
        gf, Hf = g[:R], [r[:R] for r in H[:R]]
        x = [sum(a * b for a, b in zip(row, gf)) for row in inv(Hf)]
        print('CONSTR %.6f %.6f' % (n / 2 * sum(a * b for a, b in zip(gf, x)), -(x[tie[0]] - x[tie[1]])))
        g, H = fold(g, H, *tie)
        R -= 1
    print('F %.8f T %.6f |g| %.2e' % (F, n * F, max(abs(v) for v in g[:R])))
    conditional_tests(g, H, R, [''] * R + [c[0] for c in cand], n)


def observed_gls(robust_test=False, ties={}, kind='gls'):
    """hs9_cfa by EGLS with SE=OBSERVED: the elliptical GLS fit (fit), then
    the LM test with the information the estimation takes, c1 times the
    Hessian of the GLS function 1/2 tr[((S - Sigma) W)^2] (W = S^-1),
    tr(W dSigma_a W dSigma_b) - tr(W e W d2Sigma_ab), less 2 c2 t_a t_b
    (the elliptical correction of the expected information, without the
    trace term's own second derivatives); the gradient is the elliptical
    function's. LM = n/2 g^2 / v conditional, change -g / v, the
    standardized change change / sqrt(Sigma_vv); the forward steps as
    main's. With `robust_test` (EGLS,ROBUST) the robust test of the
    candidates significant there, in the engine's order (by variable, then
    factor): I = n/2 H of that information, s = -n/2 g, M the cases'
    middle matrix of the elliptical score (cases_middle), held_tests.
    With `ties` {second: first} the tied model: the test of releasing each
    tie (the score test over the parameters with its members on their own,
    the change of first less second by one scoring step), then the
    candidates with the ties kept (tied).
    With `kind` ml the same after ERLS (W = Sigma^-1 at the estimates,
    reweighted to the fixed point): the information c1 times the Hessian
    of F_ML = ln|Sigma| + tr(S Sigma^-1) (lm_groups_reference.observed,
    analytic) less 2 c2 t_a t_b, as the estimation takes it. With `kind`
    ls the same after ELS (W = I): the information is the Hessian of the
    ELS function c1/2 tr[(S - Sigma)^2] - c2 [tr(S - Sigma)]^2 itself, by
    second central differences of its VALUES over the expanded model (the
    candidates at 0); at the ELS estimates tr(S - Sigma) = 0, so it is the
    estimation's c1 times the LS Hessian less 2 c2 t_a t_b (the script
    prints the largest difference of the two)."""
    X, S, N, c1, c2, vals, free = fit(kind, 'hs9.dat', ties)
    W = weight(kind, S, vals)
    cand = [('path', v, f) for f in range(3) for v in range(9) if v // 3 != f]
    pars = free + cand
    Fv, g, H = derivatives(S, vals, pars, W, c1, c2)
    L, P, psi = build(vals)
    Sg = sigma(L, P, psi)
    if kind == 'ml':
        # c1 (F_ML's Hessian less its expected part tr(W dS_a W dS_b)).
        HML = observed(S, Sg, L, P, pars, 1.0)
        WdS = [mm(W, dsig(L, P, q)) for q in pars]
        H = [[H[a][b] + c1 * (HML[a][b] - tr(WdS[a], WdS[b])) for b in range(len(pars))]
             for a in range(len(pars))]
    else:
        WeW = mm(mm(W, [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]), W)
        H = [[H[a][b] - c1 * tr(WeW, d2sig(L, P, pars[a], pars[b])) for b in range(len(pars))]
             for a in range(len(pars))]
    if kind == 'ls':
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'estimation'))
        from observed_kurtosis_reference import second_differences

        def F(x):
            return derivatives(S, {**vals, **dict(zip(pars, x))}, [], W, c1, c2)[0]
        Hd = second_differences(F, [vals.get(q, 0.0) for q in pars])
        print('largest |difference| from c1 H_LS - 2 c2 t t\': %.1e' %
              max(abs(a - b) for ra, rb in zip(H, Hd) for a, b in zip(ra, rb)))
        H = Hd
    n = N - 1
    print('T %.6f' % (n * Fv))
    R = len(free)
    if ties:
        Hf = inv([r[:R] for r in H[:R]])
        x = [sum(a * b for a, b in zip(row, g[:R])) for row in Hf]
        for q, first in ties.items():
            print('CONSTR %.6f %.6f' % (n / 2 * sum(a * b for a, b in zip(g[:R], x)),
                                        -(x[free.index(first)] - x[free.index(q)])))
        g, H, pars = tied(g, H, pars, ties)
        R -= len(ties)
    IFF = inv([r[:R] for r in H[:R]])
    C = [[H[k][l] - sum(H[k][i] * IFF[i][j] * H[j][l] for i in range(R) for j in range(R))
          for l in range(R, len(pars))] for k in range(R, len(pars))]
    gk = [g[k] - sum(H[k][i] * IFF[i][j] * g[j] for i in range(R) for j in range(R)) for k in range(R, len(pars))]
    items = []
    for c, q in enumerate(cand):
        change = -gk[c] / C[c][c]
        chi = n / 2 * gk[c] ** 2 / C[c][c]
        print('%s %.6f %.6f %.6f' % (name2(q), chi, change, change / Sg[q[1]][q[1]] ** 0.5))
        if chi >= 3.841459:
            items.append(c)

    if robust_test:
        carried = sorted((R + c for c in items), key=lambda k: pars[k][1:])
        idx = list(range(R)) + carried
        M = cases_middle(X, W, vals, pars, c1, c2)
        held_tests([[n / 2 * H[a][b] for b in idx] for a in idx], [-n / 2 * g[a] for a in idx],
                   [[M[a][b] for b in idx] for a in idx], [], len(carried), [name2(pars[k]) for k in carried])
        return

    def joint(A):
        M = inv([[C[i][j] for j in A] for i in A])
        return n / 2 * sum(gk[i] * M[x][y] * gk[j] for x, i in enumerate(A) for y, j in enumerate(A))
    chosen, total = [], 0.0
    while len(chosen) < len(items):
        best = max((c for c in items if c not in chosen), key=lambda c: (round(joint(chosen + [c]), 9), c))
        t = joint(chosen + [best])
        if t - total < 3.841459:
            break
        chosen.append(best)
        print('step %d %s %.6f %.6f' % (len(chosen), name2(cand[best]), t, t - total))
        total = t


def means_moments(p, pairwise):
    """The covariances S, the kurtosis factors K, N and the means of V1-Vp:
    of hs9.dat, or with `pairwise` of hs9_miss7.dat's pairwise covariances
    and available-case means (pairwise_moments)."""
    if pairwise:
        S, K, N = pairwise_moments(p)
        X = [[None if v == '*' else float(v) for v in line.split()[:p]]
             for line in open(D + 'hs9_miss7.dat') if line.strip()]
        x = [sum(r[j] for r in X if r[j] is not None) / sum(1 for r in X if r[j] is not None) for j in range(p)]
        return S, K, N, x
    X = [r[:p] for r in read('hs9.dat')]
    S, N = cov(X)
    return S, hk_factors(X, False), N, [sum(r[j] for r in X) / N for j in range(p)]


def kurtosis_means(kind, p=3, pairwise=False):
    """The equal-means model of V1-V3 of hs9.dat by HKGLS (gls) or HKRLS
    (ml) with the GEOMETRIC factors of the three variables: the kurtosis
    factors scale the covariance of the sample covariances, not that of the
    means, so F = 1/2 tr[(eW)^2] - 1/4 u'Chk u + e_mu' V^-1 e_mu (e =
    Sigma - S of the central moments, e_mu = mu - xbar, V = S or Sigma,
    W = (K o V)^-1), W, V and Chk held: g_k = tr(WeW dSigma_k) + 1/2 u'Chk
    tau_k + 2 dmu_k' V^-1 e_mu, H_ab = tr(W dSigma_a W dSigma_b) - 1/2
    tau_a'Chk tau_b + 2 dmu_a' V^-1 dmu_b. Gauss-Newton (reweighted by ml)
    to the fixed point, T = (N - 1) F, each candidate's LM = n/2 g^2 / v
    conditional, change -g / v."""
    S, K, N, x = means_moments(p, pairwise)

    def parts(t, pars):
        mu, Sg = means_model(t, p)
        V = S if kind == 'gls' else Sg
        W, Chk = hk_terms(K, V)
        F, g, H = hk_derivatives(S, Sg, W, V, Chk, [dS for _, _, dS in pars])
        Vi = inv(V)
        em = [mu[i] - x[i] for i in range(p)]

        def q(a, b):
            return sum(a[i] * Vi[i][j] * b[j] for i in range(p) for j in range(p))
        F += q(em, em)
        g = [g[k] + 2 * q(dmu, em) for k, (_, dmu, _) in enumerate(pars)]
        H = [[H[a][b] + 2 * q(pars[a][1], pars[b][1]) for b in range(len(pars))] for a in range(len(pars))]
        return F, g, H
    t = means_fit(parts, S, x, p)
    free, cand = means_columns(t, p)
    pars = [(n, a, b) for n, (a, b) in free + cand]
    F, g, H = parts(t, pars)
    n = N - 1
    print('estimates ' + ' '.join('%.6f' % v for v in t))
    print('T %.6f |g| %.2e' % (n * F, max(abs(v) for v in g[:len(free)])))
    conditional_tests(g, H, len(free), [q[0] for q in pars], n)

def kurtosis_observed(kind, p=4, tie=None, pairwise=False):
    """One factor of V1-V4 by HKGLS (gls) or HKRLS (ml) with SE=OBSERVED,
    the GEOMETRIC factors: the fit of kurtosis(), then the LM test of the
    six error covariances with the observed information over the expanded
    model (loadings, error variances and the candidates at 0, as one
    vector x). HKGLS: the Hessian of F(x) = 1/2 tr[(eW)^2] - 1/4 u'Chk u
    (W = (K o S)^-1 and Chk fixed) by second central differences of its
    VALUES; HKRLS: the Jacobian of the gradient g(x) with W = (K o
    Sigma)^-1, V = Sigma and Chk re-formed at every x, symmetrised (no
    function has it as its gradient), central differences with steps h and
    2h, Richardson (observed_kurtosis_reference.py's). LM = n/2 g^2 / v of
    the conditional gradient and information, change -g / v. With `tie`
    (a, b) loading b held equal to loading a, as kurtosis() holds it, the
    information that observed one."""
    if pairwise:
        S, K, N = pairwise_moments(p)
    else:
        X = [r[:p] for r in read('hs9.dat')]
        S, N = cov(X)
        K = hk_factors(X, False)
    pairs = [(i, j) for i in range(p) for j in range(i)]

    def parts(x):
        lam, psi, c = x[:p], x[p:2 * p], x[2 * p:]
        Sg = [[lam[i] * lam[j] + (psi[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        for (i, j), v in zip(pairs, c):
            Sg[i][j] += v
            Sg[j][i] += v
        cols = [[[(lam[b] if a == i else 0.0) + (lam[a] if b == i else 0.0) for b in range(p)] for a in range(p)]
                for i in range(p)]
        cols += [[[1.0 if a == b == i else 0.0 for b in range(p)] for a in range(p)] for i in range(p)]
        cols += [[[1.0 if (a, b) in ((i, j), (j, i)) else 0.0 for b in range(p)] for a in range(p)]
                 for i, j in pairs]
        V = S if kind == 'gls' else Sg
        W, Chk = hk_terms(K, V)
        return hk_derivatives(S, Sg, W, V, Chk, cols)
    x = [0.9, 0.5, 0.65, 0.47]
    x += [S[i][i] - x[i] ** 2 for i in range(p)]
    observed_kurtosis_tests(kind, parts, x, [0.0] * len(pairs),
                            [''] * len(x) + ['E%d,E%d' % (i + 1, j + 1) for i, j in pairs], N - 1, tie)


def observed_kurtosis_tests(kind, parts, x, rest, labels, n, tie=None):
    """Gauss-Newton (reweighted by ml) on parts(x + rest) -> (F, g, H)
    over the free parameters x, the candidates `rest` held; then the
    observed information over them all (gls: second differences of F's
    values, ml: the symmetrised Jacobian of g) and each candidate's
    conditional test. With `tie` (a, b) x_b held equal to x_a: the score
    test of releasing it over the free parameters with b on its own,
    n/2 g'H^-1 g, and the change of a less b by one scoring step (as
    kurtosis()), then the candidates with the tie kept."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'estimation'))
    from observed_kurtosis_reference import jacobian, second_differences
    R = len(x)
    if tie:
        x[tie[1]] = x[tie[0]]
    for _ in range(500):
        _, g, H = parts(x + rest)
        g, H = g[:R], [r[:R] for r in H[:R]]
        if tie:
            g, H = fold(g, H, *tie)
        step = [-sum(a * b for a, b in zip(row, g)) for row in inv(H)]
        if tie:
            step.insert(tie[1], step[tie[0] if tie[0] < tie[1] else tie[0] - 1])
        x = [a + b for a, b in zip(x, step)]
        if max(abs(v) for v in step) < 1e-13:
            break
    x = x + rest
    F, g, _ = parts(x)
    if kind == 'gls':
        H = second_differences(lambda y: parts(y)[0], x)
    else:
        H = jacobian(lambda y: parts(y)[1], x)[1]
    print('estimates ' + ' '.join('%.6f' % v for v in x[:R]))
    if tie:
        gf, Hf = g[:R], [r[:R] for r in H[:R]]
        y = [sum(a * b for a, b in zip(row, gf)) for row in inv(Hf)]
        print('CONSTR %.6f %.6f' % (n / 2 * sum(a * b for a, b in zip(gf, y)), -(y[tie[0]] - y[tie[1]])))
        g, H = fold(g, H, *tie)
        labels = labels[:tie[1]] + labels[tie[1] + 1:]
        R -= 1
    print('T %.6f |g| %.2e' % (n * F, max(abs(v) for v in g[:R])))
    conditional_tests(g, H, R, labels, n)


def kurtosis_means_observed(kind, p=3, pairwise=False):
    """The equal-means model of kurtosis_means() by HKGLS (gls) or HKRLS
    (ml) with SE=OBSERVED: the expanded model as one vector x = (g, D1,
    E_1..E_p, the errors' covariances c_ij, the intercepts a_i, the
    loadings l_i at their fixed 1), mu_i = a_i + l_i g, Sigma_ij = l_i l_j
    D1 + E_i [i = j] + c_ij; F of kurtosis_means() (central moments, the
    means weighted by V^-1). HKGLS: the Hessian of F's VALUES by second
    central differences; HKRLS: the symmetrised Jacobian of the gradient
    with W, V = Sigma, Chk and the means' weight re-formed at every x (as
    kurtosis_observed). LM = n/2 g^2 / v conditional, change -g / v. With
    `pairwise` of hs9_miss7.dat's pairwise covariances and available-case
    means (means_moments)."""
    S, K, N, xbar = means_moments(p, pairwise)
    pairs = [(i, j) for i in range(p) for j in range(i)]
    labels = ['g', 'D1'] + ['E%d' % (i + 1) for i in range(p)] + ['E%d,E%d' % (i + 1, j + 1) for i, j in pairs]
    labels += ['V%d,V999' % (i + 1) for i in range(p)] + ['V%d,F1' % (i + 1) for i in range(p)]
    c0, a0, l0 = 2 + p, 2 + p + len(pairs), 2 + 2 * p + len(pairs)

    def parts(x):
        gm, D1, E = x[0], x[1], x[2:2 + p]
        c, a, lam = x[c0:a0], x[a0:l0], x[l0:]
        mu = [a[i] + lam[i] * gm for i in range(p)]
        Sg = [[lam[i] * lam[j] * D1 + (E[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
        for (i, j), v in zip(pairs, c):
            Sg[i][j] += v
            Sg[j][i] += v
        zero = [0.0] * p

        def unit(i, j):
            return [[1.0 if (r, q) in ((i, j), (j, i)) else 0.0 for q in range(p)] for r in range(p)]
        cols = [(list(lam), [[0.0] * p for _ in range(p)]),
                (zero, [[lam[i] * lam[j] for j in range(p)] for i in range(p)])]
        cols += [(zero, unit(i, i)) for i in range(p)] + [(zero, unit(i, j)) for i, j in pairs]
        cols += [([1.0 if q == i else 0.0 for q in range(p)], [[0.0] * p for _ in range(p)]) for i in range(p)]
        cols += [([gm if q == i else 0.0 for q in range(p)],
                  [[D1 * ((lam[q] if r == i else 0.0) + (lam[r] if q == i else 0.0)) for q in range(p)]
                   for r in range(p)]) for i in range(p)]
        V = S if kind == 'gls' else Sg
        W, Chk = hk_terms(K, V)
        F, g, H = hk_derivatives(S, Sg, W, V, Chk, [d for _, d in cols])
        Vi = inv(V)
        em = [mu[i] - xbar[i] for i in range(p)]

        def q(u, v):
            return sum(u[i] * Vi[i][j] * v[j] for i in range(p) for j in range(p))
        g = [g[k] + 2 * q(dmu, em) for k, (dmu, _) in enumerate(cols)]
        H = [[H[a][b] + 2 * q(cols[a][0], cols[b][0]) for b in range(len(cols))] for a in range(len(cols))]
        return F + q(em, em), g, H
    x = [sum(xbar) / p, sum(S[i][j] for i in range(p) for j in range(i)) / len(pairs)]
    x += [S[i][i] - x[1] for i in range(p)]
    observed_kurtosis_tests(kind, parts, x, [0.0] * (len(pairs) + p) + [1.0] * p, labels, N - 1)


if __name__ == '__main__':
    if sys.argv[1:] == ['constrained']:
        main('ml', ['hs9.dat'], {('path', 2, 0): ('path', 1, 0)})
    elif sys.argv[1:2] == ['robust']:
        robust(sys.argv[2], sys.argv[3:] or ['hs9.dat'])
    elif sys.argv[1:] == ['robust-constrained']:
        robust('ml', ['hs9.dat'], {('path', 2, 0): ('path', 1, 0)})
    elif sys.argv[1:2] == ['shared']:
        shared_groups(sys.argv[2], sys.argv[3:] == ['robust'])
    elif sys.argv[1:] == ['els-constrained']:
        els_constrained()
    elif sys.argv[1:] == ['els-observed-constrained']:
        els_constrained(observed=True)
    elif sys.argv[1:2] == ['means']:
        means(sys.argv[2], float(sys.argv[3]) if sys.argv[3:] else None)
    elif sys.argv[1:2] == ['hk-means']:
        kurtosis_means(sys.argv[2])
    elif sys.argv[1:2] == ['hk']:
        kurtosis(sys.argv[2], sys.argv[3:] == ['average'])
    elif sys.argv[1:2] == ['hk-pairwise']:
        kurtosis(sys.argv[2], pairwise=True)
    elif sys.argv[1:2] == ['hk-observed-pairwise']:
        kurtosis_observed(sys.argv[2], pairwise=True)
    elif sys.argv[1:2] == ['hk-means-pairwise']:
        kurtosis_means(sys.argv[2], pairwise=True)
    elif sys.argv[1:2] == ['hk-observed']:
        kurtosis_observed(sys.argv[2])
    elif sys.argv[1:2] == ['hk-observed-tied']:
        kurtosis_observed(sys.argv[2], tie=(0, 1))
    elif sys.argv[1:2] == ['hk-means-observed']:
        kurtosis_means_observed(sys.argv[2])
    elif sys.argv[1:2] == ['hk-means-observed-pairwise']:
        kurtosis_means_observed(sys.argv[2], pairwise=True)
    elif sys.argv[1:2] == ['hk-tied']:
        kurtosis(sys.argv[2], tie=(0, 1))
    elif sys.argv[1:2] == ['observed-gls']:
        observed_gls(sys.argv[2:] == ['robust'])
    elif sys.argv[1:2] == ['observed-ls']:
        observed_gls(sys.argv[2:] == ['robust'], kind='ls')
    elif sys.argv[1:] == ['observed-gls-constrained']:
        observed_gls(ties={('path', 2, 0): ('path', 1, 0)})
    elif sys.argv[1:2] == ['observed-ml']:
        observed_gls(sys.argv[2:] == ['robust'], kind='ml')
    elif sys.argv[1:] == ['observed-ml-constrained']:
        observed_gls(ties={('path', 2, 0): ('path', 1, 0)}, kind='ml')
    elif sys.argv[1:2] == ['means-groups']:
        for g, f in enumerate(['hs9_odd.dat', 'hs9_even.dat']):
            means(sys.argv[2], f=f, prefix='%d,' % (g + 1))
    elif sys.argv[1:2] == ['means-robust']:
        kind = sys.argv[2] if sys.argv[2:3] in (['ml'], ['gls'], ['ls']) else 'ml'
        files = sys.argv[3:] if sys.argv[2:3] == [kind] else sys.argv[2:]
        means_robust(files or ['hs9.dat'], kind)
    elif sys.argv[1:2] == ['means-robust-tied']:
        P = means(sys.argv[2] if sys.argv[2:] else 'ml', robust_test=True, tie=(2, 3))
        held_tests(P['I'], P['s'], P['M'], P['rows'], len(P['labels']), ['TIE'] + P['labels'])
    elif sys.argv[1:] == ['els-robust-constrained']:
        robust('ls', ['hs9.dat'], {('path', 2, 0): ('path', 1, 0)})
    elif sys.argv[1:] == ['els-observed-robust-constrained']:
        robust('ls', ['hs9.dat'], {('path', 2, 0): ('path', 1, 0)}, observed=True)
    else:
        main(sys.argv[1] if sys.argv[1:] else 'ml', sys.argv[2:] or ['hs9.dat'])
