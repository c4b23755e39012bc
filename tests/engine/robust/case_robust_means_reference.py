# The reference of the mean-structure case of case_robust_zavcalc_test.cpp
# in plain python (no numpy): CROBUST=100 (every case weight 1) with the
# equal-means model of ../estimation/exact_information_reference.py (V1-V3
# of hs9.dat, V_i = F1 + E_i, F1 = g V999 + D1), whose ML fit to the sample
# moments (S of divisor N - 1) that weighting leaves is taken from there.
# With every weight 1 the estimating equations of the robust moments,
#   psi_mu = z, psi_sigma = vech(z z') - sigma + sigma / N (z = x - mu),
# have J = -E(d psi) = blockdiag(I, (N - 1)/N) and E(psi psi') with the
# blocks S_N (means), the third moments m3 = mean of vech(z z') z'
# (covariances by means) and Gamma_N (covariances, divisor N), so
#   Gamma_w = [[Gamma_N (N/(N - 1))^2, m3 N/(N - 1)], [., S_N]]
# in the model's order (covariances, then means). W = blockdiag(1/2 D'(A x
# A)D, A) with A = Sigma^-1 at the estimates; U = W - W Delta (Delta'W
# Delta)^-1 Delta'W; the scaled statistic T d / tr(U Gamma_w), T = (N - 1)
# F; the robust covariance M Delta'W Gamma_w W Delta M, M = (Delta'W
# Delta)^-1, whose standard errors take the divisor N - 1; the
# residual-based statistic (N - 1) e'(G - G Delta (Delta'G Delta)^-1
# Delta'G)e, G = Gamma_w^-1, e the central model moments less the sample
# ones. Run: python3 case_robust_means_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../estimation"))
from plain_matrices import inv, mat, tp, tr  # noqa: E402
import exact_information_reference as eq  # noqa: E402

p = 3
t, f = eq.fit(p)
N = eq.N
rows = [r[:p] for r in eq.rows]
x = [sum(r[i] for r in rows) / N for i in range(p)]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
ps = len(pairs)
SN = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in rows) / N for j in range(p)] for i in range(p)]
def vech_dev(r):
    return [(r[i] - x[i]) * (r[j] - x[j]) for (i, j) in pairs]
sN = [SN[i][j] for (i, j) in pairs]
GN = [[sum((vech_dev(r)[a] - sN[a]) * (vech_dev(r)[b] - sN[b]) for r in rows) / N for b in range(ps)]
      for a in range(ps)]
m3 = [[sum(vech_dev(r)[a] * (r[i] - x[i]) for r in rows) / N for i in range(p)] for a in range(ps)]
c = N / (N - 1.0)
n = ps + p
Gw = [[0.0] * n for _ in range(n)]
for a in range(ps):
    for b in range(ps): Gw[a][b] = GN[a][b] * c * c
    for i in range(p): Gw[a][ps + i] = Gw[ps + i][a] = m3[a][i] * c
for i in range(p):
    for j in range(p): Gw[ps + i][ps + j] = SN[i][j]

Sigma, mu = eq.model(t, p)
A = inv(Sigma)
W = [[0.0] * n for _ in range(n)]
for a, (i, j) in enumerate(pairs):
    for b, (k, l) in enumerate(pairs):
        W[a][b] = (A[i][k] * A[j][l] + A[i][l] * A[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
for i in range(p):
    for j in range(p): W[ps + i][ps + j] = A[i][j]
# Delta: g moves the means, D1 every covariance, E_i the variance of V_i.
Delta = [[0.0] * (2 + p) for _ in range(n)]
for i in range(p): Delta[ps + i][0] = 1.0
for a, (i, j) in enumerate(pairs):
    Delta[a][1] = 1.0
    if i == j: Delta[a][2 + i] = 1.0
WD = mat(W, Delta)
M = inv(mat(tp(Delta), WD))
U = [[W[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WD, M), tp(WD)))]
T = (N - 1) * f(t)
d = n - (2 + p)
trace = tr(mat(U, Gw))
cov = mat(mat(mat(M, tp(WD)), mat(Gw, WD)), M)
S = [[SN[i][j] * c for j in range(p)] for i in range(p)]
e = [Sigma[i][j] - S[i][j] for (i, j) in pairs] + [mu[i] - x[i] for i in range(p)]
G = inv(Gw)
GD = mat(G, Delta)
R = mat(mat(GD, inv(mat(tp(Delta), GD))), tp(GD))
residual = (N - 1) * sum(e[a] * (G[a][b] - R[a][b]) * e[b] for a in range(n) for b in range(n))
print("T %.6f on %d df, tr(U Gamma_w) %.8f, scaled %.6f" % (T, d, trace, T * d / trace))
print("robust se (g, D1, E1..E3): " + " ".join("%.8f" % math.sqrt(cov[k][k] / (N - 1)) for k in range(2 + p)))
print("residual-based %.6f" % residual)
