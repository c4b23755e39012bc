#!/usr/bin/env python3
"""Offline reference of SE=OBSERVED of a correlation structure with means
(ANALYSIS=CM): agls_correlation_means_reference.py's factor-mean model
(V1-V6 of hs9.dat, F1 with a free mean kappa, V1 without an intercept),
fitted by ML or GLS to the sample correlations R and means m.

Plain python (no numpy). The estimates solve the gradient of
agls_correlation_means_reference.py's normal_terms,
  g_k = tr((P - R) W D_k W) + 2 d' W dmu_k - 2 (C c)' x_k,
W and C formed at the point itself (ML: W = P^-1, C = (W o P + I)^-1;
GLS: W = R^-1 held). The observed information is half the derivative of
that gradient in the 13 free values (6 loadings, phi21, kappa, the
intercepts of V2-V6; the error variances follow the unit diagonal), by
central differences with steps h = 1e-4 max(1, |theta|) and 2h,
Richardson-extrapolated, each off-diagonal element the mean of its two
values (under ML W moves with the model and the two differ: the mean
residuals' term W d is differentiated in theta, not in mu's own place).
The standard errors are the square roots of the diagonal of
2 H^-1 / (N - 1), H the symmetrised derivative. Also printed: the mean
squared difference of the two values of each element of H / 2, the
symmetry index.
By LS (`ls`): the sandwich A^-1 B A^-1 / (N - 1) of
agls_correlation_means_reference.py's ls_sandwich with A half the
derivative of the LS gradient (W = I, C = I/2) in Delta' Delta's place,
and T = (N - 1) [F - 1/2 g'H^-1 g] of the ML function with H the
derivative of its gradient at the LS estimates, both symmetrised.
Run as: observed_correlation_means_reference.py ml | gls | ls [path of hs9.dat]
Prints T = (N - 1) F, then each parameter's estimate and observed
standard error (order of agls_correlation_means_reference.NAMES).
correlation_structure_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import agls_correlation_means_reference as cm  # noqa: E402
from agls_correlation_reference import inverse  # noqa: E402


def derivative(gradient, theta):
    """The derivative of `gradient` at theta by central differences with
    steps h and 2h, Richardson-extrapolated (not symmetrised)."""
    k = len(theta)
    D = [[0.0] * k for _ in range(k)]
    for a in range(k):
        h = 1e-4 * max(1.0, abs(theta[a]))
        q = []
        for step in (h, 2 * h):
            up, down = theta[:], theta[:]
            up[a] += step
            down[a] -= step
            q.append([(u - d) / (2 * step) for u, d in zip(gradient(up), gradient(down))])
        for b in range(k):
            D[a][b] = (4 * q[0][b] - q[1][b]) / 3
    return D


def least_squares(path):
    N, mean, _, _, _, R = cm.factor_mean_sample(path)
    k = len(cm.NAMES)

    def model(t):
        return cm.factor_mean_model(t, False)

    def gradient(t, how):
        return cm.normal_terms(R, mean, cm.PAIRS, *model(t), how)[1]

    theta = cm.normal_fit(R, mean, cm.PAIRS, model, cm.factor_mean_start(mean, False), k, 'ls')
    D = derivative(lambda t: gradient(t, 'ls'), theta)
    A = [[0.25 * (D[a][b] + D[b][a]) for b in range(k)] for a in range(k)]
    mom, Dl = model(theta)
    n = len(Dl)
    P = [[1.0 if i == j else 0.0 for j in range(6)] for i in range(6)]
    for x, (i, j) in enumerate(cm.PAIRS):
        P[i][j] = P[j][i] = mom[x]
    q = len(cm.PAIRS)
    G = cm.normal_correlations_gamma(P)
    Gamma = [[0.0] * n for _ in range(n)]
    for x in range(q):
        for y in range(q):
            Gamma[x][y] = G[x][y]
    for i in range(6):
        for j in range(6):
            Gamma[q + i][q + j] = P[i][j]
    B = [[sum(Dl[x][a] * Gamma[x][y] * Dl[y][b] for x in range(n) for y in range(n)) for b in range(k)]
         for a in range(k)]
    Ai = inverse(A)
    cov = cm.matmul(cm.matmul(Ai, B), Ai)
    F, g, _ = cm.normal_terms(R, mean, cm.PAIRS, *model(theta), 'ml')
    Dm = derivative(lambda t: gradient(t, 'ml'), theta)
    Hi = inverse([[0.5 * (Dm[a][b] + Dm[b][a]) for b in range(k)] for a in range(k)])
    F -= 0.5 * sum(g[a] * Hi[a][b] * g[b] for a in range(k) for b in range(k))
    print('T %.9f' % ((N - 1) * F))
    for r in range(k):
        print('%-6s %.9f %.9f' % (cm.NAMES[r], theta[r], math.sqrt(cov[r][r] / (N - 1))))


def main(how, path):
    if how == 'ls':
        least_squares(path)
        return
    N, mean, _, _, _, R = cm.factor_mean_sample(path)
    k = len(cm.NAMES)

    def model(t):
        return cm.factor_mean_model(t, False)

    def gradient(t):
        return cm.normal_terms(R, mean, cm.PAIRS, *model(t), how)[1]

    theta = cm.normal_fit(R, mean, cm.PAIRS, model, cm.factor_mean_start(mean, False), k, how)
    F = cm.normal_terms(R, mean, cm.PAIRS, *model(theta), how)[0]
    D = derivative(gradient, theta)
    H = [[0.5 * (D[a][b] + D[b][a]) for b in range(k)] for a in range(k)]
    pairs = k * (k - 1) / 2
    asym = sum((0.5 * D[a][b] - 0.5 * D[b][a]) ** 2 for a in range(k) for b in range(a)) / pairs
    Hi = inverse(H)
    print('T %.9f asymmetry %.3e' % ((N - 1) * F, asym))
    for r in range(k):
        print('%-6s %.9f %.9f' % (cm.NAMES[r], theta[r], math.sqrt(2 * Hi[r][r] / (N - 1))))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml', sys.argv[2] if len(sys.argv) > 2 else None)
