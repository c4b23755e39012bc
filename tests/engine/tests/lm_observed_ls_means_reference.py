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
With "shared" the halves with the loadings and F2,F1 equal across them
(see shared).
Run as: lm_observed_ls_means_reference.py [gls] [files] | shared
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


def conditional(T, v0):
    """The last value's normal-theory test at v0, T = (N - 1) F over the
    values: H = 1/2 its Hessian, s = -1/2 its gradient, LM = s_c^2 / v and
    change s_c / v of the score and information conditional on the
    others."""
    H = [[0.5 * a for a in row] for row in om.hessian(T, v0)]
    s = [-0.5 * a for a in om.grad(T, v0)]
    k = len(v0) - 1
    Hi = inv([row[:k] for row in H[:k]])
    v = H[k][k] - sum(H[k][a] * Hi[a][b] * H[b][k] for a in range(k) for b in range(k))
    sc = s[k] - sum(H[k][a] * Hi[a][b] * s[b] for a in range(k) for b in range(k))
    return sc * sc / v, sc / v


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
        chi, change = conditional(tied, t + [0.0])
        print('%s%-6s %.6f %.6f' % (prefix, label(pair), chi, change))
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


FACTOR = [0, 0, 0, 1, 1, 1]  # V4-V6 on F1, V7-V9 on F2
BASE_MODEL = om.model
CURRENT = []  # the extra values' kinds: ('e', i, j) a covariance, ('f', k) F(k+1)'s variance less 1


def extended_model(t):
    """om.model with the values after the 19 (V9's intercept apart) of
    CURRENT's kinds: an error covariance, or a factor variance's increment
    from its fixed 1 (l_i l_j on the factor's block)."""
    if len(t) <= 19 or not CURRENT:
        return BASE_MODEL(t)
    om.EXTRA = []
    Sg, mu = BASE_MODEL(t[:19])
    for kind, v in zip(CURRENT, t[19:]):
        if kind[0] == 'e':
            Sg[kind[1]][kind[2]] += v
            Sg[kind[2]][kind[1]] += v
        else:
            for i in range(om.P):
                for j in range(om.P):
                    if FACTOR[i] == FACTOR[j] == kind[1]:
                        Sg[i][j] += t[i] * t[j] * v
    return Sg, mu


def kind_label(kind):
    return label((kind[1], kind[2])) if kind[0] == 'e' else 'F%d,F%d' % (kind[1] + 1, kind[1] + 1)


def shared():
    """The halves as two groups with the loadings and F2,F1 equal across
    them (each group its own E and intercepts, V8's and V9's equal): the
    joint LS fit of T = sum_g (n_g - 1) F_g over the 29 values; each
    candidate's normal-theory test (a group's error covariance or factor
    variance) conditional on them; then the robust test of those
    significant over each group's own 19 values and carried candidates
    (the groups' blocks side by side, held_pieces), bordered by the
    constraints as the engine numbers them: each group's equal intercepts,
    then F2,F1 and the loadings of V4 .. V9 equal across the groups."""
    global CURRENT
    om.model = extended_model
    files = ['hs9_odd.dat', 'hs9_even.dat']
    data = [om.moments(f) for f in files]
    identity = [[1.0 if i == j else 0.0 for j in range(om.P)] for i in range(om.P)]

    def split(v):
        return [v[0:7] + v[7:18], v[0:7] + v[18:29]]

    def T(v, group=None, extra=()):
        total = 0.0
        for g, ((n, x, S), u) in enumerate(zip(data, split(v))):
            u = u + [u[17]] + (list(extra) if g == group else [])
            total += (n - 1) * om.F(u, x, S)
        return total

    def info(v):
        J = [list(range(18)), list(range(7)) + list(range(18, 29))]
        I = [[0.0] * 29 for _ in range(29)]
        for (n, _, _), u, idx in zip(data, split(v), J):
            E = om.expected(u, identity)
            for a in range(18):
                for b in range(18):
                    I[idx[a]][idx[b]] += (n - 1) * E[a][b]
        return I
    t0 = om.start(data[0][1], data[0][2])
    t1 = om.start(data[1][1], data[1][2])
    CURRENT = []
    t = om.minimise(T, info, t0 + t1[7:18])
    print('shared LS T %.6f |gradient| %.1e' % (T(t), max(abs(v) for v in om.grad(T, t))))
    kinds = [('f', 0), ('f', 1)] + [('e', i, j) for i, j in PAIRS]
    carried = [[], []]
    for g in range(2):
        for kind in kinds:
            CURRENT = [kind]
            f = lambda v, g=g: T(v[:29], g, v[29:])
            chi, change = conditional(f, t + [0.0])
            print('%d,%-6s %.6f %.6f' % (g + 1, kind_label(kind), chi, change))
            if chi >= 3.841459:
                carried[g].append(kind)
    blocks = []
    for g, (name, (n, x, S)) in enumerate(zip(files, data)):
        rows = [[float(v) for v in line.split()] for line in open(os.path.join(om.FOLDER, name)) if line.strip()]
        _, pairs, SN, GN, m3 = sample_moments([[r[c] for c in om.COLUMNS] for r in rows], om.P)
        CURRENT = carried[g]
        u = split(t)[g]
        blocks.append(om.held_pieces(u + [u[17]] + [0.0] * len(CURRENT), n, x, S, pairs,
                                     robust_gamma(GN, m3, S)))
    n1, n2 = len(carried[0]), len(carried[1])
    place = [list(range(19)) + list(range(38, 38 + n1)), list(range(19, 38)) + list(range(38 + n1, 38 + n1 + n2))]
    q = 38 + n1 + n2
    H = [[0.0] * q for _ in range(q)]
    M = [[0.0] * q for _ in range(q)]
    sc = [0.0] * q
    for (Hg, sg, Mg), idx in zip(blocks, place):
        for a, i in enumerate(idx):
            sc[i] = sg[a]
            for b, j in enumerate(idx):
                H[i][j] = Hg[a][b]
                M[i][j] = Mg[a][b]
    rows = [[1.0 if k == 19 * g + 17 else -1.0 if k == 19 * g + 18 else 0.0 for k in range(q)] for g in (0, 1)]
    for k0 in [6] + list(range(6)):
        rows.append([1.0 if k == k0 else -1.0 if k == 19 + k0 else 0.0 for k in range(q)])
    labels = ['CONSTR %d' % (j + 1) for j in range(9)]
    labels += ['%d,%s' % (g + 1, kind_label(k)) for g in (0, 1) for k in carried[g]]
    print('shared, robust LM test')
    held_tests(H, sc, M, rows, n1 + n2, labels)


if __name__ == '__main__':
    if _argv[1:] == ['shared']:
        shared()
    else:
        main([a for a in _argv[1:] if a != 'gls'] or ['hs9.dat'])
