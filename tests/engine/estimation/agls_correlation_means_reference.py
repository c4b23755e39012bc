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
raw-factor-mean: the same model with kappa F1's covariance with the
constant (its raw second moment 1): F1's central variance 1 - kappa^2 in
the correlations of V1-V3, d rho_ij / d kappa = -2 kappa lambda_i lambda_j.

ml, gls, ls (normal theory): the function of the model's central
correlations P and the means mu,
  F = 1/2 tr[((P - R) W)^2] + d' W d - c' C c,  d = mu - m,
  c = diag((P - R) W),  C = (W o V + I)^-1,
with R and m the sample correlations and means, W = V^-1 and V = P at the
current estimates (ML) or V = R (GLS), or W = I and C = I/2 (LS). It is
minimised by Gauss-Newton with W and C held within a step (rebuilt after
it for ML) to a step below 1e-12:
  g_k  = tr((P - R) W D_k W) + 2 d' W dmu_k - 2 (C c)' x_k,
  H_ab = tr(D_a W D_b W) + 2 dmu_a' W dmu_b - 2 x_a' C x_b,
x_k = diag(D_k W), D_k and dmu_k the derivatives of P (zero diagonal) and
mu. T = (N - 1) F; the ML and GLS standard errors are the square roots of
the diagonal of 2 H^-1 / (N - 1). LS: the standard errors from the
sandwich A^-1 B A^-1 / (N - 1), A = Delta' Delta over the correlations
and the means, B = Delta' Gamma Delta, Gamma the normal-theory covariance
of the correlations at P and P that of the means; T is (N - 1) times the
ML function at the LS estimates less its Gauss-Newton decrease
g' H^-1 g / 2 (g and H the ML ones there).
Run as: agls_correlation_means_reference.py [factor-mean | raw-factor-mean]
        [path of hs9.dat]
    or: agls_correlation_means_reference.py ml | gls | ls
        factor-mean | raw-factor-mean [path of the data]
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


FACTOR = [0, 0, 0, 1, 1, 1]  # V1-V3 on F1, V4-V6 on F2
PAIRS = [(i, j) for i in range(6) for j in range(i)]
NAMES = ['L%d' % (i + 1) for i in range(6)] + ['phi21', 'kappa'] + ['mu%d' % (i + 1) for i in range(1, 6)]


def factor_mean_model(t, raw):
    """The 15 model correlations and 6 means of the factor-mean model at
    t (6 loadings, phi21, kappa, the intercepts of V2-V6), each with its
    derivatives: kappa F1's mean, its central variance 1 (raw: kappa is
    F1's covariance with the constant, its central variance 1 - kappa^2)."""
    k_par = len(NAMES)
    mom, D = [], []
    for (i, j) in PAIRS:
        ph = 1.0 if FACTOR[i] == FACTOR[j] else t[6]
        if raw and FACTOR[i] == FACTOR[j] == 0:
            ph = 1.0 - t[7] * t[7]
        mom.append(t[i] * ph * t[j])
        d = [0.0] * k_par
        d[i] += ph * t[j]
        d[j] += ph * t[i]
        if FACTOR[i] != FACTOR[j]:
            d[6] = t[i] * t[j]
        elif raw and FACTOR[i] == 0:
            d[7] = -2.0 * t[7] * t[i] * t[j]
        D.append(d)
    for v in range(6):
        d = [0.0] * k_par
        m = 0.0
        if v > 0:
            m += t[7 + v]
            d[7 + v] = 1.0
        if FACTOR[v] == 0:
            m += t[v] * t[7]
            d[v] = t[7]
            d[7] = t[v]
        mom.append(m)
        D.append(d)
    return mom, D


def factor_mean_sample(path):
    """sample() of V1-V6."""
    N, mean, m2, sd, U, R = sample(path)
    p = 6
    return (N, mean[:p], [row[:p] for row in m2[:p]], sd[:p], [u[:p] for u in U],
            [row[:p] for row in R[:p]])


def factor_mean_start(mean, raw):
    """The start values, the intercepts of V2 and V3 from the means."""
    if raw:
        theta = [4.0, 1.5, 2.5] + [0.7] * 3 + [0.1, 0.97] + mean[1:]
    else:
        theta = [0.7] * 6 + [0.4, mean[0] / 0.7] + mean[1:3] + mean[3:]
    theta[8] -= theta[1] * theta[7]
    theta[9] -= theta[2] * theta[7]
    return theta


def factor_mean(path, raw=False):
    N, mean, m2, sd, U, R = factor_mean_sample(path)
    q, k_par = len(PAIRS), len(NAMES)
    n = q + 6
    W = inverse(joint_gamma(N, m2, sd, U, R, PAIRS))
    observed = [R[i][j] for (i, j) in PAIRS] + mean
    theta = gauss_newton(observed, W, lambda t: factor_mean_model(t, raw), factor_mean_start(mean, raw), k_par)
    mom, D = factor_mean_model(theta, raw)
    e = [observed[x] - mom[x] for x in range(n)]
    F = sum(e[x] * W[x][y] * e[y] for x in range(n) for y in range(n))
    I = [[sum(D[x][r] * W[x][y] * D[y][c] for x in range(n) for y in range(n)) for c in range(k_par)]
         for r in range(k_par)]
    Ii = inverse(I)
    print('T %.9f df %d' % ((N - 1) * F, n - k_par))
    for r in range(k_par):
        print('%-6s %.9f %.9f' % (NAMES[r], theta[r], math.sqrt(Ii[r][r] / (N - 1))))


def matmul(A, B):
    """A B of two lists of rows."""
    return [[sum(a * b for a, b in zip(row, col)) for col in zip(*B)] for row in A]


def normal_correlations_gamma(P, pairs=None):
    """The normal-theory covariance of the correlations of `pairs` (PAIRS)
    at the correlation matrix P (times N)."""
    pairs = PAIRS if pairs is None else pairs

    def acov(i, j, k, l):
        return (0.5 * P[i][j] * P[k][l] * (P[i][k] ** 2 + P[i][l] ** 2 + P[j][k] ** 2 + P[j][l] ** 2)
                + P[i][k] * P[j][l] + P[i][l] * P[j][k] - P[i][j] * (P[i][k] * P[i][l] + P[j][k] * P[j][l])
                - P[k][l] * (P[i][k] * P[j][k] + P[i][l] * P[j][l]))
    return [[acov(i, j, k, l) for (k, l) in pairs] for (i, j) in pairs]


def ls_sandwich(model):
    """A^-1 B A^-1 of the LS fit, A = Delta' Delta over the correlations
    and the means, B = Delta' Gamma Delta with Gamma the normal-theory
    covariance of the correlations at the model and P, the model's
    correlations, that of the means."""
    mom, D = model
    q, k_par = len(PAIRS), len(NAMES)
    P = [[1.0 if i == j else 0.0 for j in range(6)] for i in range(6)]
    for x, (i, j) in enumerate(PAIRS):
        P[i][j] = P[j][i] = mom[x]
    G = normal_correlations_gamma(P)
    n = q + 6
    Gamma = [[0.0] * n for _ in range(n)]
    for x in range(q):
        for y in range(q):
            Gamma[x][y] = G[x][y]
    for i in range(6):
        for j in range(6):
            Gamma[q + i][q + j] = P[i][j]
    A = [[sum(D[x][a] * D[x][b] for x in range(n)) for b in range(k_par)] for a in range(k_par)]
    B = [[sum(D[x][a] * Gamma[x][y] * D[y][b] for x in range(n) for y in range(n)) for b in range(k_par)]
         for a in range(k_par)]
    Ai = inverse(A)
    return matmul(matmul(Ai, B), Ai)


def normal_terms(R, mean, pairs, mom, D, how):
    """The normal-theory function F of the model's correlations and means
    mom (over `pairs`, then the means) against the sample's R and mean, its
    gradient g and Gauss-Newton matrix H over the columns of D (see the
    module's text), by `how` (ml, gls or ls), W and C at mom."""
    p, q, k_par = len(mean), len(pairs), len(D[0])

    def square(values):
        """The p x p matrix of the pairs' values, 0 on the diagonal."""
        A = [[0.0] * p for _ in range(p)]
        for x, (i, j) in enumerate(pairs):
            A[i][j] = A[j][i] = values[x]
        return A

    identity = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    P = square(mom[:q])
    for i in range(p):
        P[i][i] = 1.0
    if how == 'ls':
        W, C = identity, [[0.5 * v for v in row] for row in identity]
    else:
        V = P if how == 'ml' else R
        W = inverse(V)
        C = inverse([[W[i][j] * V[i][j] + identity[i][j] for j in range(p)] for i in range(p)])
    E = [[P[i][j] - R[i][j] for j in range(p)] for i in range(p)]
    d = [mom[q + i] - mean[i] for i in range(p)]
    EW = matmul(E, W)
    c = [EW[i][i] for i in range(p)]
    Cc = [sum(C[i][j] * c[j] for j in range(p)) for i in range(p)]
    Wd = [sum(W[i][j] * d[j] for j in range(p)) for i in range(p)]
    F = (0.5 * sum(EW[i][j] * EW[j][i] for i in range(p) for j in range(p))
         + sum(d[i] * Wd[i] for i in range(p)) - sum(c[i] * Cc[i] for i in range(p)))
    DW = [matmul(square([D[x][k] for x in range(q)]), W) for k in range(k_par)]
    dmu = [[D[q + i][k] for i in range(p)] for k in range(k_par)]
    x = [[m[i][i] for i in range(p)] for m in DW]
    Cx = [[sum(C[i][j] * xk[j] for j in range(p)) for i in range(p)] for xk in x]
    Wdmu = [[sum(W[i][j] * dm[j] for j in range(p)) for i in range(p)] for dm in dmu]
    g = [sum(EW[i][j] * m[j][i] for i in range(p) for j in range(p)) + 2.0 * sum(Wd[i] * dm[i] for i in range(p))
         - 2.0 * sum(Cc[i] * xk[i] for i in range(p)) for m, dm, xk in zip(DW, dmu, x)]
    H = [[sum(DW[a][i][j] * DW[b][j][i] for i in range(p) for j in range(p))
          + 2.0 * sum(dmu[a][i] * Wdmu[b][i] for i in range(p))
          - 2.0 * sum(x[a][i] * Cx[b][i] for i in range(p)) for b in range(k_par)] for a in range(k_par)]
    return F, g, H


def normal_fit(R, mean, pairs, model, theta, k, how):
    """Minimises the normal-theory function (normal_terms) over the first k
    parameters of theta (the others held) by Gauss-Newton to a step below
    1e-12; model(theta) gives the model's correlations and means and their
    derivatives."""
    for _ in range(200):
        F, g, H = normal_terms(R, mean, pairs, *model(theta), how)
        Hi = inverse([row[:k] for row in H[:k]])
        step = [-sum(Hi[a][b] * g[b] for b in range(k)) for a in range(k)]
        theta = [t + s for t, s in zip(theta[:k], step)] + theta[k:]
        if max(abs(s) for s in step) < 1e-12:
            break
    return theta


def normal_theory(path, method, raw=False):
    """The factor-mean model by ML, GLS or LS (see the module's text)."""
    N, mean, m2, sd, U, R = factor_mean_sample(path)
    p, q, k_par = 6, len(PAIRS), len(NAMES)

    def terms(t, how):
        return normal_terms(R, mean, PAIRS, *factor_mean_model(t, raw), how)

    theta = normal_fit(R, mean, PAIRS, lambda t: factor_mean_model(t, raw), factor_mean_start(mean, raw), k_par,
                       method)
    F, g, H = terms(theta, method)
    if method == 'ls':
        # The ML function at the LS estimates less its Gauss-Newton step's
        # decrease.
        F, g, H = terms(theta, 'ml')
        Hi = inverse(H)
        F -= 0.5 * sum(g[a] * Hi[a][b] * g[b] for a in range(k_par) for b in range(k_par))
        cov = ls_sandwich(factor_mean_model(theta, raw))
    else:
        cov = [[2.0 * v for v in row] for row in inverse(H)]
    print('T %.9f df %d' % ((N - 1) * F, q + p - k_par))
    for r in range(k_par):
        print('%-6s %.9f %.9f' % (NAMES[r], theta[r], math.sqrt(cov[r][r] / (N - 1))))


if __name__ == '__main__':
    if len(sys.argv) > 2 and sys.argv[1] in ('ml', 'gls', 'ls'):
        normal_theory(sys.argv[3] if len(sys.argv) > 3 else None, sys.argv[1], sys.argv[2] == 'raw-factor-mean')
    elif len(sys.argv) > 1 and sys.argv[1] in ('factor-mean', 'raw-factor-mean'):
        factor_mean(sys.argv[2] if len(sys.argv) > 2 else None, sys.argv[1] == 'raw-factor-mean')
    else:
        main()
