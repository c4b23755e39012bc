#!/usr/bin/env python3
"""Polychoric correlation structures of pairwise-present data, one group
and two (plain Python), for the MISSING=PAIR tests of the categorical
route.

The data: categorical_zavcalc_test.cpp's pairwise_present_data, three
items coded 1/2 in three blocks of 100 cases, each block lacking one item,
so each pair's 2 x 2 table is the block that holds both of its items
(first item's category first): (V1,V2) 40/20/10/30, (V1,V3) 35/25/5/35,
(V2,V3) 35/15/5/45; 300 cases. The second group (two groups) is its items
in the order V2, V3, V1 with every case twice (600 cases).

Each pair's table is saturated: its maximum likelihood puts the thresholds
at the normal quantiles of its margins and rho where the bivariate normal
quadrant probability Phi2(t_a, t_b, rho) equals the (1,1) share
(bisection). Its variance is the multinomial delta method over the four
cells of the pair's own cases (numerical derivatives of that estimator in
the cell shares; for a saturated table the sandwich and the inverse
information are both this), and the pairs share no case, so their
covariances are 0: Gamma = N diag(var rho), N the group's cases.

One group: the one-factor model is just identified, the loadings
sqrt(r12 r13 / r23), sqrt(r12 r23 / r13), sqrt(r13 r23 / r12), their
robust SEs sqrt(diag(J Gamma J') / (N - 1)) with J = d loading / d r
(central differences); LS of the loadings held equal (the sandwich
(D'D)^-1 D'Gamma D (D'D)^-1, D = 2 l 1, as polychoric_robust_reference.py).

Two groups, each loading equal across the groups (3 parameters, 3 df):
polychoric_two_group_ml_reference.py's ML fit of correlation structures
(fit_groups) and its robust sandwich and traces (robust), with each
group's Gamma as above.
Case weights (WT=), two groups of complete data: three items coded 1/2,
120 cases in eight patterns, each pattern's cases of weight 1 or 2
(WEIGHTED; group 2 each weight w as 3 - w); each pair's saturated table
of weighted counts gives its correlation as above, and the same fit of
each loading equal across the groups, n_g the group's 120 cases; its
robust statistics with each group's Gamma the pairs' joint sandwich
(weighted_gamma), and the AGLS fit on those Gammas (agls).
Run: python3 pairwise_present_groups_reference.py
"""
import math
from statistics import NormalDist

import polychoric_two_group_ml_reference as groups_reference
from pairwise_sandwich_reference import Phi, Phi2, inverse, phi, phi2

# The (1,1), (1,2), (2,1), (2,2) counts of each pair's block.
TABLES = {(0, 1): (40, 20, 10, 30), (0, 2): (35, 25, 5, 35), (1, 2): (35, 15, 5, 45)}
PAIRS = [(0, 1), (0, 2), (1, 2)]


def rho_of(shares):
    """The saturated table's correlation from its four cell shares."""
    p11, p12, p21, _ = shares
    ta = NormalDist().inv_cdf(p11 + p12)
    tb = NormalDist().inv_cdf(p11 + p21)
    lo, hi = -0.999999, 0.999999
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if Phi2(ta, tb, mid) < p11:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def pair_estimate(counts):
    """rho and its delta-method variance over the pair's own cases."""
    n = sum(counts)
    p = [c / n for c in counts]
    r = rho_of(p)
    h = 1e-5
    g = []
    for k in range(4):
        up, dn = list(p), list(p)
        up[k] += h
        dn[k] -= h
        g.append((rho_of(up) - rho_of(dn)) / (2 * h))
    var = sum(g[a] * ((p[a] if a == b else 0.0) - p[a] * p[b]) * g[b] for a in range(4) for b in range(4)) / n
    return r, var


def group(order, copies):
    """The group's correlation matrix, Gamma and N, its items being the
    first group's in `order` and every case taken `copies` times."""
    R = [[1.0] * 3 for _ in range(3)]
    G = [[0.0] * 3 for _ in range(3)]
    N = 300 * copies
    for a, (i, j) in enumerate(PAIRS):
        x, y = sorted((order[i], order[j]))
        counts = TABLES[(x, y)]
        if (x, y) != (order[i], order[j]):  # the pair's items the other way round
            counts = (counts[0], counts[2], counts[1], counts[3])
        r, var = pair_estimate([copies * c for c in counts])
        R[i][j] = R[j][i] = r
        G[a][a] = N * var
    return R, G, N


# Pattern, cases, weight in group 1.
WEIGHTED = [((1, 1, 1), 30, 1), ((1, 1, 2), 10, 2), ((1, 2, 1), 8, 1), ((1, 2, 2), 6, 2), ((2, 1, 1), 7, 2),
            ((2, 1, 2), 9, 1), ((2, 2, 1), 10, 2), ((2, 2, 2), 40, 1)]


def weighted_group(g):
    R = [[1.0] * 3 for _ in range(3)]
    for i, j in PAIRS:
        counts = [0.0] * 4
        for x, n, w in WEIGHTED:
            counts[2 * (x[i] - 1) + (x[j] - 1)] += n * (w if g == 1 else 3 - w)
        R[i][j] = R[j][i] = rho_of([c / sum(counts) for c in counts])
    return R, sum(n for _, n, _ in WEIGHTED)


def weighted_gamma(g):
    """W times the joint sandwich of the three pairs' estimates (t_a, t_b,
    rho): H_p^-1 (sum over cases of w s_p s_q') H_q^-1 at rho, s the
    case's score grad ln P of its cell, H_p = W sum over cells grad P grad
    P' / P, W the weight total."""
    W = sum(n * (w if g == 1 else 3 - w) for _, n, w in WEIGHTED)
    R, _ = weighted_group(g)
    theta, inverse_information = [], []
    for i, j in PAIRS:
        shares = [0.0] * 4
        for x, n, w in WEIGHTED:
            shares[2 * (x[i] - 1) + (x[j] - 1)] += n * (w if g == 1 else 3 - w) / W
        th = (NormalDist().inv_cdf(shares[0] + shares[1]), NormalDist().inv_cdf(shares[0] + shares[2]), R[i][j])
        H = [[W * sum(d[k] * d[m] / P for P, d in cells(th)) for m in range(3)] for k in range(3)]
        theta.append(th)
        inverse_information.append(inverse(H))
    G = [[0.0] * 3 for _ in range(3)]
    for x, n, w in WEIGHTED:
        w = w if g == 1 else 3 - w
        u = []
        for p, (i, j) in enumerate(PAIRS):
            P, d = cells(theta[p])[2 * (x[i] - 1) + (x[j] - 1)]
            u.append(sum(inverse_information[p][2][k] * d[k] / P for k in range(3)))
        for a in range(3):
            for b in range(3):
                G[a][b] += W * n * w * u[a] * u[b]
    return G


def cells(th):
    """The four cells' probabilities (1,1), (1,2), (2,1), (2,2) and their
    gradients in (t_a, t_b, rho)."""
    ta, tb, r = th
    s = math.sqrt(1 - r * r)
    P11 = Phi2(ta, tb, r)
    d11 = [phi(ta) * Phi((tb - r * ta) / s), phi(tb) * Phi((ta - r * tb) / s), phi2(ta, tb, r)]
    da, db = [phi(ta), 0.0, 0.0], [0.0, phi(tb), 0.0]
    return [(P11, d11), (Phi(ta) - P11, [x - y for x, y in zip(da, d11)]),
            (Phi(tb) - P11, [x - y for x, y in zip(db, d11)]),
            (1 - Phi(ta) - Phi(tb) + P11, [y - a - b for a, b, y in zip(da, db, d11)])]


def robust_ses(r, G, N):
    """The just-identified loadings' robust SEs sqrt(diag(J Gamma J') / (N -
    1)), J = d loading / d r by central differences."""
    J = []
    for a in range(3):
        up, dn = list(r), list(r)
        up[a] += 1e-6
        dn[a] -= 1e-6
        J.append([(u - d) / 2e-6 for u, d in zip(loadings(up), loadings(dn))])
    return [math.sqrt(sum(J[a][k] * G[a][b] * J[b][k] for a in range(3) for b in range(3)) / (N - 1))
            for k in range(3)]


def agls(groups, gammas):
    """The AGLS fit of each loading equal across the groups: the minimum of
    sum_g (n_g - 1) e_g' Gamma_g^-1 e_g, e_g = r_g - (l_i l_j), by Newton
    steps on central differences."""
    W = [inverse(G) for G in gammas]

    def T(th):
        out = 0.0
        for (R, N), Wg in zip(groups, W):
            e = [R[i][j] - th[i] * th[j] for i, j in PAIRS]
            out += (N - 1) * sum(e[a] * Wg[a][b] * e[b] for a in range(3) for b in range(3))
        return out

    th, h = [0.8, 0.8, 0.8], 1e-5
    for _ in range(100):
        def at(da, db):
            x = list(th)
            for k, d in (da, db):
                x[k] += d
            return T(x)
        g = [(at((a, h), (a, 0.0)) - at((a, -h), (a, 0.0))) / (2 * h) for a in range(3)]
        H = [[(at((a, h), (b, h)) - at((a, h), (b, -h)) - at((a, -h), (b, h)) + at((a, -h), (b, -h))) / (4 * h * h)
              for b in range(3)] for a in range(3)]
        Hi = inverse(H)
        step = [sum(Hi[a][b] * g[b] for b in range(3)) for a in range(3)]
        th = [x - d for x, d in zip(th, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    return th, T(th)


def loadings(r):
    r12, r13, r23 = r
    return [math.sqrt(r12 * r13 / r23), math.sqrt(r12 * r23 / r13), math.sqrt(r13 * r23 / r12)]


def main():
    R, G, N = group((0, 1, 2), 1)
    r = [R[i][j] for i, j in PAIRS]
    print("# group 1: r12 %.7f r13 %.7f r23 %.7f, Gamma diagonal %s" % (tuple(r) + (
        " ".join("%.7f" % G[a][a] for a in range(3)),)))
    print("# one group: loadings %.7f %.7f %.7f" % tuple(loadings(r)))
    print("#   robust SEs %.7f %.7f %.7f" % tuple(robust_ses(r, G, N)))
    # LS of the three loadings held equal: l^2 the mean of the
    # correlations, its robust SE sqrt(1'Gamma 1 / (36 l^2 (N - 1))).
    l2 = sum(r) / 3
    print("# one group, LS, loadings equal: %.7f robust SE %.7f" %
          (math.sqrt(l2), math.sqrt(sum(map(sum, G)) / (36 * l2 * (N - 1)))))
    groups_reference.GROUP_PATTERNS = [0]
    groups_reference.partition = lambda key: (None, G, None)
    th, se, T, T0 = groups_reference.fit_groups([(R, N)], groups_reference.equal_loading, "ML")
    print("# one group, ML, loadings equal: %.7f SE %.7f chi-square %.6f on 2, independence %.6f on 3" %
          (th[0], se[0], T, T0))
    groups_reference.robust_print([(R, N)], groups_reference.equal_loading, "ML", th, T, T0, 2)

    # The reference's robust statistics take each group's Gamma from its
    # pattern list: it is handed these.
    second = group((1, 2, 0), 2)
    fits = [(R, N), second[0::2]]
    gammas = {0: G, 1: second[1]}
    groups_reference.GROUP_PATTERNS = [0, 1]
    groups_reference.partition = lambda key: (None, gammas[key], None)
    th, se, T, T0 = groups_reference.fit_groups(fits, groups_reference.shared_loadings, "ML")
    print("# two groups, each loading equal across the groups, ML:")
    print("#   loadings %.7f %.7f %.7f" % tuple(th))
    print("#   SEs      %.7f %.7f %.7f" % tuple(se))
    print("#   chi-square %.6f on 3, independence %.6f on 6" % (T, T0))
    groups_reference.robust_print(fits, groups_reference.shared_loadings, "ML", th, T, T0, 3)

    weighted = [weighted_group(1), weighted_group(2)]
    for g, (R, _) in enumerate(weighted):
        print("# weighted group %d: r12 %.7f r13 %.7f r23 %.7f" % (g + 1, R[0][1], R[0][2], R[1][2]))
    th, se, T, T0 = groups_reference.fit_groups(weighted, groups_reference.shared_loadings, "ML")
    print("# weighted groups, each loading equal across the groups, ML:")
    print("#   loadings %.7f %.7f %.7f" % tuple(th))
    print("#   SEs      %.7f %.7f %.7f" % tuple(se))
    print("#   chi-square %.6f on 3, independence %.6f on 6" % (T, T0))
    # Checked with ROBUST too: the weighted Gamma of each group.
    weighted_gammas = {0: weighted_gamma(1), 1: weighted_gamma(2)}
    groups_reference.partition = lambda key: (None, weighted_gammas[key], None)
    R2 = weighted[1][0]
    r2 = [R2[i][j] for i, j in PAIRS]
    print("# weighted group 2 alone: loadings %.7f %.7f %.7f" % tuple(loadings(r2)))
    print("#   robust SEs %.7f %.7f %.7f" % tuple(robust_ses(r2, weighted_gammas[1], 120)))
    groups_reference.robust_print(weighted, groups_reference.shared_loadings, "ML", th, T, T0, 3)
    th, T = agls(weighted, [weighted_gammas[0], weighted_gammas[1]])
    print("# weighted groups by AGLS: loadings %.7f %.7f %.7f, chi-square %.6f on 3" % (tuple(th) + (T,)))


if __name__ == "__main__":
    main()
