# The reference of weighted_robust_zavcalc_test.cpp in plain python (no
# numpy): METHOD=ML,ROBUST, GLS,ROBUST and LS,ROBUST of hs9_cfa_robust.zav's
# model (three correlated factors of unit variance, nine loadings, nine
# error variances) on hs9.dat with case weights normalised to N (WTN=V10): case c
# (from 0) reads 0.5 + 0.25 (c mod 5), times N / (their sum) for its w_c;
# with "wte" normalised to the effective number of cases (WTE=V10), times
# (their sum) / (the sum of their squares), ML alone.
# The data pass's moments from the weights: the weighted means
# m = sum w x / sum w, s_N = sum w d d' / sum w (d = x - m), S = s_N N / (N - 1)
# (N = 301 cases), and Gamma = sum w^2 z z' / N - s_N s_N', z = vech(d d'),
# so that each case's deviation products carry its weight.
# The fits: ML by Fisher scoring (the weight of Sigma^-1 moving), GLS and
# LS by Gauss-Newton steps in the weight of S^-1 or I, from the hs9 ML
# estimates, to a step below 1e-13; at the estimates, with W the
# normal-theory weight of the fit (1/2 D'(A x A)D, A = Sigma^-1, S^-1 or
# I), e = s - sigma:
#   T = (N - 1) F (ML's F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p, GLS's
#   e'W e), the scaled statistic T df / tr(U Gamma),
#   U = W - W Delta (Delta'W Delta)^-1 Delta'W;
#   the robust SEs, sqrt of the diagonal of M Delta'W Gamma W Delta M / (N - 1),
#   M = (Delta'W Delta)^-1;
#   the residual-based statistic (N - 1) e'(G - G Delta (Delta'G Delta)^-1
#   Delta'G) e, G = Gamma^-1;
#   the independence model: ML's chi-square (N - 1)(sum ln s_ii - ln|S|)
#   and tr(U0 Gamma), U0 = W0 - W0 K (K'W0 K)^-1 K'W0, K the variances'
#   columns, W0 the normal weight of diag(S)^-1; GLS's chi-square
#   (N - 1) 1/2 tr[((S - V) S^-1)^2], V = diag(v), (S^-1 o S^-1) v =
#   diag(S^-1), and its trace case by case from the weighted cases:
#   delta_ij = (w z_i z_j - (N - 1)/N S_ij) / sqrt(N), D_i = S_ii,
#   sum over the cases of sum_{i>=j} c_ij delta_ij^2/(D_i D_j)
#   - sum_i 2 (beta_i D_i)^2, c_ii = 1/2, c_ij = 1, beta_i = delta_ii/(2 D_i^2).
# LS: the printed chi-square is the normal-theory one at the LS estimates,
# so its scale is 24 / tr(U_V Gamma), U_V the projection in the weight V of
# Sigma^-1 at the LS estimates ("ratio"; T is then LS's own e'W e); its
# independence model is ML's (the same T0 and trace); the sandwich stays
# in the LS weight.
# With "agls" the weights as read (WT=V10), case c reading 1 + 0.5 (c mod 5)
# (twice the weights above): the moments are those of any multiple of the
# weights, and so is Gamma, the weights entering it scaled to sum to N as
# WTN= scales them (the same Gamma as above); METHOD=AGLS alone: the minimum
# T = (N - 1) e'G e, G = Gamma^-1, by Gauss-Newton steps from the hs9 ML
# estimates, its standard errors sqrt of the diagonal of
# (Delta'G Delta)^-1 / (N - 1), and the independence model's minimum of the
# same form over the variances alone, (N - 1) (s'G s - s'G K (K'G K)^-1 K'G s).
# With "wt F" the weights as read (WT=V10), case c reading F (0.5 + 0.25
# (c mod 5)) (F = 1 or 2): the moments take the weights as read, Gamma and
# GLS's case-by-case independence trace the weights scaled to sum to N,
# w N / sum w, so that no statistic moves with F; ML, GLS and LS as above.
# Every mode but "agls" also prints the mean- and variance-adjusted
# statistic T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U
# Gamma)^2) degrees of freedom (rounded); LS's in the weight of Sigma^-1 at
# its estimates, of the printed chi-square.
# Parameters printed in the engine's order: F2,F1, F3,F1, F3,F2, E1..E9,
# the loadings of V1..V9.
# Run: python3 weighted_robust_reference.py [wte | agls | wt F]
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat as mm, tp  # noqa: E402
from hs9_cfa_model import N, delta, lam, n, p, pairs, ph, rows, sigma, th  # noqa: E402

mode = sys.argv[1] if len(sys.argv) > 1 else ""
effective, agls, as_read = mode == "wte", mode == "agls", mode == "wt"
unit = float(sys.argv[2]) if as_read else 1.0
w = [(1.0 + 0.5 * (c % 5) if agls else unit * (0.5 + 0.25 * (c % 5))) for c in range(N)]
if not as_read:
    w = [x * (sum(w) / sum(y * y for y in w) if effective else N / sum(w)) for x in w]
sw = sum(w)
m = [sum(wc * r[i] for wc, r in zip(w, rows)) / sw for i in range(p)]
dev = [[r[i] - m[i] for i in range(p)] for r in rows]
SN = [[sum(wc * c[i] * c[j] for wc, c in zip(w, dev)) / sw for j in range(p)] for i in range(p)]
if as_read:  # Gamma and the GLS trace weigh the cases by the weights summing to N
    w = [x * N / sw for x in w]
S = [[SN[i][j] * N / (N - 1.0) for j in range(p)] for i in range(p)]
s = [S[i][j] for i, j in pairs]
G = [[0.0] * n for _ in range(n)]
for wc, c in zip(w, dev):
    v = [wc * c[i] * c[j] for i, j in pairs]
    for a in range(n):
        for b in range(n):
            G[a][b] += v[a] * v[b] / N
for a, (i, j) in enumerate(pairs):
    for b, (k, l) in enumerate(pairs):
        G[a][b] -= SN[i][j] * SN[k][l]


def normal_weight(A):
    def f(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[f(a, b) for b in pairs] for a in pairs]


def full(v):
    X = [[0.0] * p for _ in range(p)]
    for (i, j), x in zip(pairs, v):
        X[i][j] = X[j][i] = x
    return X


def quad(x, A, y):
    return sum(x[a] * sum(A[a][b] * y[b] for b in range(len(y))) for a in range(len(x)))


def project(W, D):
    WD = mm(W, D)
    M = inv(mm(tp(D), WD))
    q = len(D[0])
    U = [[W[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(q)) for k in range(q))
          for b in range(n)] for a in range(n)]
    return U, M, WD


def trace(U):
    UG = mm(U, G)
    return sum(UG[a][a] for a in range(n))


def trace_squared(U):
    UG = mm(U, G)
    return sum(UG[a][b] * UG[b][a] for a in range(n) for b in range(n))


ORDER = [18, 19, 20] + list(range(9, 18)) + list(range(9))
Si = inv(S)
I = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
Gi = inv(G)
q, df = 21, 24
print("weighted means %s" % ", ".join("%.8f" % x for x in m))
if agls:
    t = lam + th + ph
    for it in range(200):
        D = delta(t)
        e = [a - b for a, b in zip(s, sigma(t))]
        GD = mm(Gi, D)
        g = [sum(GD[a][k] * e[a] for a in range(n)) for k in range(q)]
        step = [sum(r[l] * g[l] for l in range(q)) for r in inv(mm(tp(D), GD))]
        t = [x + d for x, d in zip(t, step)]
        if max(abs(x) for x in step) < 1e-13:
            break
    D = delta(t)
    e = [a - b for a, b in zip(s, sigma(t))]
    M = inv(mm(tp(D), mm(Gi, D)))
    K = [[1.0 if (i == j == k) else 0.0 for k in range(p)] for i, j in pairs]
    GK = mm(Gi, K)
    Ks = [sum(GK[a][k] * s[a] for a in range(n)) for k in range(p)]
    T0 = (N - 1) * (quad(s, Gi, s) - quad(Ks, inv(mm(tp(K), GK)), Ks))
    print("agls iterations %d T %.8f df %d" % (it + 1, (N - 1) * quad(e, Gi, e), df))
    print("agls independence T0 %.8f" % T0)
    print("agls estimates %s" % ", ".join("%.8f" % t[k] for k in ORDER))
    print("agls se %s" % ", ".join("%.8f" % math.sqrt(M[k][k] / (N - 1)) for k in ORDER))
    sys.exit(0)
for kind in ("ml",) if effective else ("ml", "gls", "ls"):
    t = lam + th + ph
    for it in range(200):
        A = inv(full(sigma(t))) if kind == "ml" else Si if kind == "gls" else I
        W = normal_weight(A)
        D = delta(t)
        e = [a - b for a, b in zip(s, sigma(t))]
        WD = mm(W, D)
        g = [sum(WD[a][k] * e[a] for a in range(n)) for k in range(q)]
        step = [sum(r[l] * g[l] for l in range(q)) for r in inv(mm(tp(D), WD))]
        t = [x + d for x, d in zip(t, step)]
        if max(abs(x) for x in step) < 1e-13:
            break
    A = inv(full(sigma(t))) if kind == "ml" else Si if kind == "gls" else I
    W = normal_weight(A)
    D = delta(t)
    e = [a - b for a, b in zip(s, sigma(t))]
    if kind == "ml":
        Sg = full(sigma(t))
        F = math.log(det(Sg)) + sum(S[i][j] * A[j][i] for i in range(p) for j in range(p)) - math.log(det(S)) - p
    else:
        F = quad(e, W, e)
    T = (N - 1) * F
    U, M, WD = project(W, D)
    trUG = trace(U)
    R = mm(mm(M, mm(mm(tp(WD), G), WD)), M)
    GD = mm(Gi, D)
    De = [sum(GD[a][k] * e[a] for a in range(n)) for k in range(q)]
    TB = (N - 1) * (quad(e, Gi, e) - quad(De, inv(mm(tp(D), GD)), De))
    if kind == "ls":
        UV, _, _ = project(normal_weight(inv(full(sigma(t)))), D)
        print("ls ratio %.10f" % (df / trace(UV)))
        trV, trV2 = trace(UV), trace_squared(UV)
        print("ls adjusted factor %.10f df %d" % (trV / trV2, int(trV * trV / trV2 + 0.5)))
    else:
        tr2 = trace_squared(U)
        print("%s adjusted %.8f df %d" % (kind, T * trUG / tr2, int(trUG * trUG / tr2 + 0.5)))
    if kind != "gls":
        T0 = (N - 1) * (sum(math.log(S[i][i]) for i in range(p)) - math.log(det(S)))
        A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
        K = [[1.0 if (i == j == k) else 0.0 for k in range(p)] for i, j in pairs]
        U0, _, _ = project(normal_weight(A0), K)
        tr0 = trace(U0)
    else:
        H = [[Si[i][j] ** 2 for j in range(p)] for i in range(p)]
        v = [sum(r[j] * Si[j][j] for j in range(p)) for r in inv(H)]
        E = [[(S[i][j] - (v[i] if i == j else 0.0)) for j in range(p)] for i in range(p)]
        ES = mm(E, Si)
        T0 = (N - 1) * 0.5 * sum(ES[i][j] * ES[j][i] for i in range(p) for j in range(p))
        tr0 = 0.0
        for wc, c in zip(w, dev):
            dl = {(i, j): (wc * c[i] * c[j] - (N - 1.0) / N * S[i][j]) / math.sqrt(N) for i, j in pairs}
            a = sum((0.5 if i == j else 1.0) * dl[(i, j)] ** 2 / (S[i][i] * S[j][j]) for i, j in pairs)
            beta = [0.5 * dl[(i, i)] / S[i][i] ** 2 for i in range(p)]
            tr0 += a - sum(2.0 * (beta[i] * S[i][i]) ** 2 for i in range(p))
    print("%s iterations %d T %.8f df %d" % (kind, it + 1, T, df))
    print("%s tr(U Gamma) %.8f scaled %.8f" % (kind, trUG, T * df / trUG))
    print("%s residual %.8f" % (kind, TB))
    print("%s independence T0 %.8f tr(U0 Gamma) %.8f robust %.8f" % (kind, T0, tr0, T0 * 36 / tr0))
    print("%s estimates %s" % (kind, ", ".join("%.8f" % t[k] for k in ORDER)))
    print("%s robust se %s" % (kind, ", ".join("%.8f" % math.sqrt(R[k][k] / (N - 1)) for k in ORDER)))
