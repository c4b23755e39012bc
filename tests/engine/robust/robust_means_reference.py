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
# moments less the sample ones. With the argument "halves" the same for the
# hs9 halves (hs9_odd.dat, hs9_even.dat) as two groups, the model fitted to
# each alone: the run's T, traces, residual-based and independence
# statistics the sums of the halves', each half's robust standard errors
# its own (divisor n_g - 1). With "tied" the halves with g equal across
# them (nine parameters: g, then each half's D1, E1..E3): the script fits
# sum_g (n_g - 1) F_g itself by Newton steps; the run's I and B summed with
# n_g - 1, Cov = I^-1 B I^-1, tr(U Gamma) = sum_g tr(W_g Gamma_g) -
# tr(I^-1 B), tr((U Gamma)^2) over the whole run's U (the cross-group
# blocks of the shared g) and the run's residual-based statistic,
# ../estimation/robust_groups_reference.py's run_trace_squared and
# run_residual on each half's pieces. With "gls", "halves-gls" and
# "tied-gls" the same fitted by GLS (the script's own Newton steps on
# F = 1/2 tr(((S - Sigma) S^-1)^2) + (x - mu)'S^-1(x - mu)): W then takes
# A = S^-1 in both blocks and Gamma's means block is S, the matrix the
# weight is formed from; with "ls", "halves-ls" and "tied-ls" by LS (F =
# 1/2 tr((S - Sigma)^2) + (x - mu)'(x - mu)): the sandwich's W takes A = I
# in both blocks, Gamma's means block S; the printed LS chi-square is the
# ML function at the LS estimates less its one-step improvement, so the
# traces that scale it take U in its metric, W of A = Sigma^-1 at the LS
# estimates (Gamma's means block still S), and the independence model
# diag(S), whose chi-square is ML's, ML's trace in the metric of
# diag(S)^-1. (LS of a mean structure is not equivariant under a change
# of units, its two blocks scaling by k^4 and k^2, so its estimates, T and
# traces do move with the units; the covariance structures' scripts check
# the invariance.)
# Run: python3 robust_means_reference.py [halves | tied | M | halves-M | tied-M], M gls or ls
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../estimation"))
from plain_matrices import inv, mat, tp, tr  # noqa: E402
import exact_information_reference as eq  # noqa: E402
from equal_means_model import fitted_case, residual_weight, robust_gamma, sample_moments  # noqa: E402

p = 3


def weighted_function(x, S, A):
    """F = 1/2 tr(((S - Sigma) A)^2) + (x - mu)'A(x - mu): GLS with
    A = S^-1, LS with A = I."""

    def f(u):
        Sg, mu = eq.model(u, p)
        RA = mat([[S[i][j] - Sg[i][j] for j in range(p)] for i in range(p)], A)
        d = [x[i] - mu[i] for i in range(p)]
        return 0.5 * tr(mat(RA, RA)) + sum(d[i] * A[i][j] * d[j] for i in range(p) for j in range(p))

    return f


IDENTITY = [[float(i == j) for j in range(p)] for i in range(p)]


def method_function(method, x, S):
    """The fit function of `method` (ml, gls or ls) at the moments x, S."""
    if method == "ml":
        return lambda u: eq.F(u, x, S, p)
    return weighted_function(x, S, inv(S) if method == "gls" else IDENTITY)


def weighted_fit(t, f):
    """The estimates of f from the ML ones t by Newton steps, and f."""
    for _ in range(30):
        g = eq.grad(f, t)
        H = inv(eq.hessian(f, t))
        t = [t[a] - sum(H[a][b] * g[b] for b in range(len(t))) for a in range(len(t))]
    return t, f


def weight_and_means_block(method, Sigma, S):
    """The weight-defining matrix (inverted into W) and Gamma's means block:
    Sigma and Sigma by ML, S and S by GLS, I and S by LS."""
    return {"ml": (Sigma, Sigma), "gls": (S, S), "ls": (IDENTITY, S)}[method]


def robust_run(rows_all, method="ml"):
    """The robust statistics of the equal-means model fitted to the cases
    `rows_all` (their first p columns), by ML, GLS or LS: a dict of the
    pieces."""
    eq.rows, eq.N = rows_all, len(rows_all)
    t, f, N, x, pairs, SN, GN, m3, Sigma, mu, S = fitted_case(p)
    if method != "ml":
        t, f = weighted_fit(t, method_function(method, x, S))
        Sigma, mu = eq.model(t, p)
    ps = len(pairs)
    n = ps + p

    def gamma(means_block):
        return robust_gamma(GN, m3, means_block)

    Aw, Gb = weight_and_means_block(method, Sigma, S)
    W, Delta, WD, M, U = residual_weight(Aw, pairs, p)
    if method == "ls":
        # The traces in the normal-theory metric of the printed chi-square.
        U = residual_weight(Sigma, pairs, p)[4]
    Gm = gamma(Gb)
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


def tied(method):
    """The halves with g equal across them, by ML, GLS or LS."""
    from robust_groups_reference import run_residual, run_sandwich, run_trace_squared
    ref = os.path.join(here, "../../data/reference/")
    data = []
    for name in ("hs9_odd.dat", "hs9_even.dat"):
        eq.rows = [[float(v) for v in line.split()] for line in open(ref + name) if line.strip()]
        eq.N = len(eq.rows)
        x, S = eq.case(p)
        data.append((eq.rows, eq.N, x, S))
    index = [[0, 1, 2, 3, 4], [0, 5, 6, 7, 8]]
    fs = [method_function(method, x, S) for (_, _, x, S) in data]

    def f(u):
        return sum((d[1] - 1) * fg([u[i] for i in idx]) for d, fg, idx in zip(data, fs, index))

    u = [5.0] + [0.2, 1.0, 2.0, 9.0] * 2
    for _ in range(40):
        g = eq.grad(f, u)
        H = inv(eq.hessian(f, u))
        u = [u[a] - sum(H[a][b] * g[b] for b in range(len(u))) for a in range(len(u))]
    groups, normal = [], []
    for (rows, N, x, S), idx in zip(data, index):
        t = [u[i] for i in idx]
        _, pairs, SN, GN, m3 = sample_moments([r[:p] for r in rows], p)
        Sigma, mu = eq.model(t, p)
        Aw, Gb = weight_and_means_block(method, Sigma, S)
        W, Delta, WD, _, _ = residual_weight(Aw, pairs, p)
        Gm = robust_gamma(GN, m3, Gb)
        e = [Sigma[i][j] - S[i][j] for (i, j) in pairs] + [mu[i] - x[i] for i in range(p)]
        Gi = inv(robust_gamma(GN, m3, S))
        GD = mat(Gi, Delta)
        Ge = [sum(Gi[a][b] * e[b] for b in range(len(e))) for a in range(len(e))]
        c = tp(WD)
        groups.append(dict(n=N, V=W, c=c, G=Gm, I=mat(tp(Delta), WD), B=mat(mat(c, Gm), WD),
                           trVG=tr(mat(W, Gm)), eGe=sum(a * b for a, b in zip(e, Ge)),
                           h=[sum(GD[a][k] * e[a] for a in range(len(e))) for k in range(len(idx))],
                           A=mat(tp(Delta), GD)))
        # LS: the traces' normal-theory metric at the LS estimates.
        Wn, _, WDn, _, _ = residual_weight(Sigma, pairs, p)
        cn = tp(WDn)
        normal.append(dict(n=N, V=Wn, c=cn, G=Gm, I=mat(tp(Delta), WDn), B=mat(mat(cn, Gm), WDn),
                           trVG=tr(mat(Wn, Gm))))
    Ii, _, C, trace = run_sandwich(groups, index, 9)
    T = f(u)
    t2 = run_trace_squared(groups, index, Ii)
    if method == "ls":
        Ji, _, _, trace = run_sandwich(normal, index, 9)
        t2 = run_trace_squared(normal, index, Ji)
    print("tied: |gradient| %.2e" % max(abs(v) for v in eq.grad(f, u)))
    print("tied: estimates (g, D1, E1..E3 of each half) " + " ".join("%.8f" % v for v in u))
    print("tied: T %.6f on 9 df, tr(U Gamma) %.8f, scaled %.6f" % (T, trace, T * 9 / trace))
    print("tied: adjusted %.6f on %d df, residual-based %.6f" %
          (T * trace / t2, int(trace * trace / t2 + 0.5), run_residual(groups, index, 9)))
    print("tied: tr((U Gamma)^2) %.8f" % t2)
    print("tied: robust se " + " ".join("%.8f" % math.sqrt(C[k][k]) for k in range(9)))


if len(sys.argv) > 1 and sys.argv[1] in ("gls", "ls"):
    r = robust_run(eq.rows, sys.argv[1])
    print(sys.argv[1] + ": estimates (g, D1, E1..E3) " + " ".join("%.8f" % v for v in r["t"]))
    print(sys.argv[1] + ": T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (r["T"], r["d"], r["trace"],
                                                                   r["T"] * r["d"] / r["trace"]))
    print(sys.argv[1] + ": adjusted %.6f on %.6f df" % (r["T"] * r["trace"] / r["t2"], r["trace"] ** 2 / r["t2"]))
    print(sys.argv[1] + ": robust se (g, D1, E1..E3): " + robust_se(r))
    print(sys.argv[1] + ": residual-based %.6f" % r["residual"])
    print(sys.argv[1] + ": tr((U Gamma)^2) %.8f" % r["t2"])
    print(sys.argv[1] + ": independence tr(U0 Gamma) %.8f (metric diag(S)^-1)" % r["trace0"])
    sys.exit(0)

if len(sys.argv) > 1 and sys.argv[1] in ("tied", "tied-gls", "tied-ls"):
    tied(sys.argv[1][5:] or "ml")
    sys.exit(0)

if len(sys.argv) > 1 and sys.argv[1] in ("halves", "halves-gls", "halves-ls"):
    ref = os.path.join(here, "../../data/reference/")
    runs = [robust_run([[float(v) for v in line.split()] for line in open(ref + name) if line.strip()],
                       sys.argv[1][7:] or "ml") for name in ("hs9_odd.dat", "hs9_even.dat")]
    T, d = sum(r["T"] for r in runs), sum(r["d"] for r in runs)
    trace, t2 = sum(r["trace"] for r in runs), sum(r["t2"] for r in runs)
    print("halves: T %.6f on %d df, tr(U Gamma) %.8f, scaled %.6f" % (T, d, trace, T * d / trace))
    print("halves: adjusted %.6f on %d df, residual-based %.6f" %
          (T * trace / t2, int(trace * trace / t2 + 0.5), sum(r["residual"] for r in runs)))
    print("halves: independence tr(U0 Gamma) %.8f" % sum(r["trace0"] for r in runs))
    print("halves: tr((U Gamma)^2) %.8f" % t2)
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
