# The reference of ls_robust_zavcalc_test.cpp in plain python (no numpy):
# METHOD=LS,ROBUST on hs9_cfa_robust.zav's model (three correlated
# factors of unit variance, nine loadings, nine error variances) and the
# raw data hs9.dat (N = 301). S has divisor N - 1; the LS estimates
# minimise tr((S - Sigma)^2), found here by Gauss-Newton from the ML
# estimates. Over the packed moments (covariances, lower triangle by rows)
# the normal-theory weight of a matrix A is 1/2 D'(A x A)D:
# W((i,j),(k,l)) = a_ik a_jl + a_il a_jk, halved once for i = j and once
# for k = l; the LS weight is that of A = I.
# Gamma of divisor N: the means of the deviation products z_ij z_kl less
# S_N,ij S_N,kl.
# The printed LS chi-square T is the normal-theory function at the LS
# estimates less its one-step improvement, asymptotically
# n (s - sigma)'U_V (s - sigma) with U_V = V - V Delta (Delta'V Delta)^-1
# Delta'V, V the normal-theory weight of A = Sigma^-1 at the LS estimates:
# the traces that scale it are tr(U_V Gamma) (d = 24: the scaled
# chi-square T d / tr(U_V Gamma)) and tr((U_V Gamma)^2). The independence
# model, Sigma0 = diag(S) by LS and ML alike, prints the normal-theory
# chi-square, so its trace is tr(U0 Gamma) with U0 the projection in the
# weight V0 of diag(S)^-1. The robust covariance of the LS estimates stays
# their own sandwich M Delta'W Gamma W Delta M, M = (Delta'W Delta)^-1 in
# the LS weight W, standard errors with the divisor N - 1.
# The script refits with every variable multiplied by 10 (S by 100, Gamma
# by 10^4, the loadings by 10 and the error variances by 100, the factor
# correlations unchanged) and checks that T, both traces and the scaled
# statistics stay (the LS weight's own traces would change by 10^4).
# Run: python3 ls_robust_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv, mat as mm, tp  # noqa: E402
from hs9_cfa_model import G as G1, N, S as S1, delta, lam, n, p, pairs, ph, s as s1, sigma, th  # noqa: E402, F401


def weight(A):
    def w(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[w(a, b) for b in pairs] for a in pairs]


def full(v):
    X = [[0.0] * p for _ in range(p)]
    for (i, j), x in zip(pairs, v):
        X[i][j] = X[j][i] = x
    return X


def logdet(X):
    m = len(X)
    A = [r[:] for r in X]
    d = 0.0
    for c in range(m):
        d += math.log(A[c][c])
        for r in range(c + 1, m):
            f = A[r][c] / A[c][c]
            for k in range(c, m):
                A[r][k] -= f * A[c][k]
    return d


def residual_weight(W, D):
    WD = mm(W, D)
    M = inv(mm(tp(D), WD))
    q = len(D[0])
    return [[W[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(q)) for k in range(q))
             for b in range(n)] for a in range(n)], WD, M


def analyse(k, s0=s1, G0=G1, n_T=N - 1):
    """The LS fit to the moments s0 (times k^2) with their Gamma G0 (times
    k^4); T takes the multiplier n_T."""
    s = [x * k * k for x in s0]
    G = [[x * k ** 4 for x in r] for r in G0]
    W = weight([[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)])
    t = [x * k for x in lam] + [x * k * k for x in th] + ph
    for it in range(60):
        D = delta(t)
        e = [a - b for a, b in zip(s, sigma(t))]
        WD = mm(W, D)
        g = [sum(WD[a][c] * e[a] for a in range(n)) for c in range(21)]
        Hi = inv(mm(tp(D), WD))
        step = [sum(Hi[c][l] * g[l] for l in range(21)) for c in range(21)]
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-13 * k * k:
            break
    D = delta(t)
    sig = sigma(t)
    e = [a - b for a, b in zip(s, sig)]
    # The LS estimator's sandwich in the LS weight.
    _, WD, M = residual_weight(W, D)
    R = mm(mm(M, mm(mm(tp(WD), G), WD)), M)
    # The normal-theory metric of the printed chi-square.
    Si = inv(full(sig))
    V = weight(Si)
    U, VD, Mv = residual_weight(V, D)
    UG = mm(U, G)
    tr1 = sum(UG[a][a] for a in range(n))
    tr2 = sum(UG[a][b] * UG[b][a] for a in range(n) for b in range(n))
    # F_ML at the LS estimates less the one-step improvement of its
    # Gauss-Newton step (gradient -2 Delta'V e, information 2 Delta'V Delta).
    Sf = full(s)
    SSi = mm(Sf, Si)
    F = logdet(full(sig)) + sum(SSi[i][i] for i in range(p)) - logdet(Sf) - p
    g = [sum(VD[a][c] * e[a] for a in range(n)) for c in range(21)]
    F1 = F - sum(g[a] * Mv[a][b] * g[b] for a in range(21) for b in range(21))
    T = n_T * F1
    # The independence model diag(S): V0 of diag(S)^-1, the variances
    # projected out.
    V0 = weight([[1.0 / Sf[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)])
    K = [a for a, (i, j) in enumerate(pairs) if i == j]
    D0 = [[1.0 if a == b else 0.0 for b in K] for a in range(n)]
    U0, _, _ = residual_weight(V0, D0)
    tr0 = sum(U0[a][b] * G[b][a] for a in range(n) for b in range(n))
    return t, R, T, tr1, tr2, tr0


if __name__ == "__main__":
    names = ["L%d" % (i + 1) for i in range(9)] + ["E%d" % (i + 1) for i in range(9)] + ["F2F1", "F3F1", "F3F2"]
    res = {k: analyse(k) for k in (1, 10)}
    t, R, T, tr1, tr2, tr0 = res[1]
    for k in (1, 10):
        _, _, Tk, a, b, c = res[k]
        print("k = %2d: T %.8f  tr(U Gamma) %.8f  tr((U Gamma)^2) %.8f  tr(U0 Gamma) %.8f  scaled %.8f" %
              (k, Tk, a, b, c, Tk * 24 / a))
        for x, y in ((Tk, T), (a, tr1), (b, tr2), (c, tr0)):
            assert abs(x - y) < 1e-7 * abs(y), (k, x, y)
    print("scaled T d / tr(U Gamma) %.8f  factor d / tr %.8f" % (T * 24 / tr1, 24 / tr1))
    print("adjusted T tr / tr2 %.8f on %.4f df" % (T * tr1 / tr2, tr1 * tr1 / tr2))
    for c in range(21):
        print("%-5s est %.8f robust se %.8f" % (names[c], t[c], math.sqrt(R[c][c] / (N - 1))))
