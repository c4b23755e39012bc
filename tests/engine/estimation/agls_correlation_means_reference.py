#!/usr/bin/env python3
"""Offline reference of the distribution-free (AGLS) fit of a correlation
structure with means (ANALYSIS=CM): the hs9 model (three correlated
factors of variance 1, each test loading on one factor, every test with a
free intercept) fitted to the 36 sample correlations and the 9 means of
hs9.dat.

Plain python (no numpy). Moments about the means with divisor N, s_i^2 =
m_ii, u_i = (x_i - mean_i) / s_i. Gamma of (r, m):
  acov(r_ij, r_kl) as agls_correlation_reference.py (Steiger-Hakstian),
  acov(r_ij, m_k) = s_k [b_ijk - r_ij (b_iik + b_jjk) / 2], b_ijk the mean
                    of u_i u_j u_k (the delta method on r_ij = s_ij /
                    (s_i s_j) with cov(s_ij, m_k) = m_ijk),
  acov(m_k, m_l)  = m_kl.
The model: rho_ij = lambda_i phi_f(i)f(j) lambda_j, mu_i the intercepts.
Gauss-Newton minimises F = e' Gamma^-1 e, e = (r - rho, mean - mu), over
the 9 loadings, 3 factor correlations and 9 intercepts to a step below
1e-13. Prints T = (N - 1) F with its degrees of freedom and the estimates
with their standard errors sqrt(diag((Delta' Gamma^-1 Delta)^-1) / (N - 1)).
With the intercepts free the correlations' part is the fit of the
correlations alone (the means' block drops out of the minimum), and the
intercepts are the means moved by Gamma_mr Gamma_rr^-1 (rho - r).
Run as: agls_correlation_means_reference.py [path of hs9.dat]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_correlation_reference import correlations_gamma, inverse, sample  # noqa: E402


def joint_gamma(N, m2, sd, U, R, pairs):
    """Gamma of (r, m) over the correlations `pairs` and the means."""
    p = len(sd)
    q = len(pairs)
    n = q + p

    def b(i, j, k):
        return sum(u[i] * u[j] * u[k] for u in U) / N

    rr = correlations_gamma(N, U, R, pairs)
    G = [row + [0.0] * p for row in rr] + [[0.0] * n for _ in range(p)]
    for x, (i, j) in enumerate(pairs):
        for k in range(p):
            G[x][q + k] = G[q + k][x] = sd[k] * (b(i, j, k) - 0.5 * R[i][j] * (b(i, i, k) + b(j, j, k)))
    for k in range(p):
        for l in range(p):
            G[q + k][q + l] = m2[k][l]
    return G


def main():
    N, mean, m2, sd, U, R = sample(sys.argv[1] if len(sys.argv) > 1 else None)
    p = len(mean)
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    n = q + p
    W = inverse(joint_gamma(N, m2, sd, U, R, pairs))
    observed = [R[i][j] for (i, j) in pairs] + mean
    factor = [i // 3 for i in range(p)]
    fpairs = [(1, 0), (2, 0), (2, 1)]
    k_par = 21  # 9 loadings, phi21, phi31, phi32, 9 intercepts
    theta = [0.7] * 9 + [0.4, 0.4, 0.4] + mean[:]

    def phi(t, f, g):
        if f == g:
            return 1.0
        return t[9 + fpairs.index((max(f, g), min(f, g)))]

    def model_and_delta(t):
        mom, D = [], []
        for (i, j) in pairs:
            fi, fj = factor[i], factor[j]
            ph = phi(t, fi, fj)
            mom.append(t[i] * ph * t[j])
            d = [0.0] * k_par
            d[i] += ph * t[j]
            d[j] += ph * t[i]
            if fi != fj:
                d[9 + fpairs.index((max(fi, fj), min(fi, fj)))] = t[i] * t[j]
            D.append(d)
        for k in range(p):
            mom.append(t[12 + k])
            d = [0.0] * k_par
            d[12 + k] = 1.0
            D.append(d)
        return mom, D

    def information(D):
        WD = [[sum(W[x][y] * D[y][c] for y in range(n)) for c in range(k_par)] for x in range(n)]
        return WD, [[sum(D[x][r] * WD[x][c] for x in range(n)) for c in range(k_par)] for r in range(k_par)]

    for _ in range(200):
        mom, D = model_and_delta(theta)
        e = [observed[x] - mom[x] for x in range(n)]
        WD, I = information(D)
        g = [sum(WD[x][r] * e[x] for x in range(n)) for r in range(k_par)]
        Ii = inverse(I)
        step = [sum(Ii[r][c] * g[c] for c in range(k_par)) for r in range(k_par)]
        theta = [t + s for t, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    mom, D = model_and_delta(theta)
    e = [observed[x] - mom[x] for x in range(n)]
    F = sum(e[x] * W[x][y] * e[y] for x in range(n) for y in range(n))
    Ii = inverse(information(D)[1])
    print('T %.9f df %d' % ((N - 1) * F, n - k_par))
    names = ['L%d' % (i + 1) for i in range(9)] + ['phi21', 'phi31', 'phi32'] + ['mu%d' % (i + 1) for i in range(9)]
    for r in range(k_par):
        print('%-6s %.9f %.9f' % (names[r], theta[r], math.sqrt(Ii[r][r] / (N - 1))))


if __name__ == '__main__':
    main()
