#!/usr/bin/env python3
"""Independent LM test of the one-factor model of bfi_a's pairwise-
likelihood correlations alone fitted by AGLS (plain Python).

The fit is pairwise_correlation_agls_reference.py's one-group fit: r the
ten correlations, V their covariance from the pairwise sandwich, the
weight Gamma^-1 = (N V)^-1, Gauss-Newton on (N - 1) e' Gamma^-1 e over
the five loadings (rho_ij = l_i l_j). The test is the score test of that
function at its minimum over the loadings and the ten error covariances
(E_i,E_j adds c_ij to rho_ij, its derivative 1 on that pair's row), with
n = N - 1:
  g = Delta' Gamma^-1 e,  I = Delta' Gamma^-1 Delta,
each candidate's statistic n g_c^2 / (I_cc - I_cL I_LL^-1 I_Lc) and its
parameter change g_c / (I_cc - I_cL I_LL^-1 I_Lc) (L the loadings, whose
g is 0), its standardized change over sqrt(psi_i psi_j), psi_i = 1 - l_i^2
the error variances. The stepwise multivariate test adds, among the
candidates significant at 0.05 alone, the one that raises
n g_A' C_AA^-1 g_A most (C the candidates' information conditional on the
loadings), while the increment is significant.
With --observed after the data file (SE=OBSERVED) the sandwich takes
minus the Hessian of the pairwise likelihood for H: the weight, and so the
fit and the test, move with it; the test's form is the same.
Run: python3 lm_pairwise_correlation_agls_reference.py bfi_a.dat [--observed]   (a few minutes)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402
import pairwise_two_group_reference as two  # noqa: E402
import pairwise_correlation_agls_reference as agls  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import lm_agls_correlation_reference as lmc  # noqa: E402

K = pml.K
NR = len(pml.PAIRS)


def main():
    rows = pml.read(sys.argv[1])
    N = len(rows)
    s, V = two.group_estimates(rows, sys.argv[2:] == ["--observed"])
    r = s[:NR]
    W = [[x / N for x in row] for row in pml.inverse([row[:NR] for row in V[:NR]])]
    th, _, _ = agls.fit([r], [[[(N - 1) * x for x in row] for row in W]], agls.one_group_model, K,
                        [-0.5] + [0.7] * (K - 1))
    (rho, D), = agls.one_group_model(th)
    npar = K + NR
    # The candidates' columns: the identity over the pairs.
    D = [D[m] + [1.0 if c == m else 0.0 for c in range(NR)] for m in range(NR)]
    e = [x - y for x, y in zip(r, rho)]
    We = [sum(W[m][k] * e[k] for k in range(NR)) for m in range(NR)]
    g = [sum(D[m][a] * We[m] for m in range(NR)) for a in range(npar)]
    I = [[sum(D[m][a] * W[m][k] * D[k][b] for m in range(NR) for k in range(NR)) for b in range(npar)]
         for a in range(npar)]
    print("# N %d, T %.6f, max |g| of the loadings %.2e" %
          (N, (N - 1) * sum(x * y for x, y in zip(e, We)), max(abs(x) for x in g[:K])))
    ILi = pml.inverse([row[:K] for row in I[:K]])
    # The candidates' information conditional on the loadings.
    C = [[I[K + a][K + b] - sum(I[K + a][u] * ILi[u][v] * I[v][K + b] for u in range(K) for v in range(K))
          for b in range(NR)] for a in range(NR)]
    names = ["E%d,E%d" % (max(i, j) + 1, min(i, j) + 1) for (i, j) in pml.PAIRS]
    chi = []
    print("# candidate chi-square change standardized change")
    for c, (i, j) in enumerate(pml.PAIRS):
        chi.append((N - 1) * g[K + c] ** 2 / C[c][c])
        change = g[K + c] / C[c][c]
        print("%s %.6f %.6f %.6f" % (names[c], chi[-1], change,
                                     change / ((1 - th[i] ** 2) * (1 - th[j] ** 2)) ** 0.5))
    lmc.stepwise(C, g[K:], chi, N - 1, names, pml.inverse)

if __name__ == "__main__":
    main()
