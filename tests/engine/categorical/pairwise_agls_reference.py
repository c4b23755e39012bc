#!/usr/bin/env python3
"""Independent AGLS fit of a one-factor model to bfi_a's pairwise-likelihood
correlations and thresholds together (plain Python).

The 35 estimates s (ten correlations, then the 25 thresholds item by item)
and their covariance V = H^-1 J H^-1 (H the cells' cross-products, the
default information) come from pairwise_sandwich_reference.py. The model
has the five loadings l and the 25 thresholds tau as parameters:
  sigma = (l_i l_j for the ten pairs, tau).
AGLS minimises F = (s - sigma)' V^-1 (s - sigma) by Gauss-Newton, D =
d sigma / d theta (the thresholds' block the identity). The covariance of
the estimates is (D' V^-1 D)^-1. V is the covariance of the estimates
themselves (H and J are sums over the cases), so with the weight matrix
Gamma = N V of the distribution-free fit the function is F / N and its
statistic N (F / N) = F (or (N - 1) F / N with N - 1).

Also printed: the same fit with the loadings of A2 and A3 equal.

Since the thresholds are free with unit derivatives, the loadings equal
those of AGLS on the correlations alone with the weight V_rr^-1 (the
Schur complement), and tau = tau_hat - V_tr V_rr^-1 (r - rho): both are
printed as a check of the fit.
Run: python3 pairwise_agls_reference.py bfi_a.dat
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402


def transpose(A):
    return list(map(list, zip(*A)))


def agls(s, W, k, pairs, nthr, tie=None):
    """Gauss-Newton on (s - sigma)' W (s - sigma); nthr thresholds follow
    the correlations in s and in the parameters. With `tie`, item i's
    loading is parameter tie[i] (equal loadings share one), k the number
    of distinct loadings."""
    npair = len(pairs)
    npar = k + nthr
    tie = tie or list(range(k))
    theta = [0.7] * k + list(s[npair:])
    theta[0] = -0.5
    for _ in range(200):
        D = [[0.0] * npar for _ in range(npair + nthr)]
        sigma = []
        for m, (i, j) in enumerate(pairs):
            a, b = tie[i], tie[j]
            D[m][a] += theta[b]
            D[m][b] += theta[a]
            sigma.append(theta[a] * theta[b])
        for t in range(nthr):
            D[npair + t][k + t] = 1.0
            sigma.append(theta[k + t])
        e = [a - b for a, b in zip(s, sigma)]
        DtW = pml.mul(transpose(D), W)
        Bi = pml.inverse(pml.mul(DtW, D))
        g = [sum(DtW[a][m] * e[m] for m in range(len(e))) for a in range(npar)]
        step = [sum(Bi[a][b] * g[b] for b in range(npar)) for a in range(npar)]
        theta = [x + d for x, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-13:
            break
    F = sum(e[a] * sum(W[a][b] * e[b] for b in range(len(e))) for a in range(len(e)))
    return theta, Bi, F


def independence(s, W, npair, nthr):
    """The independence model: the correlations fixed at 0, the thresholds
    free. The model is linear in the thresholds, so one weighted least
    squares solve is the minimum."""
    n = npair + nthr
    # tau = (W_tt)^-1 W_t. s' with sigma = (0, tau): the normal equations.
    Wtt = [row[npair:] for row in W[npair:]]
    rhs = [sum(W[npair + t][b] * s[b] for b in range(n)) for t in range(nthr)]
    tau = [sum(r * v for r, v in zip(row, rhs)) for row in pml.inverse(Wtt)]
    e = list(s[:npair]) + [a - b for a, b in zip(s[npair:], tau)]
    return sum(e[a] * sum(W[a][b] * e[b] for b in range(n)) for a in range(n))


def main():
    rows = pml.read(sys.argv[1])
    N = len(rows)
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    npair = len(pml.PAIRS)
    nthr = pml.NPAR - npair
    J = pml.cross(theta, rows)
    Hi = pml.inverse(pml.opg(theta, n))
    V = pml.mul(pml.mul(Hi, J), Hi)
    est, cov, F = agls(theta, pml.inverse(V), pml.K, pml.PAIRS, nthr)
    print("# N %d  F %.9f  F / N %.9f  (N - 1) F / N %.6f  df %d" % (N, F, F / N, (N - 1) * F / N, npair - pml.K))
    print("# parameter estimate se (loadings, then thresholds item by item)")
    for a in range(len(est)):
        print("%d %.7f %.7f" % (a + 1, est[a], math.sqrt(cov[a][a])))
    Fi = independence(theta, pml.inverse(V), npair, nthr)
    print("# independence: F %.9f  (N - 1) F / N %.6f  df %d" % (Fi, (N - 1) * Fi / N, npair))
    # Equal loadings of A2 and A3 (one constraint): four loadings and the
    # thresholds, df one more.
    est2, cov2, F2 = agls(theta, pml.inverse(V), pml.K - 1, pml.PAIRS, nthr, tie=[0, 1, 1, 2, 3])
    print("# A2 = A3: (N - 1) F / N %.6f  df %d" % ((N - 1) * F2 / N, npair - pml.K + 1))
    for a in range(pml.K - 1):
        print("%d %.7f %.7f" % (a + 1, est2[a], math.sqrt(cov2[a][a])))
    # The check: AGLS on the correlations alone with V_rr^-1, and the
    # thresholds' closed form.
    Vrr = [row[:npair] for row in V[:npair]]
    lam, _, Fr = agls(theta[:npair], pml.inverse(Vrr), pml.K, pml.PAIRS, 0)
    e = [theta[m] - lam[i] * lam[j] for m, (i, j) in enumerate(pml.PAIRS)]
    Ve = [sum(pml.inverse(Vrr)[a][b] * e[b] for b in range(npair)) for a in range(npair)]
    tau = [theta[npair + t] - sum(V[npair + t][a] * Ve[a] for a in range(npair)) for t in range(nthr)]
    print("# check: max |loading difference| %.2e, max |threshold difference| %.2e, F difference %.2e"
          % (max(abs(a - b) for a, b in zip(lam, est[:pml.K])),
             max(abs(a - b) for a, b in zip(tau, est[pml.K:])), abs(F - Fr)))
    # With the thresholds free the independence function is r' V_rr^-1 r.
    r = theta[:npair]
    Vri = pml.inverse(Vrr)
    Fc = sum(r[a] * sum(Vri[a][b] * r[b] for b in range(npair)) for a in range(npair))
    print("# check: independence F difference %.2e" % abs(Fi - Fc))


if __name__ == "__main__":
    main()
