#!/usr/bin/env python3
"""Offline reference of the distribution-free (AGLS) fit of a correlation
structure: the hs9 model (three correlated factors of variance 1, each test
loading on one factor) fitted to the sample correlations of hs9.dat.

Plain python (no numpy). r holds the 36 correlations below the diagonal
(divisor-free). Gamma is their asymptotic covariance from the
standardised fourth moments a_ijkl = m_ijkl / (s_i s_j s_k s_l), moments
about the means with divisor N and s_i^2 = m_ii:
  acov(r_ij, r_kl) = a_ijkl - r_ij (a_iikl + a_jjkl) / 2
                     - r_kl (a_ijkk + a_ijll) / 2
                     + r_ij r_kl (a_iikk + a_iill + a_jjkk + a_jjll) / 4.
The model correlations are rho_ij = lambda_i phi_f(i)f(j) lambda_j (the
error variances follow from the unit diagonal). Gauss-Newton minimises
F = (r - rho)' Gamma^-1 (r - rho) over the 9 loadings and 3 factor
correlations to a step below 1e-13. Prints T = (N - 1) F, its degrees of
freedom, the estimates with their standard errors
sqrt(diag((Delta' Gamma^-1 Delta)^-1) / (N - 1)), the error variances
1 - lambda_i^2, and the independence model's T0 = (N - 1) r' Gamma^-1 r
(every correlation 0). correlation_structure_zavcalc_test.cpp holds its
output.
Run as: agls_correlation_reference.py [path of hs9.dat]
"""
import math
import os
import sys


def inverse(A):
    n = len(A)
    M = [row[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(A)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[p] = M[p], M[c]
        d = M[c][c]
        M[c] = [v / d for v in M[c]]
        for r in range(n):
            if r != c and M[r][c] != 0.0:
                f = M[r][c]
                M[r] = [a - f * b for a, b in zip(M[r], M[c])]
    return [row[n:] for row in M]


def sample(path=None):
    """The cases of `path` (hs9.dat by default): N, the means, the moments
    m2 about them (divisor N), the standard deviations, the standardised
    cases U and the correlations R."""
    here = os.path.dirname(os.path.abspath(__file__))
    if path is None:
        path = os.path.join(here, '..', '..', 'data', 'reference', 'hs9.dat')
    X = [[float(v) for v in line.split()] for line in open(path) if line.strip()]
    N, p = len(X), len(X[0])
    mean = [sum(x[i] for x in X) / N for i in range(p)]
    Z = [[x[i] - mean[i] for i in range(p)] for x in X]
    m2 = [[sum(z[i] * z[j] for z in Z) / N for j in range(p)] for i in range(p)]
    sd = [math.sqrt(m2[i][i]) for i in range(p)]
    U = [[z[i] / sd[i] for i in range(p)] for z in Z]
    R = [[m2[i][j] / (sd[i] * sd[j]) for j in range(p)] for i in range(p)]
    return N, mean, m2, sd, U, R


def correlations_gamma(N, U, R, pairs):
    """The asymptotic covariance of the correlations of `pairs`."""
    q = len(pairs)

    def a(i, j, k, l):
        return sum(u[i] * u[j] * u[k] * u[l] for u in U) / N

    G = [[0.0] * q for _ in range(q)]
    for x, (i, j) in enumerate(pairs):
        for y, (k, l) in enumerate(pairs[:x + 1]):
            v = (a(i, j, k, l) - 0.5 * R[i][j] * (a(i, i, k, l) + a(j, j, k, l))
                 - 0.5 * R[k][l] * (a(i, j, k, k) + a(i, j, l, l))
                 + 0.25 * R[i][j] * R[k][l] * (a(i, i, k, k) + a(i, i, l, l) + a(j, j, k, k) + a(j, j, l, l)))
            G[x][y] = G[y][x] = v
    return G


def gauss_newton(r, W, rho_and_delta, theta, k):
    """Minimises (r - rho)' W (r - rho) over the first k parameters of
    theta (the others held) to a step below 1e-13; rho_and_delta(theta)
    gives the model correlations and their derivatives."""
    q = len(r)
    for _ in range(200):
        rho, D = rho_and_delta(theta)
        e = [r[x] - rho[x] for x in range(q)]
        We = [sum(W[x][y] * e[y] for y in range(q)) for x in range(q)]
        WD = [[sum(W[x][y] * D[y][c] for y in range(q)) for c in range(k)] for x in range(q)]
        I = [[sum(D[x][b] * WD[x][c] for x in range(q)) for c in range(k)] for b in range(k)]
        g = [sum(D[x][b] * We[x] for x in range(q)) for b in range(k)]
        Ii = inverse(I)
        step = [sum(Ii[b][c] * g[c] for c in range(k)) for b in range(k)]
        theta = [t + s for t, s in zip(theta[:k], step)] + theta[k:]
        if max(abs(s) for s in step) < 1e-13:
            break
    return theta


def main():
    N, mean, m2, sd, U, R = sample(sys.argv[1] if len(sys.argv) > 1 else None)
    p = len(mean)
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    W = inverse(correlations_gamma(N, U, R, pairs))
    r = [R[i][j] for (i, j) in pairs]
    factor = [i // 3 for i in range(p)]
    fpairs = [(1, 0), (2, 0), (2, 1)]
    # theta: 9 loadings, then phi21, phi31, phi32.
    theta = [0.7] * 9 + [0.4, 0.4, 0.4]

    def phi(t, f, g):
        if f == g:
            return 1.0
        return t[9 + fpairs.index((max(f, g), min(f, g)))]

    def rho_and_delta(t):
        rho, D = [], []
        for (i, j) in pairs:
            fi, fj = factor[i], factor[j]
            ph = phi(t, fi, fj)
            rho.append(t[i] * ph * t[j])
            d = [0.0] * 12
            d[i] += ph * t[j]
            d[j] += ph * t[i]
            if fi != fj:
                d[9 + fpairs.index((max(fi, fj), min(fi, fj)))] = t[i] * t[j]
            D.append(d)
        return rho, D

    theta = gauss_newton(r, W, rho_and_delta, theta, 12)
    rho, D = rho_and_delta(theta)
    e = [r[x] - rho[x] for x in range(q)]
    F = sum(e[x] * W[x][y] * e[y] for x in range(q) for y in range(q))
    WD = [[sum(W[x][y] * D[y][c] for y in range(q)) for c in range(12)] for x in range(q)]
    Ii = inverse([[sum(D[x][b] * WD[x][c] for x in range(q)) for c in range(12)] for b in range(12)])
    T0 = (N - 1) * sum(r[x] * W[x][y] * r[y] for x in range(q) for y in range(q))
    print('T %.9f df %d T0 %.6f' % ((N - 1) * F, q - 12, T0))
    names = ['L%d' % (i + 1) for i in range(9)] + ['phi21', 'phi31', 'phi32']
    for b in range(12):
        print('%-6s %.9f %.9f' % (names[b], theta[b], math.sqrt(Ii[b][b] / (N - 1))))
    for i in range(9):
        print('E%d     %.9f' % (i + 1, 1.0 - theta[i] ** 2))


if __name__ == '__main__':
    main()
