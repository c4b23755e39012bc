#!/usr/bin/env python3
"""Offline reference of the LM tests after LS of a mean structure with
SE=OBSERVED (lm_wald_zavcalc_test.cpp).

Plain python (no numpy), on ../estimation/observed_means_reference.py's
model and functions: V4-V9 of hs9.dat, two correlated factors of unit
variance, V_i = a_i V999 + l_i F + E_i, the intercepts of V8 and V9 equal
(18 parameters, 9 df), fitted by LS of the central moments,
    F = 1/2 tr((S - Sigma)^2) + (x - mu)'(x - mu)
(S of divisor N - 1), /LMTEST SET = PEE (the 15 error covariances). Over
the expanded model's values u (the 18, V9's intercept apart, then the
candidates at 0), with T = (N - 1) F:
  H the Hessian of T / 2 by central differences of T (the observed
    information the estimation takes), s = -1/2 the gradient of T;
  each candidate's normal-theory test with the equal intercepts kept:
    LM = s_c^2 / v, v = H_cc - H_cF H_FF^-1 H_Fc over the 18 free values
    and the candidate (V9's intercept folded into V8's), change s_c / v;
  the robust test (ROBUST) of the candidates significant there (p <= .05)
    and of releasing the equal intercepts: M = (N - 1)/4 X Gamma X', X the
    second derivatives of F in u and the sample moments (vech S, x),
    Gamma over the central covariances then the means (Gamma_N of divisor
    N, the third central moments beside it, the sample S in the means'
    block, as LS's robust statistics take it); the row u_V8 - u_V9 and a
    unit row per carried candidate border H (lm_groups_reference.held_tests:
    LM = lambda^2 / V_jj, change lambda / V_jj, the forward steps).
LS's gradient is linear in the sample moments, so X is -2 Delta'W with W
the identity's weight, the middle matrix of the expected information's
robust test; the observed information enters through H alone.
With "gls" the normal-theory tests after GLS of the central moments
(F = 1/2 tr(((S - Sigma) S^-1)^2) + (x - mu)'S^-1 (x - mu)), whose robust
statistics with SE=OBSERVED are refused.
With files ("hs9_odd.dat hs9_even.dat") each file's cases are a group of
a run with nothing shared (each its own fit, equal intercepts, n_g and
Gamma), the groups' blocks side by side, rows "g,E,E".
Run as: lm_observed_ls_means_reference.py [gls] [files]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '../estimation'))
sys.path.insert(0, os.path.join(HERE, '../robust'))
_argv = sys.argv
METHOD = 'gls' if _argv[1:2] == ['gls'] else 'ls'
sys.argv = [_argv[0], METHOD]  # the module reads its method from the command line
import observed_means_reference as om  # noqa: E402
sys.argv = _argv
from equal_means_model import robust_gamma, sample_moments  # noqa: E402
from lm_groups_reference import held_tests  # noqa: E402
from plain_matrices import inv  # noqa: E402

PAIRS = [(i, j) for i in range(om.P) for j in range(i)]  # E(j+4),E(i+4) in the engine's order


def label(pair):
    return 'E%d,E%d' % (pair[0] + 4, pair[1] + 4)


def group(name, prefix=''):
    """One file's cases fitted and tested: the normal-theory lines, then
    the robust test's pieces over its 19 values and carried candidates (H,
    score, M, the equal intercepts' row, the labels)."""
    n, x, S = om.moments(name)
    f = lambda t: om.F(t, x, S)
    identity = [[1.0 if i == j else 0.0 for j in range(om.P)] for i in range(om.P)]
    t = om.minimise(f, lambda u: om.expected(u, identity if METHOD == 'ls' else inv(S)), om.start(x, S))
    print('%s %s estimates |gradient| %.1e' % (name, METHOD, max(abs(v) for v in om.grad(f, t))))
    T = lambda u: (n - 1) * om.F(u, x, S)
    carried = []
    for pair in PAIRS:
        om.EXTRA = [pair]

        # V9's intercept with V8's: the free values, then the candidate.
        def tied(v):
            return T(v[:18] + [v[17]] + v[18:])
        v0 = t + [0.0]
        H = [[0.5 * a for a in row] for row in om.hessian(tied, v0)]
        s = [-0.5 * a for a in om.grad(tied, v0)]
        Hi = inv([row[:18] for row in H[:18]])
        k = 18
        v = H[k][k] - sum(H[k][a] * Hi[a][b] * H[b][k] for a in range(18) for b in range(18))
        sc = s[k] - sum(H[k][a] * Hi[a][b] * s[b] for a in range(18) for b in range(18))
        chi = sc * sc / v
        print('%s%-6s %.6f %.6f' % (prefix, label(pair), chi, sc / v))
        if chi >= 3.841459:
            carried.append(pair)
    if METHOD == 'gls':
        return None
    rows = [[float(v) for v in line.split()] for line in open(os.path.join(om.FOLDER, name)) if line.strip()]
    _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in om.COLUMNS] for r in rows], om.P)
    G = robust_gamma(GN, m3, S)
    # The engine carries them in parameter order: by the second error, then
    # the first.
    carried.sort(key=lambda p: (p[1], p[0]))
    om.EXTRA = carried
    u0 = t + [t[17]] + [0.0] * len(carried)
    H, sc, M = om.held_pieces(u0, n, x, S, pairs, G)
    return dict(H=H, s=sc, M=M, labels=[prefix + label(p) for p in carried])


def main(files):
    """Each file's cases a group with nothing shared: the groups' blocks
    side by side, their 19 values first, then every group's carried
    candidates; each group's equal intercepts a constraint."""
    parts = [group(f, '%d,' % (g + 1) if len(files) > 1 else '') for g, f in enumerate(files)]
    if METHOD == 'gls':
        return
    Q = [(g, a) for g, P in enumerate(parts) for a in range(19)]
    Q += [(g, a) for g, P in enumerate(parts) for a in range(19, len(P['s']))]

    def at(key, u, v):
        return parts[u[0]][key][u[1]][v[1]] if u[0] == v[0] else 0.0
    rows = [[1.0 if u == (g, 17) else -1.0 if u == (g, 18) else 0.0 for u in Q] for g in range(len(parts))]
    labels = ['CONSTR %d' % (g + 1) for g in range(len(parts))] + [l for P in parts for l in P['labels']]
    print('robust LM test, %d carried' % (len(labels) - len(parts)))
    held_tests([[at('H', u, v) for v in Q] for u in Q], [parts[u[0]]['s'][u[1]] for u in Q],
               [[at('M', u, v) for v in Q] for u in Q], rows, len(labels) - len(parts), labels)


if __name__ == '__main__':
    main([a for a in sys.argv[1:] if a != 'gls'] or ['hs9.dat'])
