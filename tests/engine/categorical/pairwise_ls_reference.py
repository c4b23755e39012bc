#!/usr/bin/env python3
"""Independent LS fit of a one-factor model to bfi_a's pairwise-likelihood
correlations, with its sandwich standard errors (plain Python).

The correlations and their covariance V = H^-1 J H^-1 come from
pairwise_sandwich_reference.py (the estimates polished by Newton steps,
J the cases' score products, H the cells' cross-products (OPG) or minus
the Hessian (OBS)). The model rho_ij = l_i l_j is fitted by Gauss-Newton
to the ten correlations r by least squares, sum (r_ij - l_i l_j)^2; the
unit diagonal is fitted exactly by the residual variances 1 - l_i^2. The
covariance of the loadings is the LS sandwich
  (D'D)^-1 D' V_rr D (D'D)^-1,
D the derivatives of the ten model correlations, V_rr V's correlation
block.

The LS statistics (N = 2709, chi-squares (N - 1) F). The analysed matrix
R is a correlation matrix of categorical variables and the model a
correlation structure: the loadings are its parameters, the unique
variances 1 - l_i^2 keep the unit diagonal (so dSigma/dl_a has a zero
diagonal). The maximum-likelihood function of such a structure is the
reweighted least-squares form, W = Sigma^-1, less the correction of
Browne and Shapiro for the free scales: with e = Sigma - R, d = diag(e W),
X_a = diag(dSigma_a W) and C = (W o Sigma + I)^-1,
  F = 1/2 tr((e W)^2) - d' C d,
  g_a = tr(e W dSigma_a W) - 2 X_a' C d,
  H_ab = tr(dSigma_a W dSigma_b W) - 2 X_a' C X_b.
The model's LS statistic is that function at the LS estimates less half
the Newton decrement of one scoring step from there, F + q,
q = -1/2 g' H^-1 g. The independence model (Sigma = I) has nothing to
estimate: e = I - R, W = I, d = 0, F = sum_{i>j} r_ij^2.

Normal-theory SEs (METHOD=LS alone, no covariance of the estimated
correlations): the same sandwich with V_rr the covariance of the sample
correlations of normal variables with the model's correlations P, by the
delta method from the Wishart covariance of the moments,
  N cov(s_ij, s_kl) = p_ik p_jl + p_il p_jk,
  dr_ij = ds_ij - 1/2 p_ij (ds_ii + ds_jj),
divided by N - 1.

The robust statistics of METHOD=LS,ROBUST (robust_statistics, also used
by pairwise_two_group_ls_reference.py), for either H: Gamma = N V_rr,
the correlations' weight matrix, and U = W - W D (D'W D)^-1 D'W in the
metric of the LS chi-square, W the inverse of the correlations' normal
covariance at the LS model (as in the normal-theory SEs above; the
sandwich stays the LS weight's); the scaled
statistic T d / tr(U Gamma) (d = 5, T the LS chi-square above, the
factor d / tr(U Gamma)), the mean- and variance-adjusted
T tr(U Gamma) / tr((U Gamma)^2) on round(tr(U Gamma)^2 / tr((U Gamma)^2))
df, the residual-based (N - 1) e'(G^-1 - G^-1 D (D'G^-1 D)^-1 D'G^-1) e
(e = r - rho, G = Gamma) and the robust independence chi-square
T0 10 / tr(Gamma) (Sigma = I estimates nothing, so U0 = W); then the
same with the loadings of A2 and A3 held equal (6 df), the scaled and
adjusted statistics as ratios to the LS chi-square.
Run: python3 pairwise_ls_reference.py bfi_a.dat
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402


def fit(r, pairs, k, at=None):
    """The LS loadings and the derivatives D of the model correlations;
    `at` maps each loading to its parameter (loadings held equal share
    one), D's columns the parameters."""
    at = list(range(k)) if at is None else at
    npar = max(at) + 1
    th = [0.7] * npar
    th[at[0]] = -0.5

    def derivatives(lam):
        D = [[0.0] * npar for _ in pairs]
        for m, (i, j) in enumerate(pairs):
            D[m][at[i]] += lam[j]
            D[m][at[j]] += lam[i]
        return D

    for _ in range(200):
        lam = [th[at[i]] for i in range(k)]
        D = derivatives(lam)
        e = [r[m] - lam[i] * lam[j] for m, (i, j) in enumerate(pairs)]
        DtD = [[sum(D[m][a] * D[m][b] for m in range(len(pairs))) for b in range(npar)] for a in range(npar)]
        Dte = [sum(D[m][a] * e[m] for m in range(len(pairs))) for a in range(npar)]
        Bi = pml.inverse(DtD)
        step = [sum(Bi[a][b] * Dte[b] for b in range(npar)) for a in range(npar)]
        th = [x + s for x, s in zip(th, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    lam = [th[at[i]] for i in range(k)]
    return lam, derivatives(lam)


def trace_product(A, B):
    return sum(A[i][j] * B[j][i] for i in range(len(A)) for j in range(len(A)))


def ls_statistics(r, lam, pairs, k, N):
    """(N - 1)(F + q) at the LS estimates and the independence model's
    (N - 1) F."""
    R = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
    for m, (i, j) in enumerate(pairs):
        R[i][j] = R[j][i] = r[m]
    Sigma = [[lam[a] * lam[b] if a != b else 1.0 for b in range(k)] for a in range(k)]
    W = pml.inverse(Sigma)
    eW = pml.mul([[Sigma[a][b] - R[a][b] for b in range(k)] for a in range(k)], W)
    d = [eW[i][i] for i in range(k)]
    C = pml.inverse([[W[i][j] * Sigma[i][j] + (i == j) for j in range(k)] for i in range(k)])

    def form(x, y):
        return sum(x[i] * C[i][j] * y[j] for i in range(k) for j in range(k))

    Q = []
    for a in range(k):
        M = [[0.0] * k for _ in range(k)]
        for b in range(k):
            if b != a:
                M[a][b] += lam[b]
                M[b][a] += lam[b]
        Q.append(pml.mul(M, W))
    X = [[Qa[i][i] for i in range(k)] for Qa in Q]
    F = 0.5 * trace_product(eW, eW) - form(d, d)
    g = [trace_product(eW, Q[a]) - 2 * form(X[a], d) for a in range(k)]
    H = [[trace_product(Q[a], Q[b]) - 2 * form(X[a], X[b]) for b in range(k)] for a in range(k)]
    Hi = pml.inverse(H)
    q = -0.5 * sum(g[a] * Hi[a][b] * g[b] for a in range(k) for b in range(k))
    return (N - 1) * (F + q), (N - 1) * sum(v * v for v in r)


def normal_covariance(P, pairs, k):
    """N times the normal-theory covariance of the sample correlations at
    the correlation matrix P (the delta method from the Wishart covariance
    of the moments)."""
    moments = [(i, j) for i in range(k) for j in range(i + 1)]
    Gs = [[P[i][a] * P[j][b] + P[i][b] * P[j][a] for (a, b) in moments] for (i, j) in moments]
    J = []
    for (i, j) in pairs:
        row = [0.0] * len(moments)
        for m, (a, b) in enumerate(moments):
            if {a, b} == {i, j}:
                row[m] += 1.0
            if a == b and a in (i, j):
                row[m] -= 0.5 * P[i][j]
        J.append(row)
    return pml.mul(pml.mul(J, Gs), list(map(list, zip(*J))))


def correlation_weight(rho, pairs, k):
    """The normal-theory weight of the correlations at the model
    correlations rho (over `pairs`): the inverse of their normal
    covariance, the metric of the LS chi-square (the ML function at the LS
    estimates less its one-step improvement)."""
    P = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
    for (i, j), v in zip(pairs, rho):
        P[i][j] = P[j][i] = v
    return pml.inverse(normal_covariance(P, pairs, k))


def normal_weight(lam, pairs, k):
    """correlation_weight at the one-factor model's P (loadings lam)."""
    return correlation_weight([lam[i] * lam[j] for (i, j) in pairs], pairs, k)


def normal_se(lam, D, pairs, k, N):
    P = [[lam[a] * lam[b] if a != b else 1.0 for b in range(k)] for a in range(k)]
    Vrr = normal_covariance(P, pairs, k)
    Dt = list(map(list, zip(*D)))
    Bi = pml.inverse(pml.mul(Dt, D))
    C = pml.mul(pml.mul(Bi, pml.mul(pml.mul(Dt, Vrr), D)), Bi)
    return [math.sqrt(C[a][a] / (N - 1)) for a in range(k)]


def robust_statistics(groups, k):
    """The robust statistics of an LS fit of correlations, Gamma_g = n_g V_g
    the group's weight matrix. The printed LS chi-square is the ML function
    at the LS estimates less its one-step improvement, so its traces take U
    in that normal-theory metric, W_g the inverse of the correlations'
    normal covariance at the group's LS model (the group's `W`; the
    identity, LS's own weight, if it has none). groups: dicts with n
    (cases), e (r - rho), D (rows the correlations, columns the run's k
    parameters), Gamma and W. With n'_g = n_g - 1,
      I = sum n'_g D_g'W_g D_g,  B = sum n'_g D_g'W_g Gamma_g W_g D_g,
      tr(U Gamma) = sum_g tr(W_g Gamma_g) - tr(I^-1 B),
      U_gh = delta_gh W_g - sqrt(n'_g n'_h) W_g D_g I^-1 D_h'W_h
      (tr((U Gamma)^2)),
    the residual-based statistic sum_g n'_g e_g'Gamma_g^-1 e_g - h'J^-1 h,
    J = sum n'_g D_g'Gamma_g^-1 D_g, h = sum n'_g D_g'Gamma_g^-1 e_g (one
    group: (N - 1) e'(G^-1 - G^-1 D (D'G^-1 D)^-1 D'G^-1) e), and the
    independence model's trace, Sigma = I estimating nothing: sum_g
    tr(Gamma_g). Returns (tr(U Gamma), tr((U Gamma)^2), residual-based,
    independence trace)."""
    I = [[0.0] * k for _ in range(k)]
    B = [[0.0] * k for _ in range(k)]
    J = [[0.0] * k for _ in range(k)]
    h = [0.0] * k
    base = 0.0
    trG = 0.0
    trWG = 0.0
    WDs = []
    for g in groups:
        w = g['n'] - 1
        D, G, e = g['D'], g['Gamma'], g['e']
        m = len(e)
        Wg = g.get('W') or [[1.0 if a == b else 0.0 for b in range(m)] for a in range(m)]
        WD = pml.mul(Wg, D)
        WDs.append((Wg, WD))
        Dt = list(map(list, zip(*D)))
        WDt = list(map(list, zip(*WD)))
        Gi = pml.inverse(G)
        GiD = pml.mul(Gi, D)
        Gie = [sum(Gi[a][b] * e[b] for b in range(m)) for a in range(m)]
        DtWD, DtGD, DtGiD = pml.mul(Dt, WD), pml.mul(pml.mul(WDt, G), WD), pml.mul(Dt, GiD)
        for a in range(k):
            h[a] += w * sum(D[b][a] * Gie[b] for b in range(m))
            for c in range(k):
                I[a][c] += w * DtWD[a][c]
                B[a][c] += w * DtGD[a][c]
                J[a][c] += w * DtGiD[a][c]
        base += w * sum(x * y for x, y in zip(e, Gie))
        trG += sum(G[a][a] for a in range(m))
        trWG += trace_product(Wg, G)
    Ii = pml.inverse(I)
    t1 = trWG - trace_product(Ii, B)
    UG = {}
    for x, gx in enumerate(groups):
        for y, gy in enumerate(groups):
            f = math.sqrt((gx['n'] - 1) * (gy['n'] - 1))
            (Wx, WDx), (_, WDy) = WDs[x], WDs[y]
            DI = pml.mul(WDx, Ii)
            U = [[(Wx[a][b] if x == y else 0.0) - f * sum(DI[a][c] * WDy[b][c] for c in range(k))
                  for b in range(len(gy['e']))] for a in range(len(gx['e']))]
            UG[(x, y)] = pml.mul(U, gy['Gamma'])
    t2 = sum(trace_product(UG[(x, y)], UG[(y, x)]) for x in range(len(groups)) for y in range(len(groups)))
    Ji = pml.inverse(J)
    residual = base - sum(h[a] * Ji[a][c] * h[c] for a in range(k) for c in range(k))
    return t1, t2, residual, trG


def print_robust(T, df, T0, df0, traces):
    """The statistics of the fit summary from the LS chi-square T on df and
    the independence chi-square T0 on df0."""
    t1, t2, residual, t0 = traces
    print("# tr(U Gamma) %.8f  tr((U Gamma)^2) %.8f  independence tr(U0 Gamma) %.8f" % (t1, t2, t0))
    print("# scaled T df / tr %.6f (factor df / tr %.6f)" % (T * df / t1, df / t1))
    print("# adjusted T tr / tr2 %.6f on %.4f (round %d) df" % (T * t1 / t2, t1 * t1 / t2, round(t1 * t1 / t2)))
    print("# residual-based %.6f" % residual)
    print("# robust independence T0 df0 / tr0 %.6f on %d" % (T0 * df0 / t0, df0))


def main():
    rows = pml.read(sys.argv[1])
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    npair = len(pml.PAIRS)
    r = theta[:npair]
    lam, D = fit(r, pml.PAIRS, pml.K)
    print("# correlations", " ".join("%.7f" % v for v in r))
    chi, chi0 = ls_statistics(r, lam, pml.PAIRS, pml.K, len(rows))
    print("# LS chi-square %.6f" % chi)
    print("# independence chi-square %.6f (N %d)" % (chi0, len(rows)))
    print("# normal-theory SE", " ".join("%.7f" % v for v in normal_se(lam, D, pml.PAIRS, pml.K, len(rows))))
    J = pml.cross(theta, rows)
    for name, H in (("OPG", pml.opg(theta, n)), ("OBS", pml.observed(theta, n))):
        Hi = pml.inverse(H)
        V = pml.mul(pml.mul(Hi, J), Hi)
        Vrr = [row[:npair] for row in V[:npair]]
        Bi = pml.inverse(pml.mul(list(map(list, zip(*D))), D))
        DtVD = pml.mul(pml.mul(list(map(list, zip(*D))), Vrr), D)
        C = pml.mul(pml.mul(Bi, DtVD), Bi)
        print("# %s loading estimate se" % name)
        for a in range(pml.K):
            print("%d %.7f %.7f" % (a + 1, lam[a], math.sqrt(C[a][a])))
        rho = [lam[i] * lam[j] for (i, j) in pml.PAIRS]
        Gamma = [[len(rows) * v for v in row] for row in Vrr]
        group = dict(n=len(rows), e=[x - y for x, y in zip(r, rho)], D=D, Gamma=Gamma,
                     W=normal_weight(lam, pml.PAIRS, pml.K))
        print_robust(chi, npair - pml.K, chi0, npair, robust_statistics([group], pml.K))
        # The loadings of A2 and A3 held equal: ratios to the LS chi-square.
        tied, Dt = fit(r, pml.PAIRS, pml.K, [0, 1, 1, 2, 3])
        rho = [tied[i] * tied[j] for (i, j) in pml.PAIRS]
        group = dict(n=len(rows), e=[x - y for x, y in zip(r, rho)], D=Dt, Gamma=Gamma,
                     W=normal_weight(tied, pml.PAIRS, pml.K))
        t1, t2, residual, _ = robust_statistics([group], pml.K - 1)
        print("# (V2,F1) = (V3,F1): loadings %s" % " ".join("%.7f" % v for v in tied))
        print("# scaled / T = 6 / tr %.8f, adjusted / T = tr / tr2 %.8f on %.4f df, residual-based %.6f" %
              (6 / t1, t1 / t2, t1 * t1 / t2, residual))


if __name__ == "__main__":
    main()
