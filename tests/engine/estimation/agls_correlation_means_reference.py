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

factor-mean: V1-V6 alone, F1 (V1-V3) and F2 (V4-V6) of variance 1 with a
free correlation, F1 with a free mean kappa and V1 without an intercept
(mu1 = lambda1 kappa, mu_i = a_i + lambda_i kappa for V2, V3, mu_i = a_i
for V4-V6): the 15 correlations and 6 means over 6 loadings, phi21, kappa
and 5 intercepts, the same weight and standard errors. The mean rows of V1
to V3 move with the loadings, the correlations not with kappa.
Run as: agls_correlation_means_reference.py [factor-mean] [path of hs9.dat]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from agls_correlation_reference import correlations_gamma, gauss_newton, inverse, sample  # noqa: E402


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


def factor_mean(path, raw=False):
    N, mean, m2, sd, U, R = sample(path)
    p = 6
    mean, sd, U = mean[:p], sd[:p], [u[:p] for u in U]
    m2, R = [row[:p] for row in m2[:p]], [row[:p] for row in R[:p]]
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    n = q + p
    W = inverse(joint_gamma(N, m2, sd, U, R, pairs))
    observed = [R[i][j] for (i, j) in pairs] + mean
    factor = [i // 3 for i in range(p)]
    k_par = 13  # 6 loadings, phi21, kappa, the intercepts of V2-V6

    def model_and_delta(t):
        mom, D = [], []
        for (i, j) in pairs:
            ph = 1.0 if factor[i] == factor[j] else t[6]
            if raw and factor[i] == factor[j] == 0:
                ph = 1.0 - t[7] * t[7]
            mom.append(t[i] * ph * t[j])
            d = [0.0] * k_par
            d[i] += ph * t[j]
            d[j] += ph * t[i]
            if factor[i] != factor[j]:
                d[6] = t[i] * t[j]
            elif raw and factor[i] == 0:
                d[7] = -2.0 * t[7] * t[i] * t[j]
            D.append(d)
        for v in range(p):
            d = [0.0] * k_par
            m = 0.0
            if v > 0:
                m += t[7 + v]
                d[7 + v] = 1.0
            if factor[v] == 0:
                m += t[v] * t[7]
                d[v] = t[7]
                d[7] = t[v]
            mom.append(m)
            D.append(d)
        return mom, D

    if raw:
        theta = [4.0, 1.5, 2.5] + [0.7] * 3 + [0.1, 0.97] + mean[1:]
    else:
        theta = [0.7] * 6 + [0.4, mean[0] / 0.7] + mean[1:3] + mean[3:]
    theta[8] -= theta[1] * theta[7]
    theta[9] -= theta[2] * theta[7]
    theta = gauss_newton(observed, W, model_and_delta, theta, k_par)
    mom, D = model_and_delta(theta)
    e = [observed[x] - mom[x] for x in range(n)]
    F = sum(e[x] * W[x][y] * e[y] for x in range(n) for y in range(n))
    I = [[sum(D[x][r] * W[x][y] * D[y][c] for x in range(n) for y in range(n)) for c in range(k_par)]
         for r in range(k_par)]
    Ii = inverse(I)
    print('T %.9f df %d' % ((N - 1) * F, n - k_par))
    names = ['L%d' % (i + 1) for i in range(6)] + ['phi21', 'kappa'] + ['mu%d' % (i + 1) for i in range(1, 6)]
    for r in range(k_par):
        print('%-6s %.9f %.9f' % (names[r], theta[r], math.sqrt(Ii[r][r] / (N - 1))))


if __name__ == '__main__':
    if len(sys.argv) > 1 and sys.argv[1] in ('factor-mean', 'raw-factor-mean'):
        factor_mean(sys.argv[2] if len(sys.argv) > 2 else None, sys.argv[1] == 'raw-factor-mean')
    else:
        main()
