# The reference of ls_robust_zavcalc_test.cpp in plain python (no numpy):
# METHOD=LS,ROBUST on hs9_cfa_robust.zav's model (three correlated
# factors of unit variance, nine loadings, nine error variances) and the
# raw data hs9.dat (N = 301). S has divisor N - 1; the LS estimates
# minimise tr((S - Sigma)^2), found here by Gauss-Newton from the ML
# estimates. Over the packed moments (covariances, lower triangle by rows)
# the LS weight is the normal-theory weight of A = I, 1/2 D'(I x I)D:
# W((i,j),(k,l)) = d_ik d_jl + d_il d_jk, halved once for i = j and once
# for k = l (1/2 for a variance, 1 for a covariance).
# Gamma of divisor N: the means of the deviation products z_ij z_kl less
# S_N,ij S_N,kl. U = W - W Delta (Delta'W Delta)^-1 Delta'W; tr(U Gamma)
# over d = 24 (the scaled chi-square is T d / tr(U Gamma)). The robust covariance of the
# estimates M Delta'W Gamma W Delta M, M = (Delta'W Delta)^-1, standard
# errors with the divisor N - 1. The independence model fitted by LS is
# Sigma0 = diag(S), Delta0 the variances' columns, U0 the same projection
# in the LS weight: tr(U0 Gamma).
# Run: python3 ls_robust_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import inv, mat as mm, tp  # noqa: E402
from hs9_cfa_model import G, N, S, delta, lam, n, p, pairs, ph, s, sigma, th  # noqa: E402, F401


def w(ij, kl):
    (i, j), (k, l) = ij, kl
    x = (i == k) * (j == l) + (i == l) * (j == k)
    return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)


W = [[w(a, b) for b in pairs] for a in pairs]
t = lam + th + ph
for it in range(60):
    D = delta(t)
    e = [a - b for a, b in zip(s, sigma(t))]
    WD = mm(W, D)
    H = mm(tp(D), WD)
    g = [sum(WD[a][k] * e[a] for a in range(n)) for k in range(21)]
    Hi = inv(H)
    step = [sum(Hi[k][l] * g[l] for l in range(21)) for k in range(21)]
    t = [x + y for x, y in zip(t, step)]
    if max(abs(x) for x in step) < 1e-13:
        break
D = delta(t)
WD = mm(W, D)
M = inv(mm(tp(D), WD))
U = [[W[a][b] - sum(WD[a][k] * sum(M[k][l] * WD[b][l] for l in range(21)) for k in range(21))
      for b in range(n)] for a in range(n)]
trUG = sum(U[a][b] * G[b][a] for a in range(n) for b in range(n))
B = mm(mm(tp(WD), G), WD)
R = mm(mm(M, B), M)
K = [a for a, (i, j) in enumerate(pairs) if i == j]
U0 = [[W[a][b] - (W[a][a] * W[b][b] / W[a][a] if (a == b and a in K) else 0.0) for b in range(n)] for a in range(n)]
trU0G = sum(U0[a][b] * G[b][a] for a in range(n) for b in range(n))
names = ["L%d" % (i + 1) for i in range(9)] + ["E%d" % (i + 1) for i in range(9)] + ["F2F1", "F3F1", "F3F2"]
print("F_LS tr((S-Sigma)^2)/2 %.10f" % (0.5 * sum(((1 if i == j else 2) * (a - b) ** 2) for (i, j), a, b in zip(pairs, s, sigma(t)))))
print("tr(U Gamma) %.8f  d / tr(U Gamma) %.8f" % (trUG, 24 / trUG))
print("tr(U0 Gamma) %.8f" % trU0G)
for k in range(21):
    print("%-5s est %.8f robust se %.8f" % (names[k], t[k], math.sqrt(R[k][k] / (N - 1))))
