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
Run as: lm_observed_robust_reference.py complete | halves | incomplete |
incomplete-constrained
lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import sys

import lm_elliptical_reference as ell
import lm_groups_reference as grp
import lm_mlmiss_reference as mis
from lm_groups_reference import held_tests, inv, mm, tr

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


if __name__ == '__main__':
    {'complete': complete, 'halves': halves, 'incomplete': incomplete,
     'incomplete-constrained': incomplete_constrained}[sys.argv[1] if len(sys.argv) > 1 else 'complete']()
