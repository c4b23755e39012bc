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


def main():
    rows = pml.read(sys.argv[1])
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    npair = len(pml.PAIRS)
    r = theta[:npair]
    lam, D = fit(r, pml.PAIRS, pml.K)
    print("# correlations", " ".join("%.7f" % v for v in r))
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
