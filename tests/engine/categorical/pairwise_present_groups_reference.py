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
(central differences).

Two groups, each loading equal across the groups (3 parameters, 3 df):
polychoric_two_group_ml_reference.py's ML fit of correlation structures
(fit_groups) and its robust sandwich and traces (robust), with each
group's Gamma as above.
Case weights (WT=), two groups of complete data: three items coded 1/2,
120 cases in eight patterns, each pattern's cases of weight 1 or 2
(WEIGHTED; group 2 each weight w as 3 - w); each pair's saturated table
of weighted counts gives its correlation as above, and the same fit of
each loading equal across the groups, n_g the group's 120 cases.
Run: python3 pairwise_present_groups_reference.py
"""
import math
from statistics import NormalDist

import polychoric_two_group_ml_reference as groups_reference
from pairwise_sandwich_reference import Phi2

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


def loadings(r):
    r12, r13, r23 = r
    return [math.sqrt(r12 * r13 / r23), math.sqrt(r12 * r23 / r13), math.sqrt(r13 * r23 / r12)]


def main():
    R, G, N = group((0, 1, 2), 1)
    r = [R[i][j] for i, j in PAIRS]
    print("# group 1: r12 %.7f r13 %.7f r23 %.7f, Gamma diagonal %s" % (tuple(r) + (
        " ".join("%.7f" % G[a][a] for a in range(3)),)))
    lam = loadings(r)
    J = []
    for a in range(3):
        up, dn = list(r), list(r)
        up[a] += 1e-6
        dn[a] -= 1e-6
        J.append([(u - d) / 2e-6 for u, d in zip(loadings(up), loadings(dn))])
    se = [math.sqrt(sum(J[a][k] * G[a][b] * J[b][k] for a in range(3) for b in range(3)) / (N - 1))
          for k in range(3)]
    print("# one group: loadings %.7f %.7f %.7f" % tuple(lam))
    print("#   robust SEs %.7f %.7f %.7f" % tuple(se))

    second = group((1, 2, 0), 2)
    fits = [(R, N), second[0::2]]
    gammas = {0: G, 1: second[1]}
    # The reference's robust statistics take each group's Gamma from its
    # pattern list: hand it these.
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


if __name__ == "__main__":
    main()
