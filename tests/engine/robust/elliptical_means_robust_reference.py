#!/usr/bin/env python3
"""Offline reference of ERLS, EGLS and ELS with ROBUST of a mean
structure whose means are not saturated: hs9_cfa_robust.zav's model
(hs9_cfa_model.py) with an intercept for every test, those of V1, V4
and V7 fixed at 5, 3 and 4, as ANALYSIS=MOMENT.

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
EGLS and ELS fit the central function of the estimation,
  F = c1 [1/2 tr((E X)^2) + d'X d] - c2 tr(X E)^2,
E = S - Sigma, d = m - mu, X = S^-1 (EGLS) or I (ELS), by Gauss-Newton
to a zero gradient; their weight W_c is half F's Hessian in the central
moments by second differences of the trace form (exact: F is quadratic),
again without assuming blocks (the block form agrees to 1e-15); Gamma's
means block S, as the fits weighted by S^-1 or I take it, for the traces,
the sandwich and the residual-based statistic. T = (N - 1) F.
The robust independence traces with the fixed intercepts (39 df): U0 of
the independence model's variances and free intercepts in the weight of
diag(S)^-1 (GLS and EGLS, the metric of their trace of the cases; LS,
whose independence model diag(S) prints ML's chi-square) or I (ELS),
normal-theory and elliptical, Gamma's means block S.
With the argument crobust the same fits under CROBUST=100 (every case
weight 1, so the fits are these): Gamma is then Gamma_w of the robust
moments' estimating equations, psi_mu = z, psi_sigma = vech(z z') - sigma
+ sigma / N, in central order [[G k^2, m3 k], [m3' k, S_N]] (k = N/(N -
1), m3 the third moments, divisor N; case_robust_means_reference.py), for
the traces, the sandwich and the residual-based statistic alike, and the
standard errors take the divisor N (the robust moments' sampling
covariance Gamma_w / N).
Run as: elliptical_means_robust_reference.py [crobust]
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


nc = n + p


def central_delta(t):
    Dc = [row + [0.0] * len(FREE) for row in delta(t)] + [[0.0] * len(t) for _ in range(p)]
    for c, k in enumerate(FREE):
        Dc[n + k][21 + c] = 1.0
    return Dc


def central_residual(t):
    sig, mu = sigma(t), intercepts(t)
    return [s[a] - sig[a] for a in range(n)] + [mean[k] - mu[k] for k in range(p)]


def gamma(means_block):
    Gc = [[0.0] * nc for _ in range(nc)]
    for a in range(n):
        for b in range(n):
            Gc[a][b] = G[a][b]
    for a, (i, j) in enumerate(pairs):
        for k in range(p):
            Gc[a][n + k] = Gc[n + k][a] = sum(c[i] * c[j] * c[k] for c in z) / N
    for i in range(p):
        for j in range(p):
            Gc[n + i][n + j] = means_block[i][j]
    return Gc


CROBUST = sys.argv[1:2] == ["crobust"]


def case_robust_gamma():
    """Gamma_w of CROBUST=100 in central order."""
    k = N / (N - 1.0)
    Gw = gamma(SN)
    for a in range(nc):
        for b in range(nc):
            if a < n and b < n:
                Gw[a][b] *= k * k
            elif a < n or b < n:
                Gw[a][b] *= k
    return Gw


def report(kind, T, Wc, Dc, ec, Gc, q, line1):
    """The robust statistics of a fit: U of the weight Wc, the traces, the
    sandwich (Gamma Gc) and the residual-based statistic (Gc with the
    sample covariances S in its means block)."""
    WD = mm(Wc, Dc)
    M = inv(mm(tp(Dc), WD))
    U = [[Wc[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(q)) for k in range(q))
          for b in range(nc)] for a in range(nc)]
    UG = mm(U, Gc)
    t1 = sum(UG[a][a] for a in range(nc))
    t2 = sum(UG[a][b] * UG[b][a] for a in range(nc) for b in range(nc))
    if CROBUST:
        Gc = case_robust_gamma()
        UG = mm(U, Gc)
        t1 = sum(UG[a][a] for a in range(nc))
        t2 = sum(UG[a][b] * UG[b][a] for a in range(nc) for b in range(nc))
    R = mm(mm(M, mm(mm(tp(WD), Gc), WD)), M)
    Gs = [row[:] for row in Gc]
    for i in range(p):
        for j in range(p):
            Gs[n + i][n + j] = SN[i][j] if CROBUST else S[i][j]
    Gi = inv(Gs)
    GD = mm(Gi, Dc)
    Mg = inv(mm(tp(Dc), GD))
    De = [sum(GD[a][k] * ec[a] for a in range(nc)) for k in range(q)]
    TB = (N - 1) * (quad(ec, Gi, ec) - quad(De, Mg, De))
    df = nc - q
    print("%s %s" % (kind, line1 % (T, df)))
    print("%s tr(U Gamma) %.10f tr((U Gamma)^2) %.10f" % (kind, t1, t2))
    print("%s scaled %.8f adjusted %.8f df %.6f residual %.8f" % (kind, T * df / t1, T * t1 / t2, t1 * t1 / t2, TB))
    print("%s robust se (lambda, theta, phi, free intercepts) %s" %
          (kind, ", ".join("%.8f" % math.sqrt(R[k][k] / (N if CROBUST else N - 1)) for k in range(q))))


sa = raw(s, mean)
for kind in ("erls",):
    t = lam + th + ph + [mean[k] for k in FREE]
    q = len(t)
    for it in range(300):
        A = inv(full(model_raw(t), apairs, P))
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
    A = inv(full(model_raw(t), apairs, P))
    W = weight(A, apairs)
    e = [a - b for a, b in zip(sa, model_raw(t))]
    T = (N - 1) * quad(e, W, e)
    mu = intercepts(t)
    # J: raw (55) by central (45 covariances, 9 means) at the model.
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
    # Central derivatives, residuals and Gamma, its means block the model's
    # Sigma for the traces and the sandwich.
    report(kind, T, Wc, central_delta(t), central_residual(t), gamma(full(sigma(t), pairs, p)), q,
           "iterations %d T %%.8f df %%d  max |W_c - block form| %.3e" % (it + 1, err))
    print("%s free intercepts %s" % (kind, ", ".join("%.8f" % mu[k] for k in FREE)))


# EGLS and ELS: the central function the estimation minimises,
#   F = c1 Q - c2 z^2,  Q = 1/2 tr[(E X)^2] + d'X d,  z = tr(X E),
# E = S - Sigma, d = m - mu, X = S^-1 (EGLS) or I (ELS), both fixed.
# Its weight over the central moments (45 covariances, 9 means) is taken
# here from F itself: W_c = 1/2 the Hessian of F in (s, m), by second
# differences of the trace form (exact, F being quadratic), without
# assuming blocks. The fit is Gauss-Newton in W_c to a gradient of 0.


def central_F(X, e, a=None, b=None):
    """F at the central residuals e (45 covariances, then 9 means); a, b
    in place of c1, c2 (1, 0: the normal-theory function)."""
    a = c1 if a is None else a
    b = c2 if b is None else b
    E = full(e[:n], pairs, p)
    d = e[n:]
    EX = mm(E, X)
    Q = 0.5 * sum(EX[i][j] * EX[j][i] for i in range(p) for j in range(p)) + quad(d, X, d)
    z = sum(X[i][j] * E[j][i] for i in range(p) for j in range(p))
    return a * Q - b * z * z


def central_weight(X, a=None, b=None):
    Wc = [[0.0] * nc for _ in range(nc)]
    h = 1.0
    zero = [0.0] * nc
    for r in range(nc):
        for c in range(r + 1):
            v = []
            for sr, sc in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
                e = zero[:]
                e[r] += sr * h
                e[c] += sc * h
                v.append(central_F(X, e, a, b))
            Wc[r][c] = Wc[c][r] = (v[0] - v[1] - v[2] + v[3]) / (8 * h * h)
    return Wc


def independence_trace(X0, a, b):
    """tr(U0 Gamma) of the independence model (the variances and the free
    intercepts; the fixed ones stay fixed, as its degrees of freedom count
    them) in the weight of X0 (Gamma's means block S)."""
    W0 = central_weight(X0, a, b)
    cols = [pairs.index((i, i)) for i in range(p)] + [n + k for k in FREE]
    D0 = [[1.0 if r == c else 0.0 for c in cols] for r in range(nc)]
    WD = mm(W0, D0)
    M0 = inv(mm(tp(D0), WD))
    m = len(cols)
    U0 = [[W0[r][c] - sum(WD[r][x] * sum(M0[x][y] * WD[c][y] for y in range(m)) for x in range(m))
           for c in range(nc)] for r in range(nc)]
    UG = mm(U0, gamma(S))
    return sum(UG[r][r] for r in range(nc))


Si = inv(S)
I9 = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
Dg = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
# The robust independence traces with the fixed intercepts: GLS's in the
# metric of diag(S)^-1 (its trace of the cases'), LS's too (its
# independence chi-square is ML's: diag(S) is both fits' solution), ELS's
# of the identity; the elliptical passes with c1, c2.
for kind, X0, a, b in (("gls", Dg, 1.0, 0.0), ("egls", Dg, c1, c2), ("ls", Dg, 1.0, 0.0), ("els", I9, c1, c2)):
    print("%s independence trace %.10f on %d df" % (kind, independence_trace(X0, a, b), nc - p - len(FREE)))
for kind, X in (("egls", Si), ("els", I9)):
    Wc = central_weight(X)
    t = lam + th + ph + [mean[k] for k in FREE]
    q = len(t)
    for it in range(300):
        Dc = central_delta(t)
        ec = central_residual(t)
        WD = mm(Wc, Dc)
        g = [sum(WD[a][k] * ec[a] for a in range(nc)) for k in range(q)]
        Hi = inv(mm(tp(Dc), WD))
        step = [sum(Hi[k][l] * g[l] for l in range(q)) for k in range(q)]
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-11:
            break
    Dc = central_delta(t)
    ec = central_residual(t)
    WD = mm(Wc, Dc)
    grad = max(abs(sum(WD[a][k] * ec[a] for a in range(nc))) for k in range(q))
    T = (N - 1) * central_F(X, ec)
    # The block form blockdiag(c1 W(X) - c2 w w', c1 X) the engine forms.
    Bw = weight(X, pairs)
    err = 0.0
    for a in range(nc):
        for b in range(nc):
            x = Bw[a][b] if a < n and b < n else (c1 * X[a - n][b - n] if a >= n and b >= n else 0.0)
            err = max(err, abs(Wc[a][b] - x))
    # Gamma's means block: the sample covariances S, for the traces, the
    # sandwich and the residual-based statistic alike.
    report(kind, T, Wc, Dc, ec, gamma(S), q,
           "iterations %d T %%.8f df %%d  max gradient %.1e  max |W_c - block form| %.3e" % (it + 1, grad, err))
    print("%s estimates (lambda, theta, phi, free intercepts) %s" % (kind, ", ".join("%.8f" % x for x in t)))
