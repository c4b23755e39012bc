# The reference of the mean-structure case of case_robust_zavcalc_test.cpp
# in plain python (no numpy): CROBUST=100 (every case weight 1), and
# HU=0.0001 at the end, with the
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
# ones. With the argument "halves" the same for the hs9 halves
# (hs9_odd.dat, hs9_even.dat) as two groups, the model fitted to each
# alone: the run's T, traces and residual-based statistic the sums of the
# halves', each half's robust standard errors with its own divisor n_g.
# Run: python3 case_robust_means_reference.py [halves] [gls] [ls]
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
sys.path.insert(0, os.path.join(here, "../estimation"))
from plain_matrices import inv, mat, tp, tr  # noqa: E402
import exact_information_reference as eq  # noqa: E402
from equal_means_model import delta, normal_weight, residual_weight, robust_gamma, sample_moments  # noqa: E402

p = 3


def case_robust_run(rows_all):
    """The CR statistics (every weight 1) of the equal-means model fitted to
    the cases `rows_all` (their first p columns): a dict of the pieces."""
    eq.rows, eq.N = rows_all, len(rows_all)
    t, f = eq.fit(p)
    N = eq.N
    rows = [r[:p] for r in eq.rows]
    x, pairs, SN, GN, m3 = sample_moments(rows, p)
    ps = len(pairs)
    c = N / (N - 1.0)
    n = ps + p
    Gw = [[0.0] * n for _ in range(n)]
    for a in range(ps):
        for b in range(ps): Gw[a][b] = GN[a][b] * c * c
        for i in range(p): Gw[a][ps + i] = Gw[ps + i][a] = m3[a][i] * c
    for i in range(p):
        for j in range(p): Gw[ps + i][ps + j] = SN[i][j]

    Sigma, mu = eq.model(t, p)
    W, Delta, WD, M, U = residual_weight(Sigma, pairs, p)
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
    UG = mat(U, Gw)
    return dict(t=t, f=f, N=N, rows=rows, x=x, SN=SN, GN=GN, m3=m3, pairs=pairs, ps=ps, n=n, Delta=Delta,
                T=T, d=d, trace=trace, t2=tr(mat(UG, UG)), cov=cov, residual=residual)


# With the argument "gls" (after "halves" too) also the same model fitted
# by GLS to each weighting's moments (x, S): F = 1/2 tr(((S - Sigma)
# S^-1)^2) + (x - mu)'S^-1 (x - mu), T = (N - 1) F at the minimum, the
# weight W of U and of M = (Delta'W Delta)^-1 the normal weight at A =
# S^-1 (that of the fit), Gamma as above: Gamma_w for CROBUST=100 (S of
# divisor N - 1), Gamma_h for HU=0.0001 (S = S_N / kappa_3). The sandwich
# M Delta'W1 Gamma W1 Delta M takes W1 = W under HU, but under CR the
# normal weight at the model's Sigma^-1 (as for every CR fit but ML
# without means). The residual-based statistic does not depend on the
# weight.
# With "ls" instead the fit minimises 1/2 tr((S - Sigma)^2) + (x - mu)'(x -
# mu): U takes the normal weight V at the model's Sigma^-1 (the metric of
# the printed normal-theory chi-square, whose scaled statistic is T d /
# tr(U_V Gamma)), the sandwich M Delta'W Gamma W Delta M the LS weight W
# (that of A = I), M = (Delta'W Delta)^-1, under CR and HU alike.
# With "agls" also the AGLS fit under CROBUST=100: the function e'W e,
# W = Gamma^-1 of the data's own fourth-order moments (Gamma_N, m3 beside
# it, S_N in the means' block, divisor N: the weight of the fit, not
# rescaled), over the central moments (S divisor N - 1, then x); the model
# is linear in its parameters, so its minimum is u = M Delta'W s, M =
# (Delta'W Delta)^-1, T = (N - 1) e'W e. U and the sandwich M Delta'W
# Gamma_w W Delta M take that weight; the standard errors the divisor N.
GLS = "gls" in sys.argv[1:]
LS = "ls" in sys.argv[1:]
AGLS = "agls" in sys.argv[1:]


def gls_statistics(xm, Sm, G, N, model_sandwich, ls=False):
    """The GLS (or LS) fit of the model to (xm, Sm) of N cases with Gamma G:
    a dict of the estimates u, T (GLS), the traces, the robust covariance
    (times N) and the residual-based statistic."""
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    n = len(pairs) + p
    Delta = delta(pairs, p)
    Si = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)] if ls else inv(Sm)
    def fg(u):
        Sg, mu = eq.model(u, p)
        R = mat([[Sm[i][j] - Sg[i][j] for j in range(p)] for i in range(p)], Si)
        r = [xm[i] - mu[i] for i in range(p)]
        return 0.5 * tr(mat(R, R)) + sum(r[i] * Si[i][j] * r[j] for i in range(p) for j in range(p))
    u = [sum(xm) / p, Sm[0][1]] + [Sm[i][i] - Sm[0][1] for i in range(p)]
    for _ in range(30):
        gr = eq.grad(fg, u)
        H = inv(eq.hessian(fg, u))
        u = [u[a] - sum(H[a][b] * gr[b] for b in range(len(u))) for a in range(len(u))]
    Wg = normal_weight(Si, pairs, p)
    WDg = mat(Wg, Delta)
    Mg = inv(mat(tp(Delta), WDg))
    Sg, mu_g = eq.model(u, p)
    if ls:
        VD = mat(normal_weight(inv(Sg), pairs, p), Delta)
        Ug = [[v - w for v, w in zip(*rows)] for rows in
              zip(normal_weight(inv(Sg), pairs, p), mat(mat(VD, inv(mat(tp(Delta), VD))), tp(VD)))]
    else:
        Ug = [[Wg[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WDg, Mg), tp(WDg)))]
    UG = mat(Ug, G)
    W1D = mat(normal_weight(inv(Sg), pairs, p), Delta) if model_sandwich and not ls else WDg
    eg = [Sg[i][j] - Sm[i][j] for (i, j) in pairs] + [mu_g[i] - xm[i] for i in range(p)]
    Gi = inv(G)
    GDg = mat(Gi, Delta)
    Rg = mat(mat(GDg, inv(mat(tp(Delta), GDg))), tp(GDg))
    return dict(u=u, T=(N - 1) * fg(u), trace=tr(UG), t2=tr(mat(UG, UG)), N=N,
                cov=mat(mat(mat(Mg, tp(W1D)), mat(G, W1D)), Mg),
                residual=(N - 1) * sum(eg[a] * (Gi[a][b] - Rg[a][b]) * eg[b] for a in range(n) for b in range(n)))


def sample_gamma(N, SN, GN, m3):
    """CROBUST=100's moments (x, S of divisor N - 1) and Gamma_w."""
    c = N / (N - 1.0)
    return ([[SN[i][j] * c for j in range(p)] for i in range(p)],
            robust_gamma([[v * c * c for v in row] for row in GN], [[v * c for v in row] for row in m3], SN))


if len(sys.argv) > 1 and sys.argv[1] == "halves":
    # The hs9 halves as two groups, the model fitted to each alone: the
    # run's T, trace and tr((U Gamma_w)^2) the sums of the halves', d = 8;
    # each half's robust standard errors with its own divisor n_g.
    ref = os.path.join(here, "../../data/reference/")
    runs = [case_robust_run([[float(v) for v in line.split()] for line in open(ref + name) if line.strip()])
            for name in ("hs9_odd.dat", "hs9_even.dat")]
    if GLS or LS:
        for r in runs:
            r.update(gls_statistics(r["x"], *sample_gamma(r["N"], r["SN"], r["GN"], r["m3"]), r["N"], True, LS))
            r["t"] = r["u"]
        print("(LS: only the ratios to T)" if LS else "(GLS)")
    trace = sum(r["trace"] for r in runs); t2 = sum(r["t2"] for r in runs)
    print("halves: scaled / T %.8f, adjusted / T %.8f on %d df" % (8 / trace, trace / t2, int(trace * trace / t2 + 0.5)))
    T = sum(r["T"] for r in runs); d = sum(r["d"] for r in runs)
    trace = sum(r["trace"] for r in runs); t2 = sum(r["t2"] for r in runs)
    print("halves: T %.6f on %d df, tr(U Gamma_w) %.8f, scaled %.6f" % (T, d, trace, T * d / trace))
    print("halves: adjusted %.6f on %d df, residual-based %.6f" %
          (T * trace / t2, int(trace * trace / t2 + 0.5), sum(r["residual"] for r in runs)))
    for g, r in enumerate(runs):
        print("half %d estimates (g, D1, E1..E3) " % (g + 1) + " ".join("%.8f" % v for v in r["t"]))
        print("half %d robust se, divisor n: " % (g + 1) +
              " ".join("%.8f" % math.sqrt(r["cov"][k][k] / r["N"]) for k in range(2 + p)))
    sys.exit(0)

globals().update(case_robust_run(eq.rows))
print("T %.6f on %d df, tr(U Gamma_w) %.8f, scaled %.6f" % (T, d, trace, T * d / trace))
print("robust se (g, D1, E1..E3): " + " ".join("%.8f" % math.sqrt(cov[k][k] / (N - 1)) for k in range(2 + p)))
print("residual-based %.6f" % residual)

# HU=0.0001 on the same model: every squared distance lies below r^2 =
# the chi-square(3) quantile at 1 - phi, so every weight is 1 and the
# Huber moments are x and S_N / kappa_3, kappa_3 = P(chi2_5 <= r^2) + phi
# r^2 / 3 (the consistency factor); the equations psi_mu = z, psi_sigma =
# vech(z z') / kappa - sigma give J = I and
#   Gamma_h = [[Gamma_N / kappa^2, m3 / kappa], [., S_N]].
# The model is fitted by ML to those moments (the means misfit, so not
# the sample fit rescaled), W and U at that fit as above.
def chi2_cdf(x, k):
    # The regularized lower incomplete gamma P(k/2, x/2) by its series.
    a, y = k / 2.0, x / 2.0
    term = total = 1.0 / a
    m = 1
    while term > 1e-17 * total:
        term *= y / (a + m)
        total += term
        m += 1
    return total * math.exp(-y + a * math.log(y) - math.lgamma(a))
phi = 0.0001
lo, hi = 0.0, 100.0
for _ in range(200):
    mid = 0.5 * (lo + hi)
    lo, hi = (mid, hi) if chi2_cdf(mid, p) < 1.0 - phi else (lo, mid)
r2 = 0.5 * (lo + hi)
kappa = chi2_cdf(r2, p + 2) + phi * r2 / p
SNi = inv(SN)
d2 = max(sum((r[i] - x[i]) * SNi[i][j] * (r[j] - x[j]) for i in range(p) for j in range(p)) for r in rows)
Sh = [[SN[i][j] / kappa for j in range(p)] for i in range(p)]
fh = lambda u: eq.F(u, x, Sh, p)
th = [sum(x) / p, Sh[0][1]] + [Sh[i][i] - Sh[0][1] for i in range(p)]
for _ in range(30):
    gr = eq.grad(fh, th)
    H = inv(eq.hessian(fh, th))
    th = [th[a] - sum(H[a][b] * gr[b] for b in range(len(th))) for a in range(len(th))]
Gh = [[0.0] * n for _ in range(n)]
for a in range(ps):
    for b in range(ps): Gh[a][b] = GN[a][b] / kappa ** 2
    for i in range(p): Gh[a][ps + i] = Gh[ps + i][a] = m3[a][i] / kappa
for i in range(p):
    for j in range(p): Gh[ps + i][ps + j] = SN[i][j]
Sigma_h, mu_h = eq.model(th, p)
Ah = inv(Sigma_h)
Wh = normal_weight(Ah, pairs, p)
WDh = mat(Wh, Delta)
Mh = inv(mat(tp(Delta), WDh))
Uh = [[Wh[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WDh, Mh), tp(WDh)))]
Th = (N - 1) * fh(th)
trace_h = tr(mat(Uh, Gh))
cov_h = mat(mat(mat(Mh, tp(WDh)), mat(Gh, WDh)), Mh)
eh = [Sigma_h[i][j] - Sh[i][j] for (i, j) in pairs] + [mu_h[i] - x[i] for i in range(p)]
Gi = inv(Gh)
GDh = mat(Gi, Delta)
Rh = mat(mat(GDh, inv(mat(tp(Delta), GDh))), tp(GDh))
residual_h = (N - 1) * sum(eh[a] * (Gi[a][b] - Rh[a][b]) * eh[b] for a in range(n) for b in range(n))
print("HU: largest squared distance %.4f below r^2 %.4f, kappa_3 %.8f" % (d2, r2, kappa))
print("HU: estimates (g, D1, E1..E3) " + " ".join("%.8f" % v for v in th))
print("HU: T %.6f, tr(U Gamma_h) %.8f, scaled %.6f, residual-based %.6f" %
      (Th, trace_h, Th * d / trace_h, residual_h))
print("HU: robust se (g, D1, E1..E3), divisor N: " +
      " ".join("%.8f" % math.sqrt(cov_h[k][k] / N) for k in range(2 + p)))

for method in ("GLS",) * GLS + ("LS",) * LS:
    for label, xm, Sm, G, cr in (("CROBUST=100", x, *sample_gamma(N, SN, GN, m3), True),
                                 ("HU=0.0001", x, Sh, Gh, False)):
        r = gls_statistics(xm, Sm, G, N, cr, method == "LS")
        print("%s %s: estimates (g, D1, E1..E3) " % (method, label) + " ".join("%.8f" % v for v in r["u"]))
        if method == "GLS":
            print("GLS %s: T %.6f, scaled %.6f" % (label, r["T"], r["T"] * d / r["trace"]))
        print("%s %s: tr(U Gamma) %.8f, scaled / T %.8f, residual-based %.6f" %
              (method, label, r["trace"], d / r["trace"], r["residual"]))
        print("%s %s: robust se (g, D1, E1..E3), divisor N: " % (method, label) +
              " ".join("%.8f" % math.sqrt(r["cov"][k][k] / N) for k in range(2 + p)))

if AGLS:
    Sw, Gw = sample_gamma(N, SN, GN, m3)
    W = inv(robust_gamma(GN, m3, SN))
    sv = [Sw[i][j] for (i, j) in pairs] + x
    WD = mat(W, Delta)
    M = inv(mat(tp(Delta), WD))
    u = [sum(M[a][b] * sum(WD[r][b] * sv[r] for r in range(n)) for b in range(2 + p)) for a in range(2 + p)]
    e = [sv[r] - sum(Delta[r][a] * u[a] for a in range(2 + p)) for r in range(n)]
    Ta = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(n) for b in range(n))
    U = [[W[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WD, M), tp(WD)))]
    UG = mat(U, Gw)
    ta, t2a = tr(UG), tr(mat(UG, UG))
    cov_a = mat(mat(mat(M, tp(WD)), mat(Gw, WD)), M)
    print("AGLS CROBUST=100: estimates (g, D1, E1..E3) " + " ".join("%.8f" % v for v in u))
    print("AGLS CROBUST=100: T %.6f, tr(U Gamma_w) %.8f, scaled %.6f, scaled / T %.8f, adjusted %.6f on %d df" %
          (Ta, ta, Ta * d / ta, d / ta, Ta * ta / t2a, int(ta * ta / t2a + 0.5)))
    print("AGLS CROBUST=100: robust se (g, D1, E1..E3), divisor N: " +
          " ".join("%.8f" % math.sqrt(cov_a[k][k] / N) for k in range(2 + p)))
