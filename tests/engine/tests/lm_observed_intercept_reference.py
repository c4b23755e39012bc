#!/usr/bin/env python3
"""Offline reference of the LM test of a fixed intercept after LS and GLS
of a mean structure, with the observed and the expected information
(lm_wald_zavcalc_test.cpp).

Plain python (no numpy). The six complete cases V1 = 1..6,
V2 = 3 2 5 4 6 8 (S of divisor N - 1), the model
    V1 = a1 V999 + E1,   V2 = c V999 + b V1 + E2,   c = 0 fixed,
so Sigma = [v1, b v1; b v1, b^2 v1 + v2] and mu = (a1, c + b a1): four
free values (a1, v1, b, v2), five moments, 1 df. Each method's central
function (W = S^-1 by GLS, I by LS)
    F = 1/2 tr(((S - Sigma) W)^2) + (x - mu)'W (x - mu)
is minimised by Newton steps. Over the expanded model's values
u = (a1, v1, b, v2, c), T = (N - 1) F:
  H the Hessian of T / 2 by central differences of T (the observed
    information), or (N - 1) times 1/2 tr(W dS_a W dS_b) + dm_a'W dm_b
    (the expected one), s = -1/2 the gradient of T;
  v = H_cc - H_cF H_FF^-1 H_Fc, LM = s_c^2 / v, change s_c / v.
By GLS the observed conditional information is negative: the profile of
T / 2 in c (the four re-fitted at c = +-d) has the same curvature, printed
beside it, so no test is formed.
Run as: lm_observed_intercept_reference.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '../common'))
sys.path.insert(0, os.path.join(HERE, '../estimation'))
from plain_matrices import inv  # noqa: E402
from observed_means_reference import grad, hessian  # noqa: E402

V1 = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
V2 = [3.0, 2.0, 5.0, 4.0, 6.0, 8.0]
N = len(V1)
XBAR = [sum(V1) / N, sum(V2) / N]
S = [[sum((a[k] - XBAR[i]) * (b[k] - XBAR[j]) for k in range(N)) / (N - 1) for j, b in enumerate((V1, V2))]
     for i, a in enumerate((V1, V2))]


def model(u):
    a1, v1, b, v2, c = u
    return [[v1, b * v1], [b * v1, b * b * v1 + v2]], [a1, c + b * a1]


def function(W):
    def F(u):
        Sg, mu = model(u)
        EW = [[sum((S[i][k] - Sg[i][k]) * W[k][j] for k in range(2)) for j in range(2)] for i in range(2)]
        e = [XBAR[i] - mu[i] for i in range(2)]
        return 0.5 * sum(EW[i][j] * EW[j][i] for i in range(2) for j in range(2)) + sum(
            e[i] * W[i][j] * e[j] for i in range(2) for j in range(2))
    return F


def fit(F, c, t):
    f = lambda v: F(v + [c])
    for _ in range(100):
        g = grad(f, t)
        Hi = inv(hessian(f, t))
        t = [t[a] - sum(Hi[a][b] * g[b] for b in range(4)) for a in range(4)]
        if max(abs(v) for v in g) < 1e-12:
            break
    return t


def expected(u, W, h=1e-6):
    d = []
    for a in range(5):
        p, q = u[:], u[:]
        p[a] += h
        q[a] -= h
        (A, ma), (B, mb) = model(p), model(q)
        dS = [[(A[i][j] - B[i][j]) / (2 * h) for j in range(2)] for i in range(2)]
        WdS = [[sum(W[i][k] * dS[k][j] for k in range(2)) for j in range(2)] for i in range(2)]
        d.append((WdS, [(ma[i] - mb[i]) / (2 * h) for i in range(2)]))
    return [[(N - 1) * (0.5 * sum(d[a][0][i][j] * d[b][0][j][i] for i in range(2) for j in range(2)) +
                        sum(d[a][1][i] * W[i][j] * d[b][1][j] for i in range(2) for j in range(2)))
             for b in range(5)] for a in range(5)]


def conditional(H, s):
    Hi = inv([r[:4] for r in H[:4]])
    v = H[4][4] - sum(H[4][a] * Hi[a][b] * H[b][4] for a in range(4) for b in range(4))
    sc = s[4] - sum(H[4][a] * Hi[a][b] * s[b] for a in range(4) for b in range(4))
    return v, sc


def main():
    for method, W in (('LS', [[1.0, 0.0], [0.0, 1.0]]), ('GLS', inv(S))):
        F = function(W)
        t = fit(F, 0.0, [XBAR[0], S[0][0], S[0][1] / S[0][0], S[1][1] - S[0][1] ** 2 / S[0][0]])
        T = lambda u, F=F: (N - 1) * F(u)
        u0 = t + [0.0]
        print('%s estimates %s, (N - 1) F %.6f' % (method, ' '.join('%.6f' % v for v in t), T(u0)))
        s = [-0.5 * v for v in grad(T, u0)]
        for name, H in (('observed', [[0.5 * v for v in r] for r in hessian(T, u0)]), ('expected', expected(u0, W))):
            v, sc = conditional(H, s)
            if v > 0:
                print('  %s V2,V999: LM %.6f change %.6f' % (name, sc * sc / v, sc / v))
            else:
                d = 0.005
                profile = 0.5 * (T(fit(F, d, t) + [d]) - 2 * T(u0) + T(fit(F, -d, t) + [-d])) / d ** 2
                print('  %s V2,V999: conditional information %.6f (profile %.6f), score %.6f: no test' % (
                    name, v, profile, sc))


if __name__ == '__main__':
    main()
