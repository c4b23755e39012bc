# Offline reference of ML,ROBUST with a mean structure whose means come
# through an independent factor's mean, in plain python (no numpy): the
# model of factor_mean_model.py on V1-V3 of hs9.dat (N = 301),
# ANALYSIS=MOMENT. The ML function of the central moments (S of divisor
# N - 1, x the means),
#   F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p + (x - mu)'Sigma^-1(x - mu),
# minimised by Fisher scoring (its gradient by central differences, the
# expected information Delta'(2W)Delta) with the central moments'
# derivatives Delta by central differences; T = (N - 1) F. Over the
# central covariances, then the means: W = blockdiag(1/2 D'(A x A)D, A),
# A = Sigma^-1; Gamma with Gamma_N (divisor N) in the covariances' block,
# the third central moments beside it and the model's Sigma in the means'
# block; U = W - W Delta (Delta'W Delta)^-1 Delta'W; scaled T d /
# tr(U Gamma), adjusted T tr(U Gamma) / tr((U Gamma)^2); the robust
# covariance M Delta'W Gamma W Delta M, M = (Delta'W Delta)^-1, standard
# errors with the divisor N - 1. Browne's residual-based statistic
# (N - 1) e'(G - G Delta (Delta'G Delta)^-1 Delta'G)e, G the inverse of
# Gamma with S in the means' block, e the sample moments less the model's.
# With "path" the same model as F1 = k V999 + D1. With "halves" the model
# of each half (hs9_odd.dat, hs9_even.dat) as two groups, each fitted
# alone: T, d, the traces and the residual-based statistic the sums of the
# halves' (tr((U Gamma)^2) too: U is block diagonal), each half's robust
# standard errors its own (divisor n_g - 1). With "gls" the model fitted by
# GLS, F = e'W e with A = S^-1 (Gauss-Newton), T = (N - 1) F: W takes
# A = S^-1 and Gamma's means block is S, the matrix the weight is formed
# from.
# Run: python3 robust_factor_mean_reference.py [mean | path | halves | gls]
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../robust"))
from equal_means_model import normal_weight, robust_gamma, sample_moments  # noqa: E402
from factor_mean_model import cases, differences, gauss_newton, ml_function, names, p, pairs, unpack  # noqa: E402
from factor_mean_model import moments as model_moments  # noqa: E402
from plain_matrices import inv, mat, tp  # noqa: E402

form = sys.argv[1] if len(sys.argv) > 1 else "mean"


def moments(t):
    return model_moments(t, path=form == "path")


def group(name):
    """T, d, tr(U Gamma), tr((U Gamma)^2), the residual-based statistic and
    the estimates with their robust standard errors of one data file."""
    X = cases(name)
    N = len(X)
    x, _, SN, GN, m3 = sample_moments(X, p)
    S = [[SN[i][j] * N / (N - 1) for j in range(p)] for i in range(p)]
    s = [S[i][j] for (i, j) in pairs] + x
    n = len(s)

    def ml(t):
        return ml_function(moments(t), S, x)[0]

    def weight(t):
        return normal_weight(inv(unpack(moments(t))[0]), pairs, p)

    t = [x[1] / x[0], x[2] / x[0], S[0][0] / 2 + (x[0] ** 2 if form != "path" else 0.0), x[0], S[0][0] / 2,
         S[1][1] / 2, S[2][2] / 2]
    q = len(t)
    if form == "gls":
        W = normal_weight(inv(S), pairs, p)
        t = gauss_newton(t, s, W, moments)
        e = [a - b for a, b in zip(s, moments(t))]
        T = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(n) for b in range(n))
    else:
        for _ in range(100):
            g = [d[0] for d in differences(lambda u: [ml(u)], t)]
            D = tp(differences(moments, t))
            Hi = inv([[2.0 * v for v in row] for row in mat(tp(D), mat(weight(t), D))])
            step = [-sum(Hi[r][c] * g[c] for c in range(q)) for r in range(q)]
            t = [a + b for a, b in zip(t, step)]
            if max(abs(v) for v in step) < 1e-11:
                break
        T = (N - 1) * ml(t)
        W = weight(t)
    D = tp(differences(moments, t))
    G = robust_gamma(GN, m3, S if form == "gls" else unpack(moments(t))[0])
    WD = mat(W, D)
    M = inv(mat(tp(D), WD))
    U = [[W[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WD, M), tp(WD)))]
    UG = mat(U, G)
    tr1 = sum(UG[i][i] for i in range(n))
    tr2 = sum(UG[i][j] * UG[j][i] for i in range(n) for j in range(n))
    Gi = inv(robust_gamma(GN, m3, S))
    GiD = mat(Gi, D)
    R = [[Gi[a][b] - v for b, v in enumerate(row)]
         for a, row in enumerate(mat(mat(GiD, inv(mat(tp(D), GiD))), tp(GiD)))]
    e = [a - b for a, b in zip(s, moments(t))]
    residual = (N - 1) * sum(e[a] * R[a][b] * e[b] for a in range(n) for b in range(n))
    C = mat(mat(M, mat(tp(WD), mat(G, WD))), M)
    errors = [(C[k][k] / (N - 1)) ** 0.5 for k in range(q)]
    return T, n - q, tr1, tr2, residual, t, errors


groups = [group(f) for f in (["hs9_odd.dat", "hs9_even.dat"] if form == "halves" else ["hs9.dat"])]
T, df, tr1, tr2, residual = [sum(g[k] for g in groups) for k in range(5)]
print("T %.6f on %d df" % (T, df))
print("tr(U Gamma) %.8f" % tr1)
print("scaled %.6f" % (T * df / tr1))
print("adjusted %.6f on %.6f" % (T * tr1 / tr2, tr1 * tr1 / tr2))
print("residual %.6f" % residual)
for h, g in enumerate(groups):
    for k, name in enumerate(names):
        print("%s%s %.6f %.6f" % ("%d," % (h + 1) if len(groups) > 1 else "", name, g[5][k], g[6][k]))
