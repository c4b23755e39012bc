#!/usr/bin/env python3
"""Independent AGLS fits of a one-factor model to bfi_a's pairwise-
likelihood correlations alone (ANALYSIS=CORRELATION, the thresholds not
among the moments), in one group and in two halves (plain Python).

Each sample's estimates r (ten correlations) and their covariance V (the
correlations' block of H^-1 J H^-1, H the cells' cross-products, the
default information) come from pairwise_sandwich_reference.py; the halves
(the first 1354 respondents, then 1355) as in
pairwise_two_group_reference.py. The weight matrix of a sample of n cases
is Gamma = n V, so the distribution-free statistic is
  T = sum_g (n_g - 1) e_g' Gamma_g^-1 e_g = sum_g c_g e_g' V_g^-1 e_g,
  c_g = (n_g - 1)/n_g,
e_g = r_g - rho_g, the several-group weighting of the groups' functions
(one group: (N - 1) F). Gauss-Newton with analytic derivatives D_g of the
model correlations rho_gij = phi_g l_i l_j (the unit diagonal kept by the
error variances 1 - phi_g l_i^2); the covariance of the estimates is
(sum_g c_g D_g' V_g^-1 D_g)^-1. The independence model (the correlations
0) has T0 = sum_g c_g r_g' V_g^-1 r_g.
Fits:
  one group: the five loadings, phi = 1;
  LA: the loadings free in each half, phi = 1 in both (10 parameters);
  LB: the loadings equal across the halves, phi_2 free, phi_1 = 1 (6).
Printed for each: T on its df, T0 on its df, each parameter's estimate and
standard error. The one-group loadings, their standard errors and T are
also those of pairwise_agls_reference.py's fit with the thresholds as free
parameters (their derivatives the identity, so their block drops out as
the Schur complement): printed as a check.
Run: python3 pairwise_correlation_agls_reference.py bfi_a.dat   (a few minutes)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402
import pairwise_two_group_reference as two  # noqa: E402
import pairwise_two_group_ls_reference as lsg  # noqa: E402
import pairwise_agls_reference as one  # noqa: E402

K = pml.K
NR = len(pml.PAIRS)


def one_group_model(th):
    rho, D = [], []
    for (i, j) in pml.PAIRS:
        rho.append(th[i] * th[j])
        row = [0.0] * K
        row[i] += th[j]
        row[j] += th[i]
        D.append(row)
    return [(rho, D)]


def fit(r, Wg, model, npar, start):
    """Gauss-Newton on sum_g e_g' Wg_g e_g; returns the estimates, their
    covariance and the minimum."""
    th = list(start)
    for _ in range(200):
        A = [[0.0] * npar for _ in range(npar)]
        b = [0.0] * npar
        for g, (rho, D) in enumerate(model(th)):
            e = [x - y for x, y in zip(r[g], rho)]
            We = [sum(Wg[g][m][k] * e[k] for k in range(NR)) for m in range(NR)]
            WD = [[sum(Wg[g][m][k] * D[k][a] for k in range(NR)) for a in range(npar)] for m in range(NR)]
            for a in range(npar):
                b[a] += sum(D[m][a] * We[m] for m in range(NR))
                for c in range(npar):
                    A[a][c] += sum(D[m][a] * WD[m][c] for m in range(NR))
        Ai = pml.inverse(A)
        step = [sum(Ai[a][c] * b[c] for c in range(npar)) for a in range(npar)]
        th = [x + d for x, d in zip(th, step)]
        if max(abs(d) for d in step) < 1e-13:
            break
    T = 0.0
    for g, (rho, D) in enumerate(model(th)):
        e = [x - y for x, y in zip(r[g], rho)]
        T += sum(e[m] * sum(Wg[g][m][k] * e[k] for k in range(NR)) for m in range(NR))
    return th, Ai, T


def independence(r, Wg):
    return sum(sum(r[g][m] * sum(Wg[g][m][k] * r[g][k] for k in range(NR)) for m in range(NR))
               for g in range(len(r)))


def report(label, names, th, cov, T, df, T0, df0):
    print("# %s: T %.6f  df %d  independence T0 %.6f  df %d" % (label, T, df, T0, df0))
    for a, nm in enumerate(names):
        print("%-6s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a])))


def main():
    rows = pml.read(sys.argv[1])
    # One group.
    N = len(rows)
    s, V = two.group_estimates(rows)
    W = [[(N - 1) / N * x for x in row] for row in pml.inverse([row[:NR] for row in V[:NR]])]
    th, cov, T = fit([s[:NR]], [W], one_group_model, K, [-0.5] + [0.7] * (K - 1))
    report("one group (%d cases)" % N, ["l%d" % (i + 1) for i in range(K)], th, cov, T, NR - K,
           independence([s[:NR]], [W]), NR)
    est, cov_t, F = one.agls(s, pml.inverse(V), K, pml.PAIRS, pml.NPAR - NR)
    print("# check against the thresholds as parameters: max |loading| %.2e, max |se| %.2e, T %.2e" %
          (max(abs(a - b) for a, b in zip(th, est[:K])),
           max(abs(math.sqrt(cov[a][a]) - math.sqrt(cov_t[a][a] * N / (N - 1))) for a in range(K)),
           abs(T - (N - 1) * F / N)))
    # Two halves.
    halves = (rows[:two.FIRST], rows[two.FIRST:])
    r, Wg = [], []
    for h in halves:
        n = len(h)
        sg, Vg = two.group_estimates(h)
        r.append(sg[:NR])
        Wg.append([[(n - 1) / n * x for x in row] for row in pml.inverse([row[:NR] for row in Vg[:NR]])])
    T0 = independence(r, Wg)
    for label, equal in (("LA: loadings free in each group", False), ("LB: loadings equal, phi_2 free", True)):
        npar = K + 1 if equal else 2 * K
        start = [-0.5 if i % K == 0 else 0.7 for i in range(2 * K)][:npar]
        if equal:
            start[K] = 1.0
        th, cov, T = fit(r, Wg, lambda t, e=equal: lsg.model(t, e), npar, start)
        names = (["l%d" % (i + 1) for i in range(K)] + ["phi2"]) if equal else \
            ["l%d_%d" % (g + 1, i + 1) for g in range(2) for i in range(K)]
        report(label, names, th, cov, T, 2 * NR - npar, T0, 2 * NR)


if __name__ == "__main__":
    main()
