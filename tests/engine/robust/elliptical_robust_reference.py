# The reference of elliptical_robust_zavcalc_test.cpp in plain python (no
# numpy): METHOD=ELS,ROBUST, EGLS,ROBUST and ERLS,ROBUST on
# hs9_cfa_robust.zav's model (three correlated factors of unit variance,
# nine loadings, nine error variances) and the raw data hs9.dat (N = 301).
# S has divisor N - 1; kappa = b2,p / (p(p + 2)) - 1 with Mardia's b2,p,
# the mean of [(x - m)' S_N^-1 (x - m)]^2 (S_N of divisor N).
# Browne's elliptical function with the weight-defining matrix A (I for
# ELS, S^-1 for EGLS, Sigma^-1 at the estimates for ERLS), e = s - sigma:
#     F = c1/2 tr[(E A)^2] - c2 [tr(E A)]^2 = e'W e,
#     c1 = 1/(kappa + 1), c2 = kappa / ((4(kappa + 1) + 2 p kappa)(kappa + 1)),
# over the packed moments W = c1 W_A - c2 w w', W_A = 1/2 D'(A x A)D the
# normal-theory weight of A and w_(i,j) = tr(A dSigma/dsigma_ij) (A_ii for a
# variance, 2 A_ij for a covariance): W is the inverse of the elliptical
# covariance of the moments, (kappa + 1) W_A^-1 + kappa sigma sigma'. The
# script fits F by Gauss-Newton steps (Delta'W Delta)^-1 Delta'W e from the
# ML estimates, ERLS reweighted to its fixed point, and prints at the
# estimates T = (N - 1) F, with Gamma of divisor N (the means of the
# deviation products less the products of S_N):
#   tr(U Gamma) and tr((U Gamma)^2), U = W - W Delta (Delta'W Delta)^-1 Delta'W;
#   the robust SEs, sqrt of the diagonal of M Delta'W Gamma W Delta M / (N - 1),
#   M = (Delta'W Delta)^-1;
#   the residual-based statistic (N - 1) e'(G - G Delta (Delta'G Delta)^-1
#   Delta'G) e, G = Gamma^-1;
#   the independence model's tr(U0 Gamma): U0 = W0 - W0 K (K'W0 K)^-1 K'W0,
#   K the variances' columns, W0 the elliptical weight of diag(S)^-1 (of I
#   for ELS), c1 W_A0 - c2 w0 w0'.
# EGLS and ERLS also with (V2,F1) = (V3,F1) ("tied": 25 df).
# Parameters in the engine's order: F2,F1, F3,F1, F3,F2, E1..E9, the
# loadings of V1..V9.
# Run: python3 elliptical_robust_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv, mat as mm, tp  # noqa: E402
from hs9_cfa_model import G, N, S, SN, delta, lam, n, p, pairs, ph, s, sigma, th, z  # noqa: E402

SNi = inv(SN)
b2 = sum(sum(c[a] * SNi[a][b] * c[b] for a in range(p) for b in range(p)) ** 2 for c in z) / N
kappa = b2 / (p * (p + 2)) - 1.0
c1 = 1.0 / (kappa + 1.0)
c2 = kappa / ((4 * (kappa + 1) + 2 * p * kappa) * (kappa + 1))


def normal_weight(A):
    def w(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[w(a, b) for b in pairs] for a in pairs]


def elliptical_weight(A):
    W = normal_weight(A)
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]
    return [[c1 * W[a][b] - c2 * w[a] * w[b] for b in range(n)] for a in range(n)]


ORDER = [18, 19, 20] + list(range(9, 18)) + list(range(9))
NAMES = ["L%d" % (i + 1) for i in range(9)] + ["E%d" % (i + 1) for i in range(9)] + ["F2F1", "F3F1", "F3F2"]


def full(v):
    X = [[0.0] * p for _ in range(p)]
    for (i, j), x in zip(pairs, v):
        X[i][j] = X[j][i] = x
    return X


def weight_matrix(kind, t):
    if kind == "els":
        return [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    return inv(S) if kind == "egls" else inv(full(sigma(t)))


def quad(x, A, y):
    return sum(x[a] * sum(A[a][b] * y[b] for b in range(len(y))) for a in range(len(x)))


def project(W, D):
    WD = mm(W, D)
    M = inv(mm(tp(D), WD))
    q = len(D[0])
    U = [[W[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(q)) for k in range(q))
          for b in range(n)] for a in range(n)]
    return U, M, WD


def trace2(U):
    UG = mm(U, G)
    return sum(UG[a][a] for a in range(n)), sum(UG[a][b] * UG[b][a] for a in range(n) for b in range(n))


print("kappa %.8f c1 %.10f c2 %.10f" % (kappa, c1, c2))
Gi = inv(G)
# With "tied" the loadings of V2 and V3 are one parameter ((V2,F1) =
# (V3,F1)): Delta's two columns summed, 25 df; each takes the shared
# estimate and standard error.
for kind, tied in (("els", False), ("egls", False), ("erls", False), ("egls", True), ("erls", True)):
    at = [k - (1 if tied and k >= 2 else 0) for k in range(21)]
    if tied:
        at[2] = at[1]
    q = 20 if tied else 21
    df = 45 - q

    def reduced(D):
        R = [[0.0] * q for _ in range(n)]
        for a in range(n):
            for k in range(21):
                R[a][at[k]] += D[a][k]
        return R

    name = kind + (" tied" if tied else "")
    t = lam + th + ph
    if tied:
        t[1] = t[2] = 0.5 * (t[1] + t[2])
    for it in range(200):
        W = elliptical_weight(weight_matrix(kind, t))
        D = reduced(delta(t))
        e = [a - b for a, b in zip(s, sigma(t))]
        WD = mm(W, D)
        g = [sum(WD[a][k] * e[a] for a in range(n)) for k in range(q)]
        Hi = inv(mm(tp(D), WD))
        step = [sum(Hi[k][l] * g[l] for l in range(q)) for k in range(q)]
        t = [x + step[at[k]] for k, x in enumerate(t)]
        if max(abs(x) for x in step) < 1e-13:
            break
    A = weight_matrix(kind, t)
    W = elliptical_weight(A)
    D = reduced(delta(t))
    e = [a - b for a, b in zip(s, sigma(t))]
    T = (N - 1) * quad(e, W, e)
    U, M, WD = project(W, D)
    trUG, trUG2 = trace2(U)
    R = mm(mm(M, mm(mm(tp(WD), G), WD)), M)
    GD = mm(Gi, D)
    Mg = inv(mm(tp(D), GD))
    De = [sum(GD[a][k] * e[a] for a in range(n)) for k in range(q)]
    TB = (N - 1) * (quad(e, Gi, e) - quad(De, Mg, De))
    A0 = [[(1.0 if kind == "els" else 1.0 / S[i][i]) if i == j else 0.0 for j in range(p)] for i in range(p)]
    K = [[1.0 if (i == j == k) else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = project(elliptical_weight(A0), K)
    trU0G, _ = trace2(U0)
    print("%s iterations %d T %.8f df %d" % (name, it + 1, T, df))
    print("%s tr(U Gamma) %.8f tr((U Gamma)^2) %.8f" % (name, trUG, trUG2))
    print("%s scaled %.8f adjusted %.8f df %.8f" % (name, T * df / trUG, T * trUG / trUG2, trUG ** 2 / trUG2))
    print("%s residual %.8f" % (name, TB))
    print("%s independence tr(U0 Gamma) %.8f" % (name, trU0G))
    print("%s estimates %s" % (name, ", ".join("%.8f" % t[k] for k in ORDER)))
    print("%s robust se %s" % (name, ", ".join("%.8f" % math.sqrt(R[at[k]][at[k]] / (N - 1)) for k in ORDER)))
