#!/usr/bin/env python3
"""Offline reference of the LM test of the hs9 model (three correlated
factors of variance 1, each test loading on one factor) fitted by AGLS as
a correlation structure to hs9.dat (plain python, no numpy).

The fit is agls_correlation_reference.py's (its Gauss-Newton): r the 36
sample correlations below the diagonal, Gamma their asymptotic covariance
from the standardised fourth moments (divisor N), F = (r - rho)' Gamma^-1
(r - rho) minimised over the 9 loadings and 3 factor correlations by
Gauss-Newton, T = (N - 1) F. The test is the score test of that function
at its minimum: over the 12 parameters and the 18 cross loadings
(rho_ij = sum_fg lambda_if phi_fg lambda_jg, the error variances following
from the unit diagonal), with n = N - 1,
  g = Delta' Gamma^-1 e  (e = r - rho, half of -dF/dtheta),
  I = Delta' Gamma^-1 Delta,
each candidate c's statistic is n g_c^2 / (I_cc - I_cF I_FF^-1 I_Fc) and
its parameter change g_c / (I_cc - I_cF I_FF^-1 I_Fc) (F the 12 model
parameters, whose g is 0). The stepwise multivariate test adds, among the
candidates significant at 0.05 alone, the one that raises
n g_A' (L I L')_AA^-1 g_A most, L I L' the candidates' information
conditional on F.
Run as: lm_agls_correlation_reference.py [path of hs9.dat]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
import agls_correlation_reference as agls  # noqa: E402

CHI1_05 = 3.841459


def main():
    N, mean, m2, sd, U, R = agls.sample(sys.argv[1] if len(sys.argv) > 1 else None)
    p = len(mean)
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    W = agls.inverse(agls.correlations_gamma(N, U, R, pairs))
    r = [R[i][j] for (i, j) in pairs]
    factor = [i // 3 for i in range(p)]
    fpairs = [(1, 0), (2, 0), (2, 1)]
    # The candidates: each variable's loadings on the other two factors.
    cross = [(i, f) for i in range(p) for f in range(3) if f != factor[i]]
    npar = 12 + len(cross)

    def phi(t, f, g):
        if f == g:
            return 1.0
        return t[9 + fpairs.index((max(f, g), min(f, g)))]

    def rho_and_delta(t):
        """Model correlations and their derivatives over the 12 parameters
        and the cross loadings (t[12 + c], held at 0 in the fit)."""
        lam = [[0.0] * 3 for _ in range(p)]
        for i in range(p):
            lam[i][factor[i]] = t[i]
        for c, (i, f) in enumerate(cross):
            lam[i][f] = t[12 + c]
        rho, D = [], []
        for (i, j) in pairs:
            rho.append(sum(lam[i][f] * phi(t, f, g) * lam[j][g] for f in range(3) for g in range(3)))
            d = [0.0] * npar

            def at(k, f):
                return k if f == factor[k] else 12 + cross.index((k, f))

            for f in range(3):
                d[at(i, f)] += sum(phi(t, f, g) * lam[j][g] for g in range(3))
                d[at(j, f)] += sum(lam[i][g] * phi(t, g, f) for g in range(3))
            for x, (f, g) in enumerate(fpairs):
                d[9 + x] += lam[i][f] * lam[j][g] + lam[i][g] * lam[j][f]
            D.append(d)
        return rho, D

    theta = [0.7] * 9 + [0.4, 0.4, 0.4] + [0.0] * len(cross)
    theta = agls.gauss_newton(r, W, rho_and_delta, theta, 12)
    rho, D = rho_and_delta(theta)
    e = [r[x] - rho[x] for x in range(q)]
    We = [sum(W[x][y] * e[y] for y in range(q)) for x in range(q)]
    T = (N - 1) * sum(e[x] * We[x] for x in range(q))
    print("# AGLS T %.6f on %d df" % (T, q - 12))
    WD = [[sum(W[x][y] * D[y][c] for y in range(q)) for c in range(npar)] for x in range(q)]
    I = [[sum(D[x][b] * WD[x][c] for x in range(q)) for c in range(npar)] for b in range(npar)]
    g = [sum(D[x][b] * We[x] for x in range(q)) for b in range(npar)]
    print("# max |g| of the model's parameters %.2e" % max(abs(v) for v in g[:12]))
    IFi = agls.inverse([row[:12] for row in I[:12]])
    # The candidates' information conditional on the model's parameters.
    C = [[I[12 + a][12 + b] - sum(I[12 + a][u] * IFi[u][v] * I[v][12 + b] for u in range(12) for v in range(12))
          for b in range(len(cross))] for a in range(len(cross))]
    n = N - 1
    names = ["V%d,F%d" % (i + 1, f + 1) for (i, f) in cross]
    chi = []
    print("# candidate chi-square change")
    for a, nm in enumerate(names):
        gc = g[12 + a]
        chi.append(n * gc * gc / C[a][a])
        print("%-6s %.6f %.6f" % (nm, chi[-1], gc / C[a][a]))
    stepwise(C, g[12:], chi, n, names, agls.inverse)


def stepwise(C, gc, chi, n, names, inverse):
    """The stepwise multivariate test over the candidates significant
    alone: C their conditional information, gc their gradient, chi their
    univariate statistics; prints each step."""
    pool = [a for a in range(len(gc)) if chi[a] > CHI1_05]
    chosen, total = [], 0.0
    print("# step candidate cumulative increment")
    while pool:
        best = None
        for a in pool:
            A = chosen + [a]
            Ci = inverse([[C[u][v] for v in A] for u in A])
            val = n * sum(gc[u] * Ci[x][y] * gc[v] for x, u in enumerate(A) for y, v in enumerate(A))
            if best is None or val > best[1]:
                best = (a, val)
        inc = best[1] - total
        if inc < CHI1_05:
            break
        chosen.append(best[0])
        pool.remove(best[0])
        print("%d %-6s %.6f %.6f" % (len(chosen), names[best[0]], best[1], inc))
        total = best[1]


if __name__ == "__main__":
    main()
