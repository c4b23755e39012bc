#!/usr/bin/env python3
"""Independent two-group AGLS fit of a one-factor model to the pairwise-
likelihood correlations and thresholds of bfi_a split in halves (plain
Python): group 1 the first 1354 respondents, group 2 the other 1355.

Each group's 35 estimates s_g (ten correlations, then the 25 thresholds item
by item) and their covariance V_g = H^-1 J H^-1 (H the cells' cross-products,
the default information) come from pairwise_sandwich_reference.py, group by
group. The fit minimises
  T = sum_g c_g (s_g - sigma_g)' V_g^-1 (s_g - sigma_g),  c_g = (n_g - 1)/n_g,
the several-group weighting of the distribution-free function (group g's
share (n_g - 1)/(N - G) of e' Gamma_g^-1 e with Gamma_g = n_g V_g, and the
statistic (N - G) times the pooled function), by Gauss-Newton with central
differences for the Jacobian D; the covariance of the estimates is
(D' W D)^-1, W the block-diagonal c_g V_g^-1.

The model of the latent responses (one factor, the errors uncorrelated):
  group 1: standardised, rho_ij = l_i l_j (factor variance 1, the error
           variances 1 - l_i^2), each threshold its own parameter tau1;
  group 2: x*_i = l_i F + e_i, E F = kappa, Var F = phi, Var e_i = psi_i,
           sigma_i^2 = psi_i + phi l_i^2; its correlations are those of the
           standardised responses, rho_ij = phi l_i l_j / (sigma_i sigma_j),
           its thresholds (tau2 - l_i kappa) / sigma_i, the model thresholds
           whose derivatives DRVGCM writes. The first two thresholds of
           every item are equal in both groups (GCMCON: six categories give
           two equations an item), the other three of group 2 free.
Two models (the equalities enter by shared parameters, not by constraint
rows, so the fit does not share the engine's way of imposing them):
  A: the loadings free in each group, phi = 1 in group 2 (F1 = 1 in both
     groups): 5 + 25 + 5 + 1 + 5 + 15 = 56 parameters, 70 moments, 14 df;
  B: the loadings equal across groups, phi free: 52 parameters, 18 df.
Printed for each: T, the df, then each parameter's estimate and standard
error, then the Wald tests of the model parameters (wald_tests: their
simultaneous processes, each step's cumulative statistic and increment).
For comparison a third fit, C, is B with group 2's correlations
fitted as covariances, rho_ij = phi l_i l_j without the division by
sigma_i sigma_j (the derivatives a covariance structure of group 2 would
take), while its thresholds keep the standardisation: the standardised
responses' correlations are not those covariances unless sigma_i = 1, so C
is not a consistent fit of the model; it shows how far the two readings lie
apart on these data. Then the independence model of both groups (each
group's correlations 0, its thresholds free), and D: B with group 2's
/TCONSTRAINTS (T2,3) - (T3,3) = 0, the tie imposed on group 2's sample
thresholds in its pairwise likelihood and on its threshold parameters
tau2 in the fit (one df more), and the independence model of its
samples (group 2's the tied estimates). Last, a check of the parametrisation:
group 1's sample in both groups gives kappa = 0, phi = 1, psi_i = 1 -
l_i^2, tau2 = tau1, group 1's one-group loadings and twice its one-group
statistic.
With --observed after the data file, only B, each group's sandwich taking
minus the Hessian of its pairwise likelihood for H (SE=OBSERVED), with its
Wald tests.
After each fit the chi-square of its fit indices, which take the
correlations alone (each group's correlation residuals weighted by the
inverse of its correlations' block of V_g, times c_g), with NFI, NNFI and
CFI from it and the independence model's T0 on d0 = 20 df.
Run: python3 pairwise_two_group_reference.py bfi_a.dat [--observed]   (a few minutes)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402

K, C = pml.K, pml.C
NT = K * (C - 1)
FIRST = 1354


def transpose(A):
    return list(map(list, zip(*A)))


def group_estimates(rows, observed=False):
    """The pairwise estimates and H^-1 J H^-1, H the cells' cross-products
    or, with `observed`, minus the Hessian of the pairwise likelihood."""
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    J = pml.cross(theta, rows)
    Hi = pml.inverse(pml.observed(theta, n) if observed else pml.opg(theta, n))
    return theta, pml.mul(pml.mul(Hi, J), Hi)


class Model:
    """The parameter vector and its names; sigma(theta) stacks group 1's 35
    model values and group 2's."""

    def __init__(self, equal_loadings, s1, s2, standardised=True, tie=None):
        self.equal = equal_loadings
        self.standardised = standardised
        # tie = ((k, t), (k', t')): group 2's threshold t' of item k' is
        # its threshold t of item k (both among the free ones, t, t' >= 3).
        self.tie = tie
        names, start = [], []
        for i in range(K):
            names.append("l%d" % (i + 1) if equal_loadings else "l1_%d" % (i + 1))
            start.append(-0.5 if i == 0 else 0.7)
        for k in range(K):
            for t in range(1, C):
                names.append("tau1_%d,%d" % (k + 1, t))
                start.append(s1[pml.tpos(k, t)])
        if not equal_loadings:
            for i in range(K):
                names.append("l2_%d" % (i + 1))
                start.append(-0.5 if i == 0 else 0.7)
        names.append("kappa")
        start.append(0.0)
        if equal_loadings:
            names.append("phi")
            start.append(1.0)
        for i in range(K):
            names.append("psi_%d" % (i + 1))
            start.append(0.5)
        for k in range(K):
            for t in range(3, C):
                if tie is not None and (k, t) == tie[1]:
                    continue
                names.append("tau2_%d,%d" % (k + 1, t))
                start.append(s2[pml.tpos(k, t)])
        self.names, self.start = names, start
        self.at = {nm: a for a, nm in enumerate(names)}

    def sigma(self, th):
        p = self.at
        l1 = [th[p["l%d" % (i + 1)] if self.equal else p["l1_%d" % (i + 1)]] for i in range(K)]
        l2 = l1 if self.equal else [th[p["l2_%d" % (i + 1)]] for i in range(K)]
        kappa = th[p["kappa"]]
        phi = th[p["phi"]] if self.equal else 1.0
        psi = [th[p["psi_%d" % (i + 1)]] for i in range(K)]
        out = [l1[i] * l1[j] for (i, j) in pml.PAIRS]
        out += [th[p["tau1_%d,%d" % (k + 1, t)]] for k in range(K) for t in range(1, C)]
        s = [math.sqrt(psi[i] + phi * l2[i] * l2[i]) for i in range(K)]
        if self.standardised:
            out += [phi * l2[i] * l2[j] / (s[i] * s[j]) for (i, j) in pml.PAIRS]
        else:
            out += [phi * l2[i] * l2[j] for (i, j) in pml.PAIRS]
        for k in range(K):
            for t in range(1, C):
                kk, tt = self.tie[0] if self.tie is not None and (k, t) == self.tie[1] else (k, t)
                tau = th[p["tau1_%d,%d" % (k + 1, t)]] if t <= 2 else th[p["tau2_%d,%d" % (kk + 1, tt)]]
                out.append((tau - l2[k] * kappa) / s[k])
        return out


def fit(model, s, W):
    th = list(model.start)
    npar, n = len(th), len(s)
    h = 1e-6
    for _ in range(100):
        sig = model.sigma(th)
        D = [[0.0] * npar for _ in range(n)]
        for a in range(npar):
            up, dn = list(th), list(th)
            up[a] += h
            dn[a] -= h
            su, sd = model.sigma(up), model.sigma(dn)
            for m in range(n):
                D[m][a] = (su[m] - sd[m]) / (2 * h)
        e = [x - y for x, y in zip(s, sig)]
        DtW = pml.mul(transpose(D), W)
        Bi = pml.inverse(pml.mul(DtW, D))
        g = [sum(DtW[a][m] * e[m] for m in range(n)) for a in range(npar)]
        step = [sum(Bi[a][b] * g[b] for b in range(npar)) for a in range(npar)]
        th = [x + d for x, d in zip(th, step)]
        if max(abs(d) for d in step) < 1e-11:
            break
    e = [x - y for x, y in zip(s, model.sigma(th))]
    T = sum(e[a] * sum(W[a][b] * e[b] for b in range(n)) for a in range(n))
    return th, Bi, T


def covariance_chisquare(m, th, parts):
    """The chi-square of the fit indices, which take the correlations
    alone: sum_g c_g e_g' (V_g's correlations block)^-1 e_g at the
    estimates, e_g group g's correlation residuals; parts holds each
    group's (c_g, s_g, V_g) in order."""
    sig = m.sigma(th)
    nc, q = len(pml.PAIRS), 0.0
    for g, (c, s, V) in enumerate(parts):
        e = [s[a] - sig[g * pml.NPAR + a] for a in range(nc)]
        Vi = pml.inverse([[V[a][b] for b in range(nc)] for a in range(nc)])
        q += c * sum(e[a] * Vi[a][b] * e[b] for a in range(nc) for b in range(nc))
    return q


def indices(q, T0, df, d0):
    """NFI, NNFI and CFI of the fit indices' chi-square q."""
    return 1 - q / T0, (T0 - d0 * q / df) / (T0 - d0), 1 - (q - df) / (T0 - d0)


def block_weight(V1, V2, c1, c2):
    A, B = pml.inverse(V1), pml.inverse(V2)
    n1, n = len(A), len(A) + len(B)
    W = [[0.0] * n for _ in range(n)]
    for a in range(n1):
        for b in range(n1):
            W[a][b] = c1 * A[a][b]
    for a in range(len(B)):
        for b in range(len(B)):
            W[n1 + a][n1 + b] = c2 * B[a][b]
    return W


def observed_b(g1, g2):
    """Model B with each group's sandwich of the observed information (the
    run's SE=OBSERVED)."""
    s1, V1 = group_estimates(g1, True)
    s2, V2 = group_estimates(g2, True)
    c1, c2 = (len(g1) - 1) / len(g1), (len(g2) - 1) / len(g2)
    m = Model(True, s1, s2)
    th, cov, T = fit(m, s1 + s2, block_weight(V1, V2, c1, c2))
    print("# B with the observed information: T %.6f  df %d" % (T, 2 * pml.NPAR - len(th)))
    for a, nm in enumerate(m.names):
        print("%-10s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a])))
    wald_tests(m, th, cov)
    T0 = c1 * one_independence(s1, V1) + c2 * one_independence(s2, V2)
    print("# independence with the observed information: T %.6f  df %d" % (T0, 2 * len(pml.PAIRS)))
    q = covariance_chisquare(m, th, ((c1, s1, V1), (c2, s2, V2)))
    print("# fit indices' chi-square %.6f: NFI NNFI CFI %.6f %.6f %.6f" %
          ((q,) + indices(q, T0, 2 * pml.NPAR - len(th), 2 * len(pml.PAIRS))))


def main():
    rows = pml.read(sys.argv[1])
    g1, g2 = rows[:FIRST], rows[FIRST:]
    n1, n2 = len(g1), len(g2)
    if sys.argv[2:] == ["--observed"]:
        observed_b(g1, g2)
        return
    s1, V1 = group_estimates(g1)
    s2, V2 = group_estimates(g2)
    print("# groups of %d and %d cases" % (n1, n2))
    for name, s, V in (("group 1", s1, V1), ("group 2", s2, V2)):
        print("# %s pairwise-likelihood estimates and se (correlations, then thresholds)" % name)
        for a in range(pml.NPAR):
            print("%2d %.7f %.7f" % (a + 1, s[a], math.sqrt(V[a][a])))
    c1, c2 = (n1 - 1) / n1, (n2 - 1) / n2
    W = block_weight(V1, V2, c1, c2)
    T0 = c1 * one_independence(s1, V1) + c2 * one_independence(s2, V2)
    for label, equal, standardised in (("A: loadings free in each group, phi = 1", False, True),
                                       ("B: loadings equal across groups, phi free", True, True),
                                       ("C: B with group 2's correlations as covariances", True, False)):
        m = Model(equal, s1, s2, standardised)
        th, cov, T = fit(m, s1 + s2, W)
        print("# %s: T %.6f  df %d" % (label, T, 2 * pml.NPAR - len(th)))
        for a, nm in enumerate(m.names):
            print("%-10s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a])))
        wald_tests(m, th, cov)
        q = covariance_chisquare(m, th, ((c1, s1, V1), (c2, s2, V2)))
        print("# fit indices' chi-square %.6f: NFI NNFI CFI %.6f %.6f %.6f" %
              ((q,) + indices(q, T0, 2 * pml.NPAR - len(th), 2 * len(pml.PAIRS))))
    # The independence model of the two groups: each group's correlations 0
    # and its thresholds free (the equalities across groups, like the
    # model's own, are not the baseline's): the sum of the groups' closed
    # forms, each weighted by c_g, on 20 df (T0 above).
    print("# independence: T %.6f  df %d" % (T0, 2 * len(pml.PAIRS)))
    # Group 2's /TCONSTRAINTS (T2,3) - (T3,3) = 0: its pairwise likelihood
    # under the tie (the sandwich at those estimates), and model B with the
    # two thresholds one parameter of group 2, one df more.
    tied = tie_in_group(g2, pml.tpos(1, 3), pml.tpos(2, 3))
    Jt = pml.cross(tied, g2)
    Hti = pml.inverse(pml.opg(tied, pml.tables(g2)))
    Vt = pml.mul(pml.mul(Hti, Jt), Hti)
    print("# group 2 under (T2,3) = (T3,3): pairwise-likelihood estimates (correlations, then thresholds)")
    for a in range(pml.NPAR):
        print("%2d %.7f" % (a + 1, tied[a]))
    m = Model(True, s1, tied, True, ((1, 3), (2, 3)))
    th, cov, T = fit(m, s1 + tied, block_weight(V1, Vt, c1, c2))
    print("# D: B with group 2's (T2,3) = (T3,3): T %.6f  df %d" % (T, 2 * pml.NPAR - len(th)))
    for a, nm in enumerate(m.names):
        print("%-10s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a])))
    # D's independence model: group 2's tied estimates with their sandwich.
    T0 = c1 * one_independence(s1, V1) + c2 * one_independence(tied, Vt)
    print("# D independence: T %.6f  df %d" % (T0, 2 * len(pml.PAIRS)))
    q = covariance_chisquare(m, th, ((c1, s1, V1), (c2, tied, Vt)))
    print("# D fit indices' chi-square %.6f: NFI NNFI CFI %.6f %.6f %.6f" %
          ((q,) + indices(q, T0, 2 * pml.NPAR - len(th), 2 * len(pml.PAIRS))))
    # The check of the parametrisation: with group 1's sample in both groups
    # model B reaches kappa = 0, phi = 1, psi_i = 1 - l_i^2 and tau2 = tau1,
    # and T is twice group 1's one-group AGLS statistic (c_1 times the
    # function of pairwise_agls_reference.py's fit, here of the first half).
    m = Model(True, s1, s1)
    th, _, T = fit(m, s1 + s1, block_weight(V1, V1, c1, c1))
    one, _, F1 = pml_agls(s1, V1)
    at = m.at
    worst = max([abs(th[at["kappa"]]), abs(th[at["phi"]] - 1.0)] +
                [abs(th[at["psi_%d" % (i + 1)]] - (1.0 - th[at["l%d" % (i + 1)]] ** 2)) for i in range(K)] +
                [abs(th[at["tau2_%d,%d" % (k + 1, t)]] - th[at["tau1_%d,%d" % (k + 1, t)]])
                 for k in range(K) for t in range(3, C)] +
                [abs(th[at["l%d" % (i + 1)]] - one[i]) for i in range(K)])
    print("# check: group 1 twice: max |deviation| %.2e, T - 2 c_1 F_1 %.2e" % (worst, T - 2 * c1 * F1))


def stepwise(names, d, W):
    """The simultaneous Wald process: the set S grows by the element whose
    addition raises d_S' W_SS^-1 d_S least; each step's name, cumulative
    statistic and increment, to the end (the run stops at the first
    significant step)."""
    chosen, out, before = [], [], 0.0
    while len(chosen) < len(d):
        best = None
        for j in range(len(d)):
            if j in chosen:
                continue
            S = chosen + [j]
            Wi = pml.inverse([[W[a][b] for b in S] for a in S])
            t = sum(d[a] * Wi[x][y] * d[b] for x, a in enumerate(S) for y, b in enumerate(S))
            if best is None or t < best[1]:
                best = (j, t)
        chosen.append(best[0])
        out.append((names[best[0]], best[1], best[1] - before))
        before = best[1]
    return out


def wald_tests(m, th, cov):
    """The Wald tests of the model parameters, the thresholds left out of
    the tests but their sampling variability in the covariance (D' W D)^-1
    of every estimate. Equality across the groups: group 1's error
    variances 1 - l_i^2 (the values of its correlation structure, which
    enter with no variance of their own) against group 2's psi_i, and with
    the loadings free in each group l1_i - l2_i; d the differences, W =
    C' cov C. Dropping: the model parameters of both groups, d = theta, W
    = cov (with the loadings free also the a priori process of group 2's
    psi_1 then l2_1)."""
    at, n = m.at, len(th)
    names, d, contrasts = [], [], []
    for i in range(K):
        l = th[at[("l%d" if m.equal else "l1_%d") % (i + 1)]]
        c = [0.0] * n
        c[at["psi_%d" % (i + 1)]] = -1.0
        names.append("E%d" % (i + 1))
        d.append(1.0 - l * l - th[at["psi_%d" % (i + 1)]])
        contrasts.append(c)
    if not m.equal:
        for i in range(K):
            a, b = at["l1_%d" % (i + 1)], at["l2_%d" % (i + 1)]
            c = [0.0] * n
            c[a], c[b] = 1.0, -1.0
            names.append("l_%d" % (i + 1))
            d.append(th[a] - th[b])
            contrasts.append(c)
    W = [[sum(u[x] * cov[x][y] * v[y] for x in range(n) if u[x] for y in range(n) if v[y]) for v in contrasts]
         for u in contrasts]
    print("# Wald equality across the groups: step, cumulative, increment")
    for nm, t, inc in stepwise(names, d, W):
        print("%-10s %.6f %.6f" % (nm, t, inc))
    if not m.equal:
        # The a priori process of dropping group 2's psi_1, then its l2_1.
        S = [at["psi_1"], at["l2_1"]]
        print("# Wald a priori drop: cumulative")
        for k in (1, 2):
            Wi = pml.inverse([[cov[a][b] for b in S[:k]] for a in S[:k]])
            t = sum(th[a] * Wi[x][y] * th[b] for x, a in enumerate(S[:k]) for y, b in enumerate(S[:k]))
            print("%-10s %.6f" % (m.names[S[k - 1]], t))
    model = [a for a, nm in enumerate(m.names) if not nm.startswith("tau")]
    d = [th[a] for a in model]
    W = [[cov[a][b] for b in model] for a in model]
    print("# Wald drop of the model parameters: step, cumulative, increment")
    for nm, t, inc in stepwise([m.names[a] for a in model], d, W):
        print("%-10s %.6f %.6f" % (nm, t, inc))


def one_independence(s, V):
    """The one-group independence function of pairwise_agls_reference.py."""
    import pairwise_agls_reference as one

    npair = len(pml.PAIRS)
    return one.independence(s, pml.inverse(V), npair, pml.NPAR - npair)


def tie_in_group(rows, p, q):
    """The pairwise-likelihood maximum with estimates p and q equal."""
    import pairwise_agls_reference as one

    return one.tied_estimates(rows, pml.tables(rows), p, q)


def pml_agls(s, V):
    """The one-group AGLS fit of pairwise_agls_reference.py."""
    import pairwise_agls_reference as one

    npair = len(pml.PAIRS)
    return one.agls(s, pml.inverse(V), pml.K, pml.PAIRS, pml.NPAR - npair)


if __name__ == "__main__":
    main()
