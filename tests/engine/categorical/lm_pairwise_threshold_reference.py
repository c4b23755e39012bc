#!/usr/bin/env python3
"""Independent LM tests of the AGLS fits with the thresholds as parameters
(plain Python): the fits of pairwise_agls_reference.py (bfi_a, one group)
and pairwise_two_group_reference.py (bfi_a in halves), each expanded by
the tested parameters at their fixed values.

At a fit's estimates theta (the tested parameters at 0, or a released
equality's two parameters at their common value) the expanded model's
Jacobian D (central differences over every parameter, the thresholds
included), e = s - sigma and the weight W of the fit give
  g = D' W e,  I = D' W D,
and the LM statistic of a set S of tested parameters is g' I^-1 g over
the model's free parameters with S added (the free ones' g is 0 at the
fit), so the thresholds' sampling variability enters through their rows
of I. A released equality is a difference added to the second of its
parameters, 0 at the fit, so that the shared parameter moves both while
the difference is not among S. Printed for each tested parameter its
univariate statistic, then the forward stepwise process (each step adds
the candidate that raises the joint statistic most: step, cumulative,
increment): of the candidates, over the univariately significant ones
until an increment is below 3.841459 (p = 0.05 at 1 df); of the released
equalities, over all of them while one can still enter (its variance given
those entered not 0).

One group: the fit with the loadings of A2 and A3 equal and T3,1 = T2,1 +
0.2 (W = V^-1 of the constrained pairwise estimates, the run's statistic
(N - 1)/N times this one); the candidates the ten error covariances (the
correlation structure's rho_ij = l_i l_j + c_ij) and the release of the
equality (A3's loading less A2's).
Two groups: models A and B with W = the block c_g V_g^-1 (T itself is the
run's statistic); the candidates each group's ten error covariances (group
2's standardised: (phi l_i l_j + c_ij) / (s_i s_j), s_i unchanged), and in
B each loading's release in group 2 (its loading less group 1's). The
releases are tested apart from the error covariances, as the run's test of
its constraints is.
With --observed after the data file (SE=OBSERVED), each sandwich H^-1 J
H^-1 takes minus the Hessian of its pairwise likelihood for H (central
differences of its gradient, the thresholds' constraint not entering it,
as the cross-products do not), and only model B of the two groups runs.
The fit's information stays D' W D: the observed information changes the
weight W and so the fit, not the form of the test.
Run: python3 lm_pairwise_threshold_reference.py bfi_a.dat [--observed]   (several minutes)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402
import pairwise_agls_reference as one  # noqa: E402
import pairwise_two_group_reference as two  # noqa: E402

K = pml.K
PAIRS = pml.PAIRS
NPAIR = len(PAIRS)
CHI95 = 3.841459


def jacobian(sigma, th, h=1e-6):
    cols = []
    for a in range(len(th)):
        up, dn = list(th), list(th)
        up[a] += h
        dn[a] -= h
        su, sd = sigma(up), sigma(dn)
        cols.append([(x - y) / (2 * h) for x, y in zip(su, sd)])
    return [list(r) for r in zip(*cols)]


def lm_terms(sigma, th, s, W):
    D = jacobian(sigma, th)
    e = [x - y for x, y in zip(s, sigma(th))]
    DtW = pml.mul(one.transpose(D), W)
    g = [sum(DtW[a][m] * e[m] for m in range(len(e))) for a in range(len(th))]
    return g, pml.mul(DtW, D)


def joint(g, I, free, S):
    idx = free + S
    Ii = pml.inverse([[I[a][b] for b in idx] for a in idx])
    return sum(g[a] * Ii[x][y] * g[b] for x, a in enumerate(idx) for y, b in enumerate(idx))


def conditional(I, given, c):
    """I_cc less I_cG I_GG^-1 I_Gc."""
    Ii = pml.inverse([[I[a][b] for b in given] for a in given])
    return I[c][c] - sum(I[c][a] * Ii[x][y] * I[b][c] for x, a in enumerate(given) for y, b in enumerate(given))


def report(names, g, I, nfree, scale, released=False):
    free = list(range(nfree))
    cands = list(range(nfree, len(g)))
    print("# univariate: candidate, statistic")
    steps = []
    for c in cands:
        t = scale * joint(g, I, free, [c])
        print("%-12s %.6f" % (names[c - nfree], t))
        if released or t >= CHI95:
            steps.append(c)
    print("# stepwise: step, cumulative, increment")
    chosen, before = [], 0.0
    while True:
        able = [c for c in steps if c not in chosen and conditional(I, free + chosen, c) > 1e-9 * I[c][c]]
        if not able:
            break
        best = max((scale * joint(g, I, free, chosen + [c]), c) for c in able)
        if not released and best[0] - before < CHI95:
            break
        chosen.append(best[1])
        print("%-12s %.6f %.6f" % (names[best[1] - nfree], best[0], best[0] - before))
        before = best[0]


def one_group(rows, observed=False):
    N = len(rows)
    n = pml.tables(rows)
    p, q = pml.tpos(1, 1), pml.tpos(2, 1)
    b = -0.2
    s = one.tied_estimates(rows, n, p, q, b)
    J = pml.cross(s, rows)
    Hi = pml.inverse(pml.observed(s, n) if observed else pml.opg(s, n))
    V = pml.mul(pml.mul(Hi, J), Hi)
    W = pml.inverse(V)
    nthr = pml.NPAR - NPAIR
    shared = [t if t < q - NPAIR else t - 1 for t in range(nthr)]
    shared[q - NPAIR] = p - NPAIR
    offsets = [0.0] * nthr
    offsets[q - NPAIR] = -b
    tie = [0, 1, 1, 2, 3]
    k = K - 1
    est, _, F = one.agls(s, W, k, PAIRS, nthr, tie=tie, thresholds=shared, offsets=offsets)
    print("# one group, A2 = A3 and T3,1 = T2,1 + 0.2: (N - 1) F / N %.6f" % ((N - 1) * F / N))
    print("# loadings " + " ".join("%.7f" % est[tie[i]] for i in range(K)))
    nfree = len(est)
    names = ["E%d,E%d" % (j + 1, i + 1) for (i, j) in PAIRS]

    def sigma(th):
        lam = [th[tie[i]] for i in range(K)]
        lam[2] += th[nfree + NPAIR]  # A3's loading released
        out = [lam[i] * lam[j] + th[nfree + m] for m, (i, j) in enumerate(PAIRS)]
        return out + [th[k + shared[t]] + offsets[t] for t in range(nthr)]

    th = list(est) + [0.0] * (NPAIR + 1)
    g, I = lm_terms(sigma, th, s, W)
    E = list(range(nfree)) + [nfree + NPAIR]
    report(["V3,F1"], [g[a] for a in E], [[I[a][b] for b in E] for a in E], nfree, (N - 1) / N, True)
    E = list(range(nfree + NPAIR))
    report(names, [g[a] for a in E], [[I[a][b] for b in E] for a in E], nfree, (N - 1) / N)


class Expanded:
    """A two-group model of pairwise_two_group_reference.py with the tested
    parameters after its own: ('E', group, m) an error covariance of pair
    m, ('L', i) the difference of group 2's loading of item i from group
    1's."""

    def __init__(self, model, th, cands):
        self.m, self.cands, self.n = model, cands, len(th)
        self.start = list(th)
        self.start += [0.0] * len(cands)

    def sigma(self, th):
        m, at = self.m, self.m.at
        l1 = [th[at["l%d" % (i + 1)] if m.equal else at["l1_%d" % (i + 1)]] for i in range(K)]
        l2 = list(l1) if m.equal else [th[at["l2_%d" % (i + 1)]] for i in range(K)]
        c1, c2 = [0.0] * NPAIR, [0.0] * NPAIR
        for a, c in enumerate(self.cands):
            if c[0] == "L":
                l2[c[1]] += th[self.n + a]
            else:
                (c1 if c[1] == 1 else c2)[c[2]] = th[self.n + a]
        kappa = th[at["kappa"]]
        phi = th[at["phi"]] if m.equal else 1.0
        psi = [th[at["psi_%d" % (i + 1)]] for i in range(K)]
        out = [l1[i] * l1[j] + c1[x] for x, (i, j) in enumerate(PAIRS)]
        out += [th[at["tau1_%d,%d" % (k + 1, t)]] for k in range(K) for t in range(1, pml.C)]
        sd = [(psi[i] + phi * l2[i] * l2[i]) ** 0.5 for i in range(K)]
        out += [(phi * l2[i] * l2[j] + c2[x]) / (sd[i] * sd[j]) for x, (i, j) in enumerate(PAIRS)]
        for k in range(K):
            for t in range(1, pml.C):
                tau = th[at["tau1_%d,%d" % (k + 1, t)]] if t <= 2 else th[at["tau2_%d,%d" % (k + 1, t)]]
                out.append((tau - l2[k] * kappa) / sd[k])
        return out


def two_groups(rows, observed=False):
    g1, g2 = rows[:two.FIRST], rows[two.FIRST:]
    s1, V1 = two.group_estimates(g1, observed)
    s2, V2 = two.group_estimates(g2, observed)
    c1, c2 = (len(g1) - 1) / len(g1), (len(g2) - 1) / len(g2)
    W = two.block_weight(V1, V2, c1, c2)
    models = (("A: loadings free", False), ("B: loadings equal", True))
    for label, equal in models[1:] if observed else models:
        model = two.Model(equal, s1, s2)
        th, _, T = two.fit(model, s1 + s2, W)
        print("# two groups, %s: T %.6f" % (label, T))
        cands = [("E", g, x) for g in (1, 2) for x in range(NPAIR)]
        names = ["%d,E%d,E%d" % (g, j + 1, i + 1) for g in (1, 2) for (i, j) in PAIRS]
        if equal:
            cands += [("L", i) for i in range(K)]
            names += ["2,V%d,F1" % (i + 1) for i in range(K)]
        x = Expanded(model, th, cands)
        g, I = lm_terms(x.sigma, x.start, s1 + s2, W)
        if equal:
            # The equalities apart from the error covariances.
            n = len(th)
            E = list(range(n)) + list(range(n + 2 * NPAIR, len(g)))
            gE = [g[a] for a in E]
            IE = [[I[a][b] for b in E] for a in E]
            report(names[2 * NPAIR:], gE, IE, n, 1.0, True)
            E = list(range(n + 2 * NPAIR))
            g, I = [g[a] for a in E], [[I[a][b] for b in E] for a in E]
        report(names[:2 * NPAIR], g, I, len(th), 1.0)


def main():
    rows = pml.read(sys.argv[1])
    observed = sys.argv[2:] == ["--observed"]
    if observed:
        print("# SE=OBSERVED: H minus the Hessian of each pairwise likelihood")
    one_group(rows, observed)
    two_groups(rows, observed)


if __name__ == "__main__":
    main()
