# The reference of the mean-structure case of robust_means_zavcalc_test.cpp
# in plain python (no numpy): METHOD=ML,ROBUST on the equal-means model of
# ../estimation/exact_information_reference.py (V1-V3 of hs9.dat,
# V_i = F1 + E_i, F1 = g V999 + D1), its ML fit to the sample moments (S of
# divisor N - 1) taken from there. The moment vector is the central
# covariances, then the means; Gamma over it takes the covariances' block
# Gamma_N (divisor N, the mean deviation products less S_N's), the third
# central moments m3 = mean of vech(z z') z' by the means, and in the
# means' block the model covariances Sigma at the estimates (the weight's
# own matrix, as the robust weight of a mean structure is formed). W =
# blockdiag(1/2 D'(A x A)D, A), A = Sigma^-1; U = W - W Delta (Delta'W
# Delta)^-1 Delta'W; scaled T d / tr(U Gamma), T = (N - 1) F; adjusted
# T tr(U Gamma) / tr((U Gamma)^2) on tr(U Gamma)^2 / tr((U Gamma)^2) df;
# the robust covariance M Delta'W Gamma W Delta M, M = (Delta'W Delta)^-1,
# standard errors with the divisor N - 1. Browne's residual-based
# statistic (N - 1) e'(G - G Delta (Delta'G Delta)^-1 Delta'G)e, G the
# inverse of Gamma with the sample covariances S (divisor N - 1) in the
# means' block (the block the robust routine leaves there), e the model
# moments less the sample ones.
# Run: python3 robust_means_reference.py
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../estimation"))
from plain_matrices import inv, mat, tp, tr  # noqa: E402
import exact_information_reference as eq  # noqa: E402
from equal_means_model import fitted_case, residual_weight, robust_gamma  # noqa: E402

p = 3


def robust_run(rows_all):
    """The robust statistics of the equal-means model fitted to the cases
    `rows_all` (their first p columns): a dict of the pieces."""
    eq.rows, eq.N = rows_all, len(rows_all)
    t, f, N, x, pairs, SN, GN, m3, Sigma, mu, S = fitted_case(p)
    ps = len(pairs)
    n = ps + p

    def gamma(means_block):
        return robust_gamma(GN, m3, means_block)

    W, Delta, WD, M, U = residual_weight(Sigma, pairs, p)
    Gm = gamma(Sigma)
    T = (N - 1) * f(t)
    d = n - (2 + p)
    UG = mat(U, Gm)
    cov = mat(mat(mat(M, tp(WD)), mat(Gm, WD)), M)
    e = [Sigma[i][j] - S[i][j] for (i, j) in pairs] + [mu[i] - x[i] for i in range(p)]
    G = inv(gamma(S))
    GD = mat(G, Delta)
    R = mat(mat(GD, inv(mat(tp(Delta), GD))), tp(GD))
    residual = (N - 1) * sum(e[a] * (G[a][b] - R[a][b]) * e[b] for a in range(n) for b in range(n))
    # The independence model (the diagonal S_ii, divisor N - 1, its means
    # free): U0 = W0 - W0 K (K'W0 K)^-1 K'W0 over the covariances, K
    # selecting the variances; the means' rows of U0 are 0, the free means
    # taking them.
    A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    W0 = [[(A0[i][k] * A0[j][l] + A0[i][l] * A0[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
           for (k, l) in pairs] for (i, j) in pairs]
    K = [[1.0 if i == j == c else 0.0 for c in range(p)] for (i, j) in pairs]
    WK = mat(W0, K)
    U0 = [[W0[a][b] - v for b, v in enumerate(row)]
          for a, row in enumerate(mat(mat(WK, inv(mat(tp(K), WK))), tp(WK)))]
    return dict(t=t, N=N, T=T, d=d, trace=tr(UG), t2=tr(mat(UG, UG)), cov=cov, residual=residual,
                trace0=tr(mat(U0, GN)))


def robust_se(r):
    return " ".join("%.8f" % math.sqrt(r["cov"][k][k] / (r["N"] - 1)) for k in range(2 + p))


if len(sys.argv) > 1 and sys.argv[1] == "halves":
    ref = os.path.join(here, "../../data/reference/")
    runs = [robust_run([[float(v) for v in line.split()] for line in open(ref + name) if line.strip()])
            for name in ("hs9_odd.dat", "hs9_even.dat")]
    T, d = sum(r["T"] for r in runs), sum(r["d"] for r in runs)
    trace, t2 = sum(r["trace"] for r in runs), sum(r["t2"] for r in runs)
    print("halves: T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (T, d, trace, T * d / trace))
    print("halves: adjusted %.6f on %d df, residual-based %.6f" %
          (T * trace / t2, int(trace * trace / t2 + 0.5), sum(r["residual"] for r in runs)))
    print("halves: independence tr(U0 Gamma) %.8f" % sum(r["trace0"] for r in runs))
    for g, r in enumerate(runs):
        print("half %d estimates (g, D1, E1..E3) " % (g + 1) + " ".join("%.8f" % v for v in r["t"]))
        print("half %d robust se: " % (g + 1) + robust_se(r))
    sys.exit(0)

r = robust_run(eq.rows)
print("estimates (g, D1, E1..E3) " + " ".join("%.8f" % v for v in r["t"]))
print("T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (r["T"], r["d"], r["trace"], r["T"] * r["d"] / r["trace"]))
print("adjusted %.6f on %.6f df" % (r["T"] * r["trace"] / r["t2"], r["trace"] ** 2 / r["t2"]))
print("robust se (g, D1, E1..E3): " + robust_se(r))
print("residual-based %.6f" % r["residual"])
print("independence tr(U0 Gamma) %.8f" % r["trace0"])
