#!/usr/bin/env python3
"""Offline reference of the LM tests, normal and robust, of the hs9 model
(three correlated factors of unit variance, each test loading on one
factor) fitted as a correlation structure to one group or to each of the
hs9 halves (nothing shared, or with `gvf` the loadings equal across them).

Plain python (no numpy). The fit is the model's own: ML or GLS by
../estimation/correlation_groups_reference.py's joint Gauss-Newton on the
corrected function (W = Sigma^-1 or R^-1), LS by
../estimation/ls_correlation_reference.py's. At the estimates, over the 36
correlations below the diagonal of each group g:
  Delta_g  d rho / d theta over the 12 model parameters (9 loadings, 3
           factor correlations; the error variances follow from the unit
           diagonal) and the 18 cross loadings at 0;
  W_g      the inverse of the normal-theory covariance of the correlations
           at the model correlations (ML) or the sample ones (GLS)
           (../robust/correlation_robust_groups_reference.normal_weight),
           the identity for LS;
  Gamma_g  the covariance of the sample correlations by the delta method
           from the divisor-n fourth moments (gamma_of there).
With n_g - 1 as each group's weight: score s = (n_g - 1) Delta'W (r - rho),
information I = (n_g - 1) Delta'W Delta, middle matrix
M = (n_g - 1) Delta'W Gamma W Delta; the groups' blocks side by side. The
script checks that s and I are those of the corrected function the fit
minimises (-(n_g - 1)/2 its gradient, (n_g - 1)/2 its Gauss-Newton
matrix) and prints "check" with the largest difference.
The normal table: each candidate's s_c^2 / v and s_c / v of its
conditional score and information given the free parameters (the ties
kept); then the robust test (lm_groups_reference.held_tests): the
candidates significant by the normal test (p <= .05) are carried, the
ties and a unit row per carried candidate border I over the free and the
carried parameters, lambda = P s, V = P M P', the ties' tests first, then
the forward steps.
Run as: lm_correlation_groups_reference.py ml | gls | ls | ml-gvf (the
halves), whole-ls, whole-gls (hs9.dat as one group by LS, GLS), whole-tied (hs9.dat by ML
with lambda_2 = lambda_3, fitted by
../robust/correlation_robust_groups_reference.tied_fit).
ls-tied (the halves by LS, the loadings equal across them and group 1's
lambda_2 = lambda_3) and whole-ls-tied (hs9.dat by LS, lambda_2 =
lambda_3) print the tests of LS and LS,ROBUST under equality constraints
(tied_ls below).
lm_wald_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
sys.path.insert(0, os.path.join(HERE, '..', 'robust'))
from lm_groups_reference import held_tests, inv, mm  # noqa: E402
import correlation_groups_reference as cg  # noqa: E402
import correlation_robust_groups_reference as cr  # noqa: E402
import ls_correlation_reference as lsc  # noqa: E402

PAIRS = cr.PAIRS
CAND = [(v, f) for v in range(9) for f in range(3) if f != cg.FACTOR[v]]


def model(t):
    """The loadings (9 x 3) and factor correlations of 12 model values."""
    L = [[0.0] * 3 for _ in range(9)]
    for v in range(9):
        L[v][cg.FACTOR[v]] = t[v]
    P = [[cg.phi_of(t, a, b) for b in range(3)] for a in range(3)]
    return L, P


def columns(t):
    """d rho_ij over the pairs for the 12 model parameters and the 18
    cross loadings at 0."""
    L, P = model(t)
    out = []

    def loading(v, f):
        col = []
        for i, j in PAIRS:
            d = 0.0
            if i == v:
                d += sum(P[f][g] * L[j][g] for g in range(3))
            if j == v:
                d += sum(L[i][g] * P[g][f] for g in range(3))
            col.append(d)
        return col

    for v in range(9):
        out.append(loading(v, cg.FACTOR[v]))
    for a, b in cg.PHI:
        out.append([L[i][a] * L[j][b] + L[i][b] * L[j][a] for i, j in PAIRS])
    for v, f in CAND:
        out.append(loading(v, f))
    return out


def corrected(t, R, ml, ls):
    """-1/2 the gradient and 1/2 the Gauss-Newton matrix of the corrected
    function over the 30 columns (the fit's function; LS: the sum of the
    squared residual correlations)."""
    cols = columns(t)
    Dk = []
    for c in cols:
        d = [[0.0] * 9 for _ in range(9)]
        for (i, j), x in zip(PAIRS, c):
            d[i][j] = d[j][i] = x
        Dk.append(d)
    Sg = cg.sigma(t)
    if ls:
        e = [Sg[i][j] - R[i][j] for i, j in PAIRS]
        return ([-sum(a * b for a, b in zip(c, e)) for c in cols],
                [[sum(a * b for a, b in zip(c1, c2)) for c2 in cols] for c1 in cols])
    W, eW, C, Cc, _ = cg.weighted(Sg, R, ml)
    DW = [mm(d, W) for d in Dk]
    x = [[m[i][i] for i in range(9)] for m in DW]
    grad = [cg.tr(eW, m) - 2 * sum(Cc[i] * xk[i] for i in range(9)) for m, xk in zip(DW, x)]
    Cx = [[sum(C[i][j] * xk[j] for j in range(9)) for i in range(9)] for xk in x]
    H = [[cg.tr(DW[a], DW[b]) - 2 * sum(x[a][i] * Cx[b][i] for i in range(9)) for b in range(30)]
         for a in range(30)]
    return [-0.5 * g for g in grad], [[0.5 * h for h in r] for r in H]


def group(f, t, R, n, ml, ls):
    """A group's score, information and middle matrix over its 30 columns."""
    cols = columns(t)
    Sg = cg.sigma(t)
    W = [[1.0 if a == b else 0.0 for b in range(36)] for a in range(36)] if ls else cr.normal_weight(
        Sg if ml else R)
    Gam = cr.gamma_of(cr.cases(f))
    e = [R[i][j] - Sg[i][j] for i, j in PAIRS]
    WD = [[sum(W[a][b] * c[b] for b in range(36)) for a in range(36)] for c in cols]
    s = [(n - 1) * sum(x * y for x, y in zip(wd, e)) for wd in WD]
    I = [[(n - 1) * sum(x * y for x, y in zip(wa, cb)) for cb in cols] for wa in WD]
    GW = [[sum(Gam[a][b] * wd[b] for b in range(36)) for a in range(36)] for wd in WD]
    M = [[(n - 1) * sum(x * y for x, y in zip(wa, gb)) for gb in GW] for wa in WD]
    hs, hI = corrected(t, R, ml, ls)
    diff = max(max(abs((n - 1) * a - b) for a, b in zip(hs, s)),
               max(abs((n - 1) * hI[a][b] - I[a][b]) for a in range(30) for b in range(30)))
    return dict(s=s, I=I, M=M, check=diff)


def main(which):
    ml = which.startswith('ml') or which == 'whole-tied'
    ls = 'ls' in which.replace('gls', '')
    shared = which.endswith('gvf')
    tied = which == 'whole-tied'
    files = ['hs9.dat'] if which.startswith('whole') else ['hs9_odd.dat', 'hs9_even.dat']
    data = [cg.correlations(f) for f in files]
    if tied:
        est = [cr.tied_fit(*data[0])[1]]
    elif ls:
        theta = lsc.fit(data, shared)
        est = [lsc.of_group(theta, g, shared) for g in range(len(data))]
    elif len(files) == 1:
        est = cg.fit(data + data, ml, False)[1][:1]
    else:
        est = cg.fit(data, ml, shared)[1]
    groups = [group(f, t, R, n, ml, ls) for f, t, (R, n) in zip(files, est, data)]
    print('check %.2e' % max(G['check'] for G in groups))
    # The parameters: each group's 12 then its 18 candidates.
    F = [(g, k) for g in range(len(groups)) for k in range(12)]
    rows = []
    if shared:
        for v in range(9):
            rows.append([1.0 if x == (0, v) else -1.0 if x == (1, v) else 0.0 for x in F])
    if tied:
        rows.append([1.0 if x == (0, 1) else -1.0 if x == (0, 2) else 0.0 for x in F])

    def at(key, x, y):
        return groups[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0

    # The normal table: the conditional score and information given the
    # free parameters, the ties kept (bordered).
    B = inv([[at('I', x, y) for y in F] + [r[i] for r in rows] for i, x in enumerate(F)] +
            [r + [0.0] * len(rows) for r in rows])
    carried = []
    for g in range(len(groups)):
        for c in range(18):
            k = (g, 12 + c)
            u = [at('I', k, x) for x in F] + [0.0] * len(rows)
            s = groups[g]['s'][12 + c] - sum(u[i] * B[i][j] * groups[x[0]]['s'][x[1]]
                                              for i in range(len(F)) for j, x in enumerate(F))
            v = at('I', k, k) - sum(u[i] * B[i][j] * u[j] for i in range(len(u)) for j in range(len(u)))
            label = 'V%d,F%d' % (CAND[c][0] + 1, CAND[c][1] + 1)
            label = label if len(groups) == 1 else '%d,%s' % (g + 1, label)
            print('NORMAL %s %.6f %.6f' % (label, s * s / v, s / v))
            if s * s / v >= 3.841459:
                carried.append((k, label))
    Q = F + [k for k, _ in carried]
    held_tests([[at('I', x, y) for y in Q] for x in Q], [groups[x[0]]['s'][x[1]] for x in Q],
               [[at('M', x, y) for y in Q] for x in Q], [r + [0.0] * len(carried) for r in rows],
               len(carried), ['TIE'] * len(rows) + [label for _, label in carried])


def tied_ls_fit(data, at):
    """Gauss-Newton on sum_g (n_g - 1) |r_g - rho_g|^2 over the distinct
    parameters; at[g][k] the distinct parameter of group g's k-th value
    (lambda_1..9, phi_21, phi_31, phi_32)."""
    q = max(max(a) for a in at) + 1
    theta = [0.0] * q
    for a in at:
        for k, x in enumerate(a):
            theta[x] = 0.7 if k < 9 else 0.4
    for _ in range(200):
        A, b = [[0.0] * q for _ in range(q)], [0.0] * q
        for g, (R, n) in enumerate(data):
            t = [theta[x] for x in at[g]]
            P, J = cg.sigma(t), lsc.jacobian(t)
            e = [R[i][j] - P[i][j] for i, j in lsc.PAIRS]
            for u in range(12):
                b[at[g][u]] += (n - 1) * sum(row[u] * x for row, x in zip(J, e))
                for v in range(12):
                    A[at[g][u]][at[g][v]] += (n - 1) * sum(row[u] * row[v] for row in J)
        Ai = inv(A)
        step = [sum(Ai[u][v] * b[v] for v in range(q)) for u in range(q)]
        theta = [x + y for x, y in zip(theta, step)]
        if max(abs(y) for y in step) < 1e-13:
            break
    return [[theta[x] for x in a] for a in at]


def tied_ls(which):
    """The LM tests by LS and LS,ROBUST under equality constraints.

    The fit: tied_ls_fit. At the estimates each group's s, I and M (Gamma
    the sample correlations' own) of group() and Mn = (n_g - 1) Delta'
    G_n Delta, G_n the normal-theory covariance of the correlations at the
    model's (ls_correlation_reference.acov), the estimation's LS sandwich.
    The constraints' tests (../categorical/lm_polychoric_ls_reference's
    multipliers and tests): lambda = P s, V = P M P' over the 12 model
    parameters of each group (M = Mn for LS, M for LS,ROBUST), P the
    constraint rows of the bordered inverse of [I R'; R 0], each
    lambda_j^2 / V_jj and the forward steps through all of them. The
    candidates (the 18 cross loadings of each group): candidate_tests
    there, conditional on the model parameters under the constraints. The robust test: held_tests with the significant candidates
    carried (the user's constraints first)."""
    sys.path.insert(0, os.path.join(HERE, '..', 'categorical'))
    from lm_polychoric_ls_reference import candidate_tests, multipliers, tests  # noqa: E402
    whole = which.startswith('whole')
    files = ['hs9.dat'] if whole else ['hs9_odd.dat', 'hs9_even.dat']
    data = [cg.correlations(f) for f in files]
    # Distinct parameters: lambda_3 is lambda_2 (of group 1 and, through
    # the loadings shared, of group 2); each group its own factor
    # correlations.
    loadings = [0, 1, 1, 2, 3, 4, 5, 6, 7]
    at = [loadings + [8, 9, 10]] + ([] if whole else [loadings + [11, 12, 13]])
    est = tied_ls_fit(data, at)
    for g, t in enumerate(est):
        print('# group %d estimates %s' % (g + 1, ' '.join('%.7f' % x for x in t)))
    groups = []
    for f, t, (R, n) in zip(files, est, data):
        G = group(f, t, R, n, False, True)
        Sg = cg.sigma(t)
        cols = columns(t)
        Gn = [[lsc.acov(Sg, i, j, k, l) for k, l in PAIRS] for i, j in PAIRS]
        GD = [[sum(Gn[u][v] * c[v] for v in range(36)) for u in range(36)] for c in cols]
        G['Mn'] = [[(n - 1) * sum(x * y for x, y in zip(ca, gb)) for gb in GD] for ca in cols]
        groups.append(G)
    print('check %.2e' % max(G['check'] for G in groups))
    F = [(g, k) for g in range(len(groups)) for k in range(12)]
    rows = [[1.0 if x == (0, 1) else -1.0 if x == (0, 2) else 0.0 for x in F]]
    if not whole:
        for v in range(9):
            rows.append([1.0 if x == (0, v) else -1.0 if x == (1, v) else 0.0 for x in F])
    cons = ['CONSTR: %d' % (j + 1) for j in range(len(rows))]

    def at_(key, x, y):
        return groups[x[0]][key][x[1]][y[1]] if x[0] == y[0] else 0.0

    sF = [groups[x[0]]['s'][x[1]] for x in F]
    IFF = [[at_('I', x, y) for y in F] for x in F]
    tests(*multipliers(IFF, sF, [[at_('Mn', x, y) for y in F] for x in F], rows), cons, 'LS')
    tests(*multipliers(IFF, sF, [[at_('M', x, y) for y in F] for x in F], rows), cons, 'LS,ROBUST')

    def label(c):
        v, f = CAND[c[1] - 12]
        return ('' if whole else '%d,' % (c[0] + 1)) + 'V%d,F%d' % (v + 1, f + 1)

    Cands = [(g, 12 + c) for g in range(len(groups)) for c in range(18)]
    significant, _ = candidate_tests(F, Cands, rows, at_, lambda c: groups[c[0]]['s'][c[1]], label)
    Q = F + significant
    print('# robust')
    held_tests([[at_('I', x, y) for y in Q] for x in Q], [groups[x[0]]['s'][x[1]] for x in Q],
               [[at_('M', x, y) for y in Q] for x in Q], [r + [0.0] * len(significant) for r in rows],
               len(significant), ['TIE'] * len(rows) + [label(c) for c in significant])


if __name__ == '__main__':
    which = sys.argv[1] if len(sys.argv) > 1 else 'ml'
    if which.endswith('ls-tied'):
        tied_ls(which)
    else:
        main(which)
