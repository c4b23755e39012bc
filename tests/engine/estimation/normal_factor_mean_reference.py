# Offline reference of LS and GLS with a mean structure whose means come
# through an independent factor's mean, in plain python (no numpy): V1-V3
# of hs9.dat (N = 301), ANALYSIS=MOMENT, one factor
#   V1 = F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3,
# F1's mean k its moment with the constant V999 and p its moment about
# zero, so Cov = (p - k^2) l l' + diag(psi), mean = k l.
# The functions are those of the central moments: with E = S - Cov (S the
# covariances, divisor N - 1) and e = m - mean,
#   LS  F = 1/2 tr(E E) + e'e,
#   GLS F = 1/2 tr(E W E W) + e'W e, W = S^-1,
# i.e. F = 1/2 r'A r over the moments r = (E, e). Minimised by Gauss-Newton
# with the central moments' derivatives Delta by central differences.
# GLS: T = (N - 1) F, standard errors sqrt(diag 2 (Delta'A Delta)^-1 /
# (N - 1)). LS: T the ML function at the LS estimates less its one-step
# decrease 1/2 g'(Delta'A_ML Delta)^-1 g (g the ML gradient by central
# differences, A_ML the form with W = Sigma^-1), times N - 1; standard
# errors the sandwich H^-1 Delta'A G A Delta H^-1 / (N - 1), H = Delta'A
# Delta, G the normal-theory covariance of the moments at the model
# (covariances s_ik s_jl + s_il s_jk, means Sigma, none between).
# "path" fits the same model with F1 = k V999 + D1 instead (D1's variance
# p - k^2 in F1,F1's place): the same T by either form.
# Run: python3 normal_factor_mean_reference.py [ls | gls] [mean | path]
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))

from factor_mean_model import cases, differences, gauss_newton, ml_function, names, p, pairs, unpack  # noqa: E402
from factor_mean_model import moments as model_moments  # noqa: E402
from plain_matrices import inv  # noqa: E402

method = sys.argv[1] if len(sys.argv) > 1 else "ls"
form = sys.argv[2] if len(sys.argv) > 2 else "mean"
X = cases()
N = len(X)
m = [sum(r[i] for r in X) / N for i in range(p)]
S = [[sum((r[i] - m[i]) * (r[j] - m[j]) for r in X) / (N - 1) for j in range(p)] for i in range(p)]
W0 = inv(S) if method == "gls" else [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
W = W0  # the weight of form2 below
s = [S[i][j] for (i, j) in pairs] + m
n = len(s)


def moments(t):
    return model_moments(t, path=form == "path")


def form2(a, b):
    """The function's symmetric form: F(e) = form2(e, e)."""
    A, am = unpack(a)
    B, bm = unpack(b)
    AW = [[sum(A[i][k] * W[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
    BW = [[sum(B[i][k] * W[k][j] for k in range(p)) for j in range(p)] for i in range(p)]
    t = sum(AW[i][j] * BW[j][i] for i in range(p) for j in range(p))
    return 0.5 * t + sum(am[i] * W[i][j] * bm[j] for i in range(p) for j in range(p))


unit = [[1.0 if r == c else 0.0 for c in range(n)] for r in range(n)]
Amat = [[2.0 * form2(unit[r], unit[c]) for c in range(n)] for r in range(n)]  # F = 1/2 e'A e


def columns(t):
    return differences(moments, t)


def function(t):
    e = [a - b for a, b in zip(s, moments(t))]
    return 0.5 * sum(e[r] * Amat[r][c] * e[c] for r in range(n) for c in range(n)), e


t = [m[1] / m[0], m[2] / m[0], S[0][0] / 2 + (m[0] ** 2 if form == "mean" else 0.0), m[0], S[0][0] / 2,
     S[1][1] / 2, S[2][2] / 2]
t = gauss_newton(t, s, Amat, moments)
F, e = function(t)
T = (N - 1) * F
if method == "ls":
    # The LS chi-square: the ML function at the LS estimates less its
    # one-step decrease 1/2 g'(Delta'A Delta)^-1 g, g the ML function's
    # gradient (by central differences) and A its second derivative in the
    # moments at the model's moments (W = Sigma^-1 in the form above).
    def ml(t):
        return ml_function(moments(t), S, m)

    FML, W = ml(t)  # form2 in the ML weight
    Aml = [[2.0 * form2(unit[r], unit[c]) for c in range(n)] for r in range(n)]
    g = [d[0] for d in differences(lambda u: [ml(u)[0]], t)]
    D = columns(t)
    H = [[sum(x[r] * Aml[r][c] * y[c] for r in range(n) for c in range(n)) for y in D] for x in D]
    Hi = inv(H)
    T = (N - 1) * (FML - 0.5 * sum(g[r] * Hi[r][c] * g[c] for r in range(len(t)) for c in range(len(t))))
print("T %.6f on %d df" % (T, n - len(t)))
D = columns(t)
W = W0
A = [[2.0 * form2(unit[r], unit[c]) for c in range(n)] for r in range(n)]
AD = [[sum(A[r][c] * x[c] for c in range(n)) for r in range(n)] for x in D]
Hi = inv([[sum(a * b for a, b in zip(x, y)) for y in D] for x in AD])
q = len(t)
if method == "gls":
    C = [[2.0 * Hi[a][b] for b in range(q)] for a in range(q)]
else:
    Sig, mu = unpack(moments(t))
    G = [[0.0] * n for _ in range(n)]
    for a_, (i, j) in enumerate(pairs):
        for b_, (k, l) in enumerate(pairs):
            G[a_][b_] = Sig[i][k] * Sig[j][l] + Sig[i][l] * Sig[j][k]
    for i in range(p):
        for j in range(p):
            G[len(pairs) + i][len(pairs) + j] = Sig[i][j]
    Mm = [[sum(x[r] * G[r][c] * y[c] for r in range(n) for c in range(n)) for y in AD] for x in AD]
    C = [[sum(Hi[a][r] * Mm[r][c] * Hi[c][b] for r in range(q) for c in range(q)) for b in range(q)] for a in range(q)]
for k, name in enumerate(names):
    print("%s %.6f %.6f" % (name, t[k], (C[k][k] / (N - 1)) ** 0.5))
