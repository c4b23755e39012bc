#!/usr/bin/env python3
"""Offline reference of the robust Wald tests of the hs9 halves as two groups.

Plain python (no numpy). Fits the two-group model itself: the hs9 CFA in
each half (hs9_odd.dat, hs9_even.dat; S of divisor n - 1), by Gauss-Newton
(Fisher scoring) on T = sum (n_g - 1) F_g with the weight A of the method
(ML: Sigma^-1, re-formed at each step; GLS: S^-1; LS: I), until the step is
below 1e-12. Cases:
  separate  factor variances 1 in both halves, nothing shared;
  gvf       the loadings equal across the halves, group 2's factor
            variances free (hs9_halves_gvf.zav).
At the estimates, per group I_g = [1/2 tr(A dS_a A dS_b)], c_a the
non-duplicated elements of A dS_a A with the diagonal halved, Gamma_g the
fourth-order moments about the means (divisor n) less the products of the
n-divisor covariances, B_g = [c_a' Gamma_g c_b]; over the run's parameters
(the equal loadings counted once), with n'_g = n_g - 1,
  I = sum n'_g I_g,  B = sum n'_g B_g,  Cov = I^-1 B I^-1,
the robust covariance of the estimates (robust_groups_reference.py in
tests/engine/estimation forms the same at an independent program's
estimates and matches the engine's robust standard errors). Cov is spread
to the groups' own parameters (a shared loading appears in both groups).
The Wald tests, with the simultaneous process: each step takes the
candidate with the smallest increment r^2 / v (r and v its estimate and
variance given those already taken; v not above 1e-6 times its variance:
passed over); stop at an increment with p < .05 or a cumulative statistic
theta_S' Cov_SS^-1 theta_S with p < .05.
  equality  d = theta_1 - theta_2 over the elements free in both groups and
            not tied, Cov(d) = C' Cov C;
  drop      every parameter of both groups.
Prints the estimates' robust standard errors and each test's steps
(label, cumulative chi-square, df, increment). The case hs9 fits hs9.dat
as one group (its robust standard errors are hs9_cfa_ml.estimates.csv's
robust_se) and tests the a priori constants APRIORI: every entry taken,
smallest increment first, on the estimates less their constants, then the
simultaneous process over the other parameters from those sweeps; it
prints the correlation of the constants with their estimates (and of
their ranks) and each a priori step's probabilities. Run as:
wald_robust_groups_reference.py ml|gls|ls separate|gvf|hs9|means|means-elliptical
(means: the equal-means model of the halves, see means(); means-elliptical:
that model by ERLS, EGLS or ELS, see elliptical_means()) [crobust [b1 b2]] (crobust:
each half's, or hs9's, case-robust moments in place of its sample moments, see
case_robust_moments(); b1, b2 default 2 and 1.25).
lm_wald_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lm_groups_reference import inv, mm, read, tr  # noqa: E402

PAIRS = [(i, j) for i in range(9) for j in range(i + 1)]
FACTOR = [0, 0, 0, 1, 1, 1, 2, 2, 2]


def moments(X):
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    S = [[sum(z[a] * z[b] for z in Z) / (n - 1) for b in range(9)] for a in range(9)]
    s = {p: sum(z[p[0]] * z[p[1]] for z in Z) / n for p in PAIRS}
    G = [[sum(z[p[0]] * z[p[1]] * z[q[0]] * z[q[1]] for z in Z) / n - s[p] * s[q] for q in PAIRS] for p in PAIRS]
    return S, G, n


def campbell_weight(d, d0, b2):
    """Campbell's case weight of a case at distance d."""
    if d <= d0:
        return 1.0
    c = (d - d0) / b2
    return 0.0 if c > 6.0 else d0 / d * math.exp(-c * c / 2.0)


def scores(X, mu, Sg, d0, b2):
    """The robust moments' estimating functions of each case, means first,
    then the covariances in PAIRS order: w z and w^2 (z_i z_j - Sigma_ij) +
    Sigma_ij / n, z = x - mu, w the weight of z's distance in Sigma^-1."""
    n = len(X)
    A = inv(Sg)
    out = []
    for x in X:
        z = [x[j] - mu[j] for j in range(9)]
        w = campbell_weight(math.sqrt(max(0.0, sum(z[a] * A[a][b] * z[b] for a in range(9) for b in range(9)))),
                            d0, b2)
        out.append([w * v for v in z] + [w * w * (z[i] * z[j] - Sg[i][j]) + Sg[i][j] / n for i, j in PAIRS])
    return out


def case_robust_moments(X, b1=2.0, b2=1.25):
    """Campbell's robust means and covariances of the cases X (d0 = sqrt(9)
    + b1 / sqrt(2); mu = sum w x / sum w, Sigma = sum w^2 z z' / (sum w^2 -
    1), iterated from the sample moments to the fixed point) and Gamma_w,
    the sandwich J^-1 E J^-T of their estimating functions psi (scores()):
    E = the mean of psi psi' over the cases, J the derivative of the mean
    of psi in (mu, Sigma), by central differences; the covariances' block.
    Returned as moments() returns the sample's, Gamma_w (n - 1) / n in the
    place of Gamma, so that fit()'s sum of (n - 1) c' Gamma c gives the
    robust moments' sampling covariance Gamma_w / n."""
    n = len(X)
    d0 = 3.0 + b1 / math.sqrt(2.0)
    mu = [sum(r[j] for r in X) / n for j in range(9)]
    Sg = [[sum((r[a] - mu[a]) * (r[b] - mu[b]) for r in X) / (n - 1) for b in range(9)] for a in range(9)]
    for _ in range(500):
        A = inv(Sg)
        w = []
        for x in X:
            z = [x[j] - mu[j] for j in range(9)]
            w.append(campbell_weight(math.sqrt(max(0.0, sum(z[a] * A[a][b] * z[b] for a in range(9)
                                                            for b in range(9)))), d0, b2))
        sw, sw2 = sum(w), sum(v * v for v in w)
        new_mu = [sum(c * x[j] for c, x in zip(w, X)) / sw for j in range(9)]
        new_S = [[sum(c * c * (x[a] - new_mu[a]) * (x[b] - new_mu[b]) for c, x in zip(w, X)) / (sw2 - 1.0)
                  for b in range(9)] for a in range(9)]
        change = max([abs(a - b) for a, b in zip(new_mu, mu)] +
                     [abs(new_S[a][b] - Sg[a][b]) for a in range(9) for b in range(9)])
        mu, Sg = new_mu, new_S
        if change < 1e-13:
            break
    m = 9 + len(PAIRS)

    def mean_score(theta):
        S = [[0.0] * 9 for _ in range(9)]
        for k, (i, j) in enumerate(PAIRS):
            S[i][j] = S[j][i] = theta[9 + k]
        rows = scores(X, theta[:9], S, d0, b2)
        return [sum(r[a] for r in rows) / n for a in range(m)]

    theta = mu + [Sg[i][j] for i, j in PAIRS]
    J = [[0.0] * m for _ in range(m)]
    for b in range(m):
        h = 1e-5 * max(1.0, abs(theta[b]))
        up, down = list(theta), list(theta)
        up[b] += h
        down[b] -= h
        fu, fd = mean_score(up), mean_score(down)
        for a in range(m):
            J[a][b] = (fu[a] - fd[a]) / (2.0 * h)
    psi = scores(X, mu, Sg, d0, b2)
    E = [[sum(r[a] * r[b] for r in psi) / n for b in range(m)] for a in range(m)]
    Ji = inv(J)
    Gw = mm(mm(Ji, E), [list(r) for r in zip(*Ji)])
    G = [[Gw[9 + a][9 + b] * (n - 1) / n for b in range(len(PAIRS))] for a in range(len(PAIRS))]
    print('robust moments of %d cases: %d weights below 1, mu1 %.6f, sigma11 %.6f' %
          (n, sum(1 for v in w if v < 1.0), mu[0], Sg[0][0]))
    return Sg, G, n


def label(q):
    kind, i, j = q
    if kind == 'path':
        return 'V%d,F%d' % (i + 1, j + 1)
    if kind == 'evar':
        return 'E%d,E%d' % (i + 1, i + 1)
    return 'F%d,F%d' % (j + 1, i + 1) if kind == 'fcov' else 'F%d,F%d' % (i + 1, i + 1)


def group_parameters(var_free):
    free = [('fvar', j, j) for j in range(3)] if var_free else []
    free += [('evar', i, i) for i in range(9)] + [('fcov', 0, 1), ('fcov', 0, 2), ('fcov', 1, 2)]
    return free + [('path', i, FACTOR[i]) for i in range(9)]


def sigma(v):
    L = [[v.get(('path', i, j), 0.0) for j in range(3)] for i in range(9)]
    P = [[1.0 if i == j and ('fvar', i, i) not in v else v.get(('fvar', i, i), 0.0) if i == j
          else v.get(('fcov', min(i, j), max(i, j)), 0.0) for j in range(3)] for i in range(3)]
    LP = mm(L, P)
    return [[sum(LP[i][k] * L[j][k] for k in range(3)) + (v[('evar', i, i)] if i == j else 0.0)
             for j in range(9)] for i in range(9)], L, P, LP


def dsigma(q, L, P, LP):
    kind, i, j = q
    Z = [[0.0] * 9 for _ in range(9)]
    if kind == 'evar':
        Z[i][i] = 1.0
    elif kind == 'path':
        for b in range(9):
            Z[i][b] += LP[b][j]
            Z[b][i] += LP[b][j]
    else:
        for a in range(9):
            for b in range(9):
                Z[a][b] = L[a][i] * L[b][j] + (L[a][j] * L[b][i] if i != j else 0.0)
    return Z


def groups_of(case):
    if case == 'hs9':
        return [(read('hs9.dat'), group_parameters(False))]
    return [(read('hs9_odd.dat'), group_parameters(False)),
            (read('hs9_even.dat'), group_parameters(case == 'gvf'))]


def run_keys(case, groups):
    """The run's parameters: (g, q) per group, a loading (0, q) when shared."""
    keys, index = [], []
    for g, (_, free) in enumerate(groups):
        idx = []
        for q in free:
            k = (0, q) if case == 'gvf' and q[0] == 'path' else (g, q)
            if k not in keys:
                keys.append(k)
            idx.append(keys.index(k))
        index.append(idx)
    return keys, index


def pieces(method, S, v, free):
    Sg, L, P, LP = sigma(v)
    A = [[float(i == j) for j in range(9)] for i in range(9)] if method == 'ls' else inv(S if method == 'gls' else Sg)
    dS = [dsigma(q, L, P, LP) for q in free]
    AdA = [mm(mm(A, d), A) for d in dS]
    R = [[S[i][j] - Sg[i][j] for j in range(9)] for i in range(9)]
    score = [0.5 * tr(X, R) for X in AdA]
    info = [[0.5 * tr(X, d) for d in dS] for X in AdA]
    c = [[X[i][j] if i != j else 0.5 * X[i][i] for (i, j) in PAIRS] for X in AdA]
    return score, info, c


def fit(method, case, robust=None):
    groups = groups_of(case)
    data = [moments(X) if robust is None else case_robust_moments(X, *robust) for X, _ in groups]
    keys, index = run_keys(case, groups)
    theta = []
    for g, q in keys:
        theta.append(0.5 if q[0] in ('fcov',) else 0.8 if q[0] == 'path' else 1.0 if q[0] == 'fvar'
                     else 0.5 * data[g][0][q[1]][q[1]])
    for _ in range(200):
        k = len(keys)
        s = [0.0] * k
        I = [[0.0] * k for _ in range(k)]
        for g, ((S, G, n), (_, free)) in enumerate(zip(data, groups)):
            v = {q: theta[index[g][a]] for a, q in enumerate(free)}
            sc, info, _ = pieces(method, S, v, free)
            for a, ia in enumerate(index[g]):
                s[ia] += (n - 1) * sc[a]
                for b, ib in enumerate(index[g]):
                    I[ia][ib] += (n - 1) * info[a][b]
        step = [sum(x * y for x, y in zip(r, s)) for r in inv(I)]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    # The robust covariance at the estimates.
    k = len(keys)
    I = [[0.0] * k for _ in range(k)]
    B = [[0.0] * k for _ in range(k)]
    for g, ((S, G, n), (_, free)) in enumerate(zip(data, groups)):
        v = {q: theta[index[g][a]] for a, q in enumerate(free)}
        _, info, c = pieces(method, S, v, free)
        Gc = [[sum(G[p][r] * ca[r] for r in range(45)) for p in range(45)] for ca in c]
        for a, ia in enumerate(index[g]):
            for b, ib in enumerate(index[g]):
                I[ia][ib] += (n - 1) * info[a][b]
                B[ia][ib] += (n - 1) * sum(x * y for x, y in zip(c[a], Gc[b]))
    Ii = inv(I)
    C = mm(mm(Ii, B), Ii)
    # Spread to the groups' own parameters.
    full = [(g, q, index[g][a]) for g, (_, free) in enumerate(groups) for a, q in enumerate(free)]
    est = [theta[r] for _, _, r in full]
    V = [[C[r][t] for _, _, t in full] for _, _, r in full]
    return full, est, V


def chi2_sf(x, df):
    a, z = df / 2.0, x / 2.0
    if z <= 0.0:
        return 1.0
    if z < a + 1.0:
        term = total = 1.0 / a
        n = a
        while abs(term) > 1e-16 * abs(total):
            n += 1.0
            term *= z / n
            total += term
        return 1.0 - total * math.exp(-z + a * math.log(z) - math.lgamma(a))
    b, c, d = z + 1.0 - a, 1e300, 1.0 / (z + 1.0 - a)
    h = d
    for i in range(1, 1000):
        an = -i * (i - a)
        b += 2.0
        d = an * d + b
        d = 1e-300 if abs(d) < 1e-300 else d
        c = b + an / c
        c = 1e-300 if abs(c) < 1e-300 else c
        d = 1.0 / d
        h *= d * c
        if abs(d * c - 1.0) < 1e-15:
            break
    return math.exp(-z + a * math.log(z) - math.lgamma(a)) * h


def simultaneous(theta, V, labels, pval=0.05, tol=1e-6, taken=None, cum=0.0, candidates=None, every=False):
    """The simultaneous process from the sweeps of `taken` and the carried
    statistic `cum`; with `every` the a priori process over `candidates`
    (each one taken, in the order of the smallest increments)."""
    taken, steps = list(taken or []), []
    candidates = range(len(theta)) if candidates is None else candidates
    while True:
        Vi = inv([[V[a][b] for b in taken] for a in taken]) if taken else []
        best = None
        for j in candidates:
            if j in taken:
                continue
            w = [sum(V[j][a] * Vi[x][y] for y, a in enumerate(taken)) for x in range(len(taken))]
            v = V[j][j] - sum(w[x] * V[a][j] for x, a in enumerate(taken))
            if v <= tol * V[j][j]:
                continue
            r = theta[j] - sum(w[x] * theta[a] for x, a in enumerate(taken))
            inc = r * r / v
            if best is None or inc <= best[1]:
                best = (j, inc)
        if best is None or (not every and (chi2_sf(best[1], 1) < pval or
                                           chi2_sf(cum + best[1], len(taken) + 1) < pval)):
            return steps
        taken.append(best[0])
        cum += best[1]
        steps.append((labels[best[0]], cum, len(taken), best[1]))


# The a priori list of the one-group case and its constants.
APRIORI = [('V1,F1', 1.0), ('V2,F1', 0.5), ('F2,F1', 0.3)]


def one_group(est, V, full):
    """hs9: the a priori process on the estimates less their constants,
    then the simultaneous process over the other parameters from its
    sweeps and statistic."""
    labels = [label(q) for _, q, _ in full]
    work = list(est)
    listed = []
    for name, c in APRIORI:
        listed.append(labels.index(name))
        work[listed[-1]] -= c
    constants = [c for _, c in APRIORI]
    estimates = [est[j] for j in listed]
    print('correlation of constants and estimates %.4f, of their ranks %.4f' %
          (correlation(constants, estimates), correlation(ranks(constants), ranks(estimates))))
    steps = simultaneous(work, V, labels, candidates=listed, every=True)
    print('apriori (label, chi-square, df, increment, their probabilities)')
    for s in steps:
        print('  %-8s %10.6f %3d %10.6f' % s, ' %.6f %.6f' % (chi2_sf(s[1], s[2]), chi2_sf(s[3], 1)))
    print('simultaneous')
    rest = [j for j in range(len(work)) if j not in listed]
    for s in simultaneous(work, V, labels, taken=listed, cum=steps[-1][1], candidates=rest):
        print('  %-8s %10.6f %3d %10.6f' % s)


def correlation(x, y):
    """The product-moment correlation of x and y."""
    mx, my = sum(x) / len(x), sum(y) / len(y)
    sxy = sum((a - mx) * (b - my) for a, b in zip(x, y))
    return sxy / math.sqrt(sum((a - mx) ** 2 for a in x) * sum((b - my) ** 2 for b in y))


def ranks(x):
    """The ranks of x (distinct values), 1 for the smallest."""
    order = sorted(range(len(x)), key=lambda j: x[j])
    r = [0.0] * len(x)
    for k, j in enumerate(order):
        r[j] = k + 1.0
    return r


def means(method):
    """The equal-means model of robust_means_reference.py (V1-V3, V_i = F1 +
    E_i, F1 = g V999 + D1) in the halves with g equal across them: that
    script's tied case fits it and forms the run's sandwich (its robust
    standard errors are the engine's); here its estimates and sandwich,
    spread to each half's g, D1, E1..E3, give the Wald tests."""
    import contextlib
    import io
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    for sub in ('robust', 'estimation', 'common'):
        sys.path.insert(0, os.path.join(here, sub))
    import robust_groups_reference as rg
    kept = {}
    sandwich = rg.run_sandwich

    def keep(groups, index, k):
        out = sandwich(groups, index, k)
        kept['C'] = out[2]
        return out

    rg.run_sandwich = keep
    printed = io.StringIO()
    # That script runs its one-group case when imported, from sys.argv.
    argv, sys.argv = sys.argv, sys.argv[:1]
    with contextlib.redirect_stdout(printed):
        import robust_means_reference as rm
        rm.tied(method)
    sys.argv = argv
    line = [t for t in printed.getvalue().splitlines() if t.startswith('tied: estimates')][0]
    u = [float(t) for t in line.split(')')[1].split()]
    names = ['F1,V999', 'D1,D1', 'E1,E1', 'E2,E2', 'E3,E3']
    index = [[0, 1, 2, 3, 4], [0, 5, 6, 7, 8]]
    full = [(g, n, index[g][a]) for g in range(2) for a, n in enumerate(names)]
    est = [u[r] for _, _, r in full]
    C = kept['C']
    V = [[C[r][t] for _, _, t in full] for _, _, r in full]
    pairs = [(a, a + 5) for a in range(1, 5)]
    d = [est[a] - est[b] for a, b in pairs]
    W = [[V[a][c] - V[a][e] - V[b][c] + V[b][e] for c, e in pairs] for a, b in pairs]
    print('robust se', ' '.join('%d,%s %.6f' % (g + 1, n, math.sqrt(V[r][r])) for r, (g, n, _) in enumerate(full)))
    print('equality of %d pairs' % len(pairs))
    for s in simultaneous(d, W, [names[a] for a, _ in pairs]):
        print('  %-8s %10.6f %3d %10.6f' % s)
    print('drop')
    for s in simultaneous(est, V, ['%d,%s' % (g + 1, n) for g, n, _ in full]):
        print('  %-10s %10.6f %3d %10.6f' % s)


def elliptical_means(method):
    """The equal-means model in the halves with nothing shared, by ERLS,
    EGLS or ELS (method ml, gls, ls) with ROBUST: lm_elliptical_reference.py
    fits each half with its own kappa and forms its information I = n
    Delta'W_E Delta and middle matrix n Delta'W_E Gamma W_E Delta in the
    elliptical weight W_E (n = n_g - 1, Gamma's means block the model's
    covariances after ERLS, the sample's after EGLS and ELS); each half's
    robust covariance is I^-1 M I^-1 over g, D1, E1..E3, the run's
    block-diagonal."""
    import contextlib
    import io
    import lm_elliptical_reference as le
    names = ['F1,V999', 'D1,D1', 'E1,E1', 'E2,E2', 'E3,E3']
    full, est, V = [], [], []
    blocks = []
    for g, f in enumerate(('hs9_odd.dat', 'hs9_even.dat')):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            P = le.means(method, robust_test=True, f=f)
        t = [float(v) for v in [r for r in printed.getvalue().splitlines() if r.startswith('estimates')][0].split()[1:]]
        R = P['R']
        Ii = inv([r[:R] for r in P['I'][:R]])
        blocks.append(mm(mm(Ii, [r[:R] for r in P['M'][:R]]), Ii))
        full += [(g, n, len(full) + a) for a, n in enumerate(names)]
        est += t[:R]
    k = len(full)
    V = [[0.0] * k for _ in range(k)]
    for g, C in enumerate(blocks):
        for a in range(5):
            for b in range(5):
                V[5 * g + a][5 * g + b] = C[a][b]
    print('robust se', ' '.join('%d,%s %.6f (%.6f)' % (g + 1, n, est[r], math.sqrt(V[r][r]))
                                for r, (g, n, _) in enumerate(full)))
    two_group_tests(full, est, V, lambda n: n)


def main(method, case, robust=None):
    if case == 'means':
        means(method)
        return
    if case == 'means-elliptical':
        elliptical_means(method)
        return
    full, est, V = fit(method, case, robust)
    print('robust se', ' '.join('%s %.6f' % (label(q), math.sqrt(V[r][r])) for r, (_, q, _) in enumerate(full)))
    if case == 'hs9':
        one_group(est, V, full)
        return
    for g in range(2):
        print('group %d' % (g + 1), ' '.join('%s %.6f (%.6f)' % (label(q), est[r], math.sqrt(V[r][r]))
                                            for r, (h, q, _) in enumerate(full) if h == g))
    two_group_tests(full, est, V, label)


def two_group_tests(full, est, V, label):
    """The equality test (elements free in both groups, not the same run
    parameter) and the drop test of two groups' parameters `full`."""
    first = {q: (r, t) for r, (g, q, t) in enumerate(full) if g == 0}
    pairs = [(first[q][0], r) for r, (g, q, t) in enumerate(full) if g == 1 and q in first and first[q][1] != t]
    d = [est[a] - est[b] for a, b in pairs]
    W = [[V[a][c] - V[a][e] - V[b][c] + V[b][e] for c, e in pairs] for a, b in pairs]
    print('equality of %d pairs' % len(pairs))
    for s in simultaneous(d, W, [label(full[a][1]) for a, _ in pairs]):
        print('  %-8s %10.6f %3d %10.6f' % s)
    print('drop')
    for s in simultaneous(est, V, ['%d,%s' % (g + 1, label(q)) for g, q, _ in full]):
        print('  %-10s %10.6f %3d %10.6f' % s)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml', sys.argv[2] if len(sys.argv) > 2 else 'separate',
         [float(v) for v in sys.argv[4:6]] if len(sys.argv) > 3 and sys.argv[3] == 'crobust' else None)
