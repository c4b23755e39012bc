#!/usr/bin/env python3
"""Offline reference of ERLS with ROBUST of a mean structure whose
means are not saturated: hs9_cfa_robust.zav's model (hs9_cfa_model.py)
with an intercept for every test, those of V1, V4 and V7 fixed at 5, 3
and 4, as ANALYSIS=MOMENT.

Plain python (no numpy). Browne's elliptical function of the augmented
moments: with the constant as a tenth variable, S_a = [[S + m m', m],
[m', 1]] (S divisor N - 1, m the means) and Sigma_a likewise from Sigma
and the intercepts mu, over the 55 packed raw moments
  F = e'W_a e,  W_a = c1 W(A) - c2 w w'  (elliptical_robust_reference.py's
  elliptical weight, kappa of p = 9), A = Sigma_a^-1 at the estimates,
  e = s_a - sigma_a;
fitted by Gauss-Newton with W_a held within a step, reweighted to its
fixed point, the raw moments' derivatives by central differences (exact:
the moments are quadratic in each parameter). T = (N - 1) F. This is
the RLS form of the ML function of the augmented moments, the function
whose gradient tr[W (Sigma_a - S_a) W dSigma_a] over the augmented
moments the estimation follows (with kappa = 0 its fixed point is the ML
estimate); the central form 1/2 tr[((Sigma - S) Sigma^-1)^2] + d'Sigma^-1
d (d the mean residuals) leaves out the products d d' of the covariance
block and gives 87.937 at these estimates, not stationary there.
The robust statistics in the central moments (45 covariances, 9 means):
  W_c = J'W_a J, J the derivatives of the raw moments by the central ones
        at the model (s_ij + mu_i mu_j, mu_k): the weight whose information
        is the raw one, formed here without assuming its blocks;
  Gamma the divisor-N fourth moments (hs9_cfa_model.py's G), the third
        moments against the means and in the means' block the model's
        Sigma for the traces and the sandwich; the residual-based
        statistic, formed after them once the means' block holds the
        sample covariances S again, takes S there;
  U = W_c - W_c D (D'W_c D)^-1 D'W_c, D the central derivatives;
tr(U Gamma), tr((U Gamma)^2), the residual-based statistic (N - 1)
e'(G - G D (D'G D)^-1 D'G) e (G = Gamma^-1, e central), the sandwich's
standard errors (divisor N - 1). Also max |W_c - B|, B the block form
blockdiag(c1 W(A_c) - c2 w w', c1 A_c) (A_c = Sigma^-1), which the engine
uses: 5e-14, the intercepts having no part in w'Delta at A = Sigma_a^-1.
(With EGLS's A = S_a^-1 they have, and W_c is no longer of the block
form once the means are not saturated.)
Run as: elliptical_means_robust_reference.py
elliptical_means_robust_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv, mat as mm, tp  # noqa: E402
from hs9_cfa_model import G, N, S, SN, delta, lam, mean, n, p, pairs, ph, s, sigma, th, z  # noqa: E402

FIXED = {0: 5.0, 3: 3.0, 6: 4.0}
FREE = [k for k in range(p) if k not in FIXED]
SNi = inv(SN)
b2 = sum(sum(c[a] * SNi[a][b] * c[b] for a in range(p) for b in range(p)) ** 2 for c in z) / N
kappa = b2 / (p * (p + 2)) - 1.0
c1 = 1.0 / (kappa + 1.0)
c2 = kappa / ((4 * (kappa + 1) + 2 * p * kappa) * (kappa + 1))
P = p + 1
apairs = [(i, j) for i in range(P) for j in range(i + 1)]
na = len(apairs)


def weight(A, pr):
    """c1 1/2 D'(A x A)D - c2 w w' over the packed pairs `pr`."""
    def w2(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pr]
    return [[c1 * w2(a, b) - c2 * w[x] * w[y] for y, b in enumerate(pr)] for x, a in enumerate(pr)]


def full(v, pr, k):
    X = [[0.0] * k for _ in range(k)]
    for (i, j), x in zip(pr, v):
        X[i][j] = X[j][i] = x
    return X


def intercepts(t):
    mu = [0.0] * p
    for k, v in FIXED.items():
        mu[k] = v
    for c, k in enumerate(FREE):
        mu[k] = t[21 + c]
    return mu


def raw(cov, mu):
    X = full(cov, pairs, p)
    return [(X[i][j] + mu[i] * mu[j]) if i < p else (mu[j] if j < p else 1.0) for i, j in apairs]


def model_raw(t):
    return raw(sigma(t), intercepts(t))


def raw_delta(t):
    q = len(t)
    D = [[0.0] * q for _ in range(na)]
    for k in range(q):
        h = 1e-4 * max(1.0, abs(t[k]))
        up, dn = t[:], t[:]
        up[k] += h
        dn[k] -= h
        a, b = model_raw(up), model_raw(dn)
        for r in range(na):
            D[r][k] = (a[r] - b[r]) / (2 * h)
    return D


def quad(x, A, y):
    return sum(x[a] * sum(A[a][b] * y[b] for b in range(len(y))) for a in range(len(x)))


sa = raw(s, mean)
Sa = full(sa, apairs, P)
for kind in ("erls",):
    t = lam + th + ph + [mean[k] for k in FREE]
    q = len(t)
    for it in range(300):
        A = inv(full(model_raw(t), apairs, P)) if kind == "erls" else inv(Sa)
        W = weight(A, apairs)
        D = raw_delta(t)
        e = [a - b for a, b in zip(sa, model_raw(t))]
        WD = mm(W, D)
        g = [sum(WD[a][k] * e[a] for a in range(na)) for k in range(q)]
        Hi = inv(mm(tp(D), WD))
        step = [sum(Hi[k][l] * g[l] for l in range(q)) for k in range(q)]
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-11:
            break
    A = inv(full(model_raw(t), apairs, P)) if kind == "erls" else inv(Sa)
    W = weight(A, apairs)
    e = [a - b for a, b in zip(sa, model_raw(t))]
    T = (N - 1) * quad(e, W, e)
    mu = intercepts(t)
    # J: raw (55) by central (45 covariances, 9 means) at the model.
    nc = n + p
    J = [[0.0] * nc for _ in range(na)]
    for r, (i, j) in enumerate(apairs):
        if i < p:
            J[r][pairs.index((i, j))] = 1.0
            J[r][n + i] += mu[j]
            J[r][n + j] += mu[i]
        elif j < p:
            J[r][n + j] = 1.0
    Wc = mm(tp(J), mm(W, J))
    # The block form the engine uses.
    Ac = [[A[i][j] for j in range(p)] for i in range(p)]
    Bw = weight(Ac, pairs)
    err = 0.0
    for a in range(nc):
        for b in range(nc):
            if a < n and b < n:
                x = Bw[a][b]
            elif a >= n and b >= n:
                x = c1 * Ac[a - n][b - n]
            else:
                x = 0.0
            err = max(err, abs(Wc[a][b] - x))
    # Central derivatives, residuals and Gamma.
    Dc = [row + [0.0] * len(FREE) for row in delta(t)] + [[0.0] * q for _ in range(p)]
    for c, k in enumerate(FREE):
        Dc[n + k][21 + c] = 1.0
    sig = sigma(t)
    ec = [s[a] - sig[a] for a in range(n)] + [mean[k] - mu[k] for k in range(p)]
    Gc = [[0.0] * nc for _ in range(nc)]
    for a in range(n):
        for b in range(n):
            Gc[a][b] = G[a][b]
    for a, (i, j) in enumerate(pairs):
        for k in range(p):
            Gc[a][n + k] = Gc[n + k][a] = sum(c[i] * c[j] * c[k] for c in z) / N
    X = full(sig, pairs, p)
    for i in range(p):
        for j in range(p):
            Gc[n + i][n + j] = X[i][j]
    WD = mm(Wc, Dc)
    M = inv(mm(tp(Dc), WD))
    U = [[Wc[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(q)) for k in range(q))
          for b in range(nc)] for a in range(nc)]
    UG = mm(U, Gc)
    t1 = sum(UG[a][a] for a in range(nc))
    t2 = sum(UG[a][b] * UG[b][a] for a in range(nc) for b in range(nc))
    R = mm(mm(M, mm(mm(tp(WD), Gc), WD)), M)
    Gs = [row[:] for row in Gc]
    for i in range(p):
        for j in range(p):
            Gs[n + i][n + j] = S[i][j]
    Gi = inv(Gs)
    GD = mm(Gi, Dc)
    Mg = inv(mm(tp(Dc), GD))
    De = [sum(GD[a][k] * ec[a] for a in range(nc)) for k in range(q)]
    TB = (N - 1) * (quad(ec, Gi, ec) - quad(De, Mg, De))
    df = nc - q
    print("%s iterations %d T %.8f df %d  max |W_c - block form| %.3e" % (kind, it + 1, T, df, err))
    print("%s tr(U Gamma) %.10f tr((U Gamma)^2) %.10f" % (kind, t1, t2))
    print("%s scaled %.8f adjusted %.8f df %.6f residual %.8f" % (kind, T * df / t1, T * t1 / t2, t1 * t1 / t2, TB))
    print("%s free intercepts %s" % (kind, ", ".join("%.8f" % mu[k] for k in FREE)))
    print("%s robust se (lambda, theta, phi, free intercepts) %s" %
          (kind, ", ".join("%.8f" % math.sqrt(R[k][k] / (N - 1)) for k in range(q))))
