#!/usr/bin/env python3
"""Independent LS fit of a one-factor model to bfi_a's pairwise-likelihood
correlations, with its sandwich standard errors (plain Python).

The correlations and their covariance V = H^-1 J H^-1 come from
pairwise_sandwich_reference.py (the estimates polished by Newton steps,
J the cases' score products, H the cells' cross-products (OPG) or minus
the Hessian (OBS)). The model rho_ij = l_i l_j is fitted by Gauss-Newton
to the ten correlations r by least squares, sum (r_ij - l_i l_j)^2; the
unit diagonal is fitted exactly by the residual variances 1 - l_i^2. The
covariance of the loadings is the LS sandwich
  (D'D)^-1 D' V_rr D (D'D)^-1,
D the derivatives of the ten model correlations, V_rr V's correlation
block.

The LS statistics (N = 2709, chi-squares (N - 1) F). The analysed matrix
R is a correlation matrix of categorical variables and the model a
correlation structure: the loadings are its parameters, the unique
variances 1 - l_i^2 keep the unit diagonal (so dSigma/dl_a has a zero
diagonal). The maximum-likelihood function of such a structure is the
reweighted least-squares form, W = Sigma^-1, less the correction of
Browne and Shapiro for the free scales: with e = Sigma - R, d = diag(e W),
X_a = diag(dSigma_a W) and C = (W o Sigma + I)^-1,
  F = 1/2 tr((e W)^2) - d' C d,
  g_a = tr(e W dSigma_a W) - 2 X_a' C d,
  H_ab = tr(dSigma_a W dSigma_b W) - 2 X_a' C X_b.
The model's LS statistic is that function at the LS estimates less half
the Newton decrement of one scoring step from there, F + q,
q = -1/2 g' H^-1 g. The independence model (Sigma = I) has nothing to
estimate: e = I - R, W = I, d = 0, F = sum_{i>j} r_ij^2.

Normal-theory SEs (METHOD=LS alone, no covariance of the estimated
correlations): the same sandwich with V_rr the covariance of the sample
correlations of normal variables with the model's correlations P, by the
delta method from the Wishart covariance of the moments,
  N cov(s_ij, s_kl) = p_ik p_jl + p_il p_jk,
  dr_ij = ds_ij - 1/2 p_ij (ds_ii + ds_jj),
divided by N - 1.
Run: python3 pairwise_ls_reference.py bfi_a.dat
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402


def fit(r, pairs, k):
    lam = [0.7] * k
    lam[0] = -0.5
    for _ in range(200):
        D = [[0.0] * k for _ in pairs]
        e = []
        for m, (i, j) in enumerate(pairs):
            D[m][i] = lam[j]
            D[m][j] = lam[i]
            e.append(r[m] - lam[i] * lam[j])
        DtD = [[sum(D[m][a] * D[m][b] for m in range(len(pairs))) for b in range(k)] for a in range(k)]
        Dte = [sum(D[m][a] * e[m] for m in range(len(pairs))) for a in range(k)]
        Bi = pml.inverse(DtD)
        step = [sum(Bi[a][b] * Dte[b] for b in range(k)) for a in range(k)]
        lam = [x + s for x, s in zip(lam, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    D = [[0.0] * k for _ in pairs]
    for m, (i, j) in enumerate(pairs):
        D[m][i] = lam[j]
        D[m][j] = lam[i]
    return lam, D


def trace_product(A, B):
    return sum(A[i][j] * B[j][i] for i in range(len(A)) for j in range(len(A)))


def ls_statistics(r, lam, pairs, k, N):
    """(N - 1)(F + q) at the LS estimates and the independence model's
    (N - 1) F."""
    R = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
    for m, (i, j) in enumerate(pairs):
        R[i][j] = R[j][i] = r[m]
    Sigma = [[lam[a] * lam[b] if a != b else 1.0 for b in range(k)] for a in range(k)]
    W = pml.inverse(Sigma)
    eW = pml.mul([[Sigma[a][b] - R[a][b] for b in range(k)] for a in range(k)], W)
    d = [eW[i][i] for i in range(k)]
    C = pml.inverse([[W[i][j] * Sigma[i][j] + (i == j) for j in range(k)] for i in range(k)])

    def form(x, y):
        return sum(x[i] * C[i][j] * y[j] for i in range(k) for j in range(k))

    Q = []
    for a in range(k):
        M = [[0.0] * k for _ in range(k)]
        for b in range(k):
            if b != a:
                M[a][b] += lam[b]
                M[b][a] += lam[b]
        Q.append(pml.mul(M, W))
    X = [[Qa[i][i] for i in range(k)] for Qa in Q]
    F = 0.5 * trace_product(eW, eW) - form(d, d)
    g = [trace_product(eW, Q[a]) - 2 * form(X[a], d) for a in range(k)]
    H = [[trace_product(Q[a], Q[b]) - 2 * form(X[a], X[b]) for b in range(k)] for a in range(k)]
    Hi = pml.inverse(H)
    q = -0.5 * sum(g[a] * Hi[a][b] * g[b] for a in range(k) for b in range(k))
    return (N - 1) * (F + q), (N - 1) * sum(v * v for v in r)


def normal_se(lam, D, pairs, k, N):
    P = [[lam[a] * lam[b] if a != b else 1.0 for b in range(k)] for a in range(k)]
    moments = [(i, j) for i in range(k) for j in range(i + 1)]
    Gs = [[P[i][a] * P[j][b] + P[i][b] * P[j][a] for (a, b) in moments] for (i, j) in moments]
    J = []
    for (i, j) in pairs:
        row = [0.0] * len(moments)
        for m, (a, b) in enumerate(moments):
            if {a, b} == {i, j}:
                row[m] += 1.0
            if a == b and a in (i, j):
                row[m] -= 0.5 * P[i][j]
        J.append(row)
    Vrr = pml.mul(pml.mul(J, Gs), list(map(list, zip(*J))))
    Dt = list(map(list, zip(*D)))
    Bi = pml.inverse(pml.mul(Dt, D))
    C = pml.mul(pml.mul(Bi, pml.mul(pml.mul(Dt, Vrr), D)), Bi)
    return [math.sqrt(C[a][a] / (N - 1)) for a in range(k)]


def main():
    rows = pml.read(sys.argv[1])
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    npair = len(pml.PAIRS)
    r = theta[:npair]
    lam, D = fit(r, pml.PAIRS, pml.K)
    print("# correlations", " ".join("%.7f" % v for v in r))
    chi, chi0 = ls_statistics(r, lam, pml.PAIRS, pml.K, len(rows))
    print("# LS chi-square %.6f" % chi)
    print("# independence chi-square %.6f (N %d)" % (chi0, len(rows)))
    print("# normal-theory SE", " ".join("%.7f" % v for v in normal_se(lam, D, pml.PAIRS, pml.K, len(rows))))
    J = pml.cross(theta, rows)
    for name, H in (("OPG", pml.opg(theta, n)), ("OBS", pml.observed(theta, n))):
        Hi = pml.inverse(H)
        V = pml.mul(pml.mul(Hi, J), Hi)
        Vrr = [row[:npair] for row in V[:npair]]
        Bi = pml.inverse(pml.mul(list(map(list, zip(*D))), D))
        DtVD = pml.mul(pml.mul(list(map(list, zip(*D))), Vrr), D)
        C = pml.mul(pml.mul(Bi, DtVD), Bi)
        print("# %s loading estimate se" % name)
        for a in range(pml.K):
            print("%d %.7f %.7f" % (a + 1, lam[a], math.sqrt(C[a][a])))


if __name__ == "__main__":
    main()
