#!/usr/bin/env python3
"""Independent two-group LS fit of a one-factor model to the pairwise-
likelihood correlations of bfi_a split in halves (plain Python): group 1
the first 1354 respondents, group 2 the other 1355, as in
pairwise_two_group_reference.py, whose group estimates (the ten
correlations r_g and their covariance V_g = H^-1 J H^-1, H the cells'
cross-products) it takes.

Each group's correlations are a correlation structure, rho_ij = phi_g l_i
l_j with the unit diagonal kept by the residual variances 1 - phi_g l_i^2.
LS minimises
  F = sum_g w_g sum_{i>j} (r_gij - rho_gij)^2,  w_g = (n_g - 1)/(N - G),
the several-group weighting of the groups' LS functions, by Gauss-Newton
with analytic derivatives D_g of the model correlations. The covariance of
the estimates is the LS sandwich of the groups,
  A^-1 (sum_g w_g D_g' Gamma_g D_g) A^-1 / (N - G),  A = sum_g w_g D_g' D_g,
Gamma_g = n_g V_g's correlation block (the group's weight matrix, N times
the covariance of its estimated correlations); with one group it is
(D'D)^-1 D' Gamma D (D'D)^-1 / (N - 1), pairwise_ls_reference.py's.
Two models:
  LA: the loadings free in each group, phi = 1 in both (10 parameters);
  LB: the loadings equal across groups, phi_2 free, phi_1 = 1 (6).
Printed for each: each parameter's estimate and standard error, and the
robust statistics of the run by pairwise_ls_reference.robust_statistics
(W_g the normal-theory weight of each group's correlations at its LS
model, the metric of the printed LS chi-square; the sandwich above stays
the LS weight's; I and B summed with n_g - 1, U's
blocks between the groups joined by I^-1, the residual-based statistic of
the run's parameters, the independence trace sum_g tr(Gamma_g) on 20
correlations) as ratios to the LS chi-square T (scaled / T = df / tr(U
Gamma), adjusted / T = tr(U Gamma) / tr((U Gamma)^2)) and to the
independence chi-square T0 (robust / T0 = 20 / tr(U0 Gamma)). Then LB
again with H minus the Hessian of each half's pairwise likelihood in V_g
(SE=OBSERVED), the estimates unchanged.
Run: python3 pairwise_two_group_ls_reference.py bfi_a.dat   (about a minute)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402
import pairwise_two_group_reference as two  # noqa: E402
import pairwise_ls_reference as ls  # noqa: E402

K = pml.K
NR = len(pml.PAIRS)


def model(th, equal):
    """Each group's model correlations and their derivatives (rows the
    correlations, columns the parameters)."""
    npar = len(th)
    out = []
    for g in range(2):
        if equal:
            lam = [(th[i], i) for i in range(K)]
            phi, at_phi = (1.0, None) if g == 0 else (th[K], K)
        else:
            lam = [(th[g * K + i], g * K + i) for i in range(K)]
            phi, at_phi = 1.0, None
        rho, D = [], []
        for (i, j) in pml.PAIRS:
            (li, ai), (lj, aj) = lam[i], lam[j]
            rho.append(phi * li * lj)
            row = [0.0] * npar
            row[ai] += phi * lj
            row[aj] += phi * li
            if at_phi is not None:
                row[at_phi] += li * lj
            D.append(row)
        out.append((rho, D))
    return out


def fit(r, Gamma, w, equal):
    npar = K + 1 if equal else 2 * K
    th = [-0.5 if i % K == 0 else 0.7 for i in range(2 * K)][:npar]
    if equal:
        th[K] = 1.0
    for _ in range(200):
        A = [[0.0] * npar for _ in range(npar)]
        b = [0.0] * npar
        for g, (rho, D) in enumerate(model(th, equal)):
            for m in range(NR):
                e = r[g][m] - rho[m]
                for a in range(npar):
                    b[a] += w[g] * D[m][a] * e
                    for c in range(npar):
                        A[a][c] += w[g] * D[m][a] * D[m][c]
        Ai = pml.inverse(A)
        step = [sum(Ai[a][c] * b[c] for c in range(npar)) for a in range(npar)]
        th = [x + d for x, d in zip(th, step)]
        if max(abs(d) for d in step) < 1e-13:
            break
    A = [[0.0] * npar for _ in range(npar)]
    B = [[0.0] * npar for _ in range(npar)]
    for g, (rho, D) in enumerate(model(th, equal)):
        GD = [[sum(Gamma[g][m][k] * D[k][a] for k in range(NR)) for a in range(npar)] for m in range(NR)]
        for a in range(npar):
            for c in range(npar):
                A[a][c] += w[g] * sum(D[m][a] * D[m][c] for m in range(NR))
                B[a][c] += w[g] * sum(D[m][a] * GD[m][c] for m in range(NR))
    Ai = pml.inverse(A)
    cov = pml.mul(pml.mul(Ai, B), Ai)
    return th, cov


def main():
    rows = pml.read(sys.argv[1])
    halves = (rows[:two.FIRST], rows[two.FIRST:])
    n = [len(h) for h in halves]
    N, G = sum(n), 2
    r, Gamma, observed = [], [], []
    for g, h in enumerate(halves):
        s, V = two.group_estimates(h)
        r.append(s[:NR])
        Gamma.append([[n[g] * V[a][c] for c in range(NR)] for a in range(NR)])
        print("# group %d (%d cases) correlations: %s" % (g + 1, n[g], " ".join("%.7f" % x for x in s[:NR])))
        Hi = pml.inverse(pml.observed(s, pml.tables(h)))
        Vo = pml.mul(pml.mul(Hi, pml.cross(s, h)), Hi)
        observed.append([[n[g] * Vo[a][c] for c in range(NR)] for a in range(NR)])
    w = [(n[g] - 1) / (N - G) for g in range(G)]
    for label, equal, G_ in (("LA: loadings free in each group", False, Gamma),
                             ("LB: loadings equal, phi_2 free", True, Gamma),
                             ("LB with SE=OBSERVED", True, observed)):
        th, cov = fit(r, G_, w, equal)
        names = (["l%d" % (i + 1) for i in range(K)] + ["phi2"]) if equal else \
            ["l%d_%d" % (g + 1, i + 1) for g in range(2) for i in range(K)]
        print("# %s" % label)
        for a, nm in enumerate(names):
            print("%-6s %.7f %.7f" % (nm, th[a], math.sqrt(cov[a][a] / (N - G))))
        groups = [dict(n=n[g], e=[x - y for x, y in zip(r[g], rho)], D=D, Gamma=G_[g],
                       W=ls.correlation_weight(rho, pml.PAIRS, K))
                  for g, (rho, D) in enumerate(model(th, equal))]
        t1, t2, residual, t0 = ls.robust_statistics(groups, len(th))
        df = G * NR - len(th)
        print("# tr(U Gamma) %.8f  tr((U Gamma)^2) %.8f  independence tr(U0 Gamma) %.8f on %d" %
              (t1, t2, t0, G * NR))
        print("# scaled / T = df / tr %.8f, adjusted / T = tr / tr2 %.8f on %.4f (round %d) df" %
              (df / t1, t1 / t2, t1 * t1 / t2, round(t1 * t1 / t2)))
        print("# residual-based %.6f, robust independence / T0 = df0 / tr0 %.8f" % (residual, G * NR / t0))


if __name__ == "__main__":
    main()
