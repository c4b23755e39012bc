#!/usr/bin/env python3
"""ML and GLS of polychoric correlation structures, one group and two
(plain Python), for the categorical route's ML and GLS tests.

The data: tri3 (348 cases, polychoric_robust_reference.py's patterns, three
items of three categories, every cell filled) and tri3p, tri3's items in
the order V2, V3, V1 with every pattern twice (696 cases): its
correlations are tri3's, r12 = tri3's r23, r13 = r12, r23 = r13, and its
weight in the joint fit twice tri3's. Each group's polychoric correlations
are each pair's exact maximum likelihood on its 3 x 3 table
(polychoric_robust_reference.fit; the partition stops within 1e-5 of
them).

The model is the correlation structure rho_ij = l_i l_j, the unit diagonal
kept by the residual variances 1 - l_i^2 (so the derivatives D_k of Sigma
have a zero diagonal). Its normal-theory functions of a correlation
structure: with e = Sigma - R and W = Sigma^-1 (ML, in the reweighted
form) or R^-1 (GLS),
  F = 1/2 tr((e W)^2) - g' C g,  g = diag(e W),  C = (W o V + I)^-1,
V = Sigma (ML) or R (GLS), o the elementwise product: the quadratic form
minimised over a free rescaling of the variables, so that the diagonal of
R is not fitted. The estimates are the fixed point of rounds each of
which minimises sum_g (n_g - 1) F_g with W and C held at the last round's
estimates (Newton steps on central differences; for GLS one round); the
chi-square is that sum at the estimates, the independence model's at
Sigma = I. The information of a group is A_g = [tr(D_k W D_l W)] - 2 X' C
X, X's column k diag(D_k W), at the estimates, and the covariance of the
estimates is 2 (sum_g (n_g - 1) A_g)^-1.

Printed: each group's polychoric correlations; tri3 with its three
loadings equal (one parameter, 2 df) by ML and by GLS; tri3 and tri3p as
two groups with each loading equal across the groups (three parameters, 3
df) by ML and by GLS: the estimates, their standard errors, the
chi-square and the independence model's; and with ROBUST (see `robust`)
the robust standard errors, the traces of U Gamma and the scaled,
adjusted, robust independence and residual-based statistics.
Run: python3 polychoric_two_group_ml_reference.py
"""
import math

from pairwise_sandwich_reference import inverse
from polychoric_robust_reference import PAIRS, PATTERNS, fit, partition

# tri3's items in the order (V2, V3, V1), every pattern twice.
TRI3P = {(x[1], x[2], x[0]): 2 * n for x, n in PATTERNS.items()}
GROUP_PATTERNS = [PATTERNS, TRI3P]
P = 3


def polychoric(patterns):
    """The 3 x 3 polychoric correlation matrix of the patterns."""
    N = sum(patterns.values())
    R = [[1.0] * P for _ in range(P)]
    for i, j in PAIRS:
        table = {}
        for x, n in patterns.items():
            table[(x[i], x[j])] = table.get((x[i], x[j]), 0) + n
        R[i][j] = R[j][i] = fit(table, N)[4]
    return R, N


def mul(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(len(B))) for j in range(len(B[0]))] for i in range(len(A))]


def sigma(lam):
    return [[1.0 if i == j else lam[i] * lam[j] for j in range(P)] for i in range(P)]


def pieces(lam, R, method, held=None):
    """e, W and C of the group's function at loadings lam, W and C formed
    at the loadings `held` (ML; GLS's are R's)."""
    S = sigma(lam)
    e = [[S[i][j] - R[i][j] for j in range(P)] for i in range(P)]
    V = sigma(held if held is not None else lam) if method == "ML" else R
    W = inverse(V)
    C = inverse([[W[i][j] * V[i][j] + (1.0 if i == j else 0.0) for j in range(P)] for i in range(P)])
    return e, W, C


def function(lam, R, method, held=None):
    e, W, C = pieces(lam, R, method, held)
    eW = mul(e, W)
    g = [eW[i][i] for i in range(P)]
    q = 0.5 * sum(eW[i][j] * eW[j][i] for i in range(P) for j in range(P))
    return q - sum(g[i] * C[i][j] * g[j] for i in range(P) for j in range(P))


def derivative(lam, k):
    """d Sigma / d l_k (zero diagonal)."""
    return [[0.0 if i == j else (lam[j] if i == k else 0.0) + (lam[i] if j == k else 0.0)
             for j in range(P)] for i in range(P)]


def information(lam, R, method):
    _, W, C = pieces(lam, R, method)
    DW = [mul(derivative(lam, k), W) for k in range(P)]
    X = [[DW[k][i][i] for i in range(P)] for k in range(P)]
    A = [[0.0] * P for _ in range(P)]
    for k in range(P):
        for m in range(P):
            t = sum(DW[k][i][j] * DW[m][j][i] for i in range(P) for j in range(P))
            c = sum(X[k][i] * C[i][j] * X[m][j] for i in range(P) for j in range(P))
            A[k][m] = t - 2 * c
    return A


def fit_groups(groups, loadings, method):
    """Minimise sum_g (n_g - 1) F_g; loadings(theta, g) gives group g's
    loadings and their derivatives by theta (a P x npar matrix)."""
    npar = len(loadings(None, None))

    def total(th, held):
        return sum((n - 1) * function(loadings(th, g)[0], R, method, held and loadings(held, g)[0])
                   for g, (R, n) in enumerate(groups))

    def grad(th, held, h=1e-5):
        out = []
        for k in range(npar):
            up, dn = list(th), list(th)
            up[k] += h
            dn[k] -= h
            out.append((total(up, held) - total(dn, held)) / (2 * h))
        return out

    # Each round minimises the function with W and C held at the last
    # round's estimates (a quadratic in the residuals: Newton steps).
    th = [0.7] * npar
    for _ in range(200):
        held = list(th)
        for _ in range(20):
            g = grad(th, held)
            H = []
            for k in range(npar):
                up, dn = list(th), list(th)
                up[k] += 1e-4
                dn[k] -= 1e-4
                gu, gd = grad(up, held), grad(dn, held)
                H.append([(gu[m] - gd[m]) / 2e-4 for m in range(npar)])
            Hi = inverse(H)
            step = [sum(Hi[k][m] * g[m] for m in range(npar)) for k in range(npar)]
            th = [t - s for t, s in zip(th, step)]
            if max(abs(s) for s in step) < 1e-13:
                break
        if max(abs(a - b) for a, b in zip(th, held)) < 1e-12:
            break
    info = [[0.0] * npar for _ in range(npar)]
    for g, (R, n) in enumerate(groups):
        lam, J = loadings(th, g)
        A = information(lam, R, method)
        for k in range(npar):
            for m in range(npar):
                info[k][m] += (n - 1) * sum(J[a][k] * A[a][b] * J[b][m] for a in range(P) for b in range(P))
    cov = inverse(info)
    se = [math.sqrt(2 * cov[k][k]) for k in range(npar)]
    independence = sum((n - 1) * function([0.0] * P, R, method) for R, n in groups)
    return th, se, total(th, th), independence


def equal_loading(th, g):
    if th is None:
        return [0.0]
    return [th[0]] * P, [[1.0] for _ in range(P)]


def shared_loadings(th, g):
    if th is None:
        return [0.0] * P
    return list(th), [[1.0 if a == b else 0.0 for b in range(P)] for a in range(P)]


def correlation_weight(lam, R, method):
    """The Hessian of the group's function in its off-diagonal
    correlations (r12, r13, r23) with W and C held: F = 1/2 e'Wc e
    exactly, as F is quadratic in e once W and C are held."""
    _, W, C = pieces(lam, R, method)

    def F(e):
        E = [[0.0] * P for _ in range(P)]
        for (i, j), v in zip(PAIRS, e):
            E[i][j] = E[j][i] = v
        eW = mul(E, W)
        g = [eW[i][i] for i in range(P)]
        q = 0.5 * sum(eW[i][j] * eW[j][i] for i in range(P) for j in range(P))
        return q - sum(g[i] * C[i][j] * g[j] for i in range(P) for j in range(P))

    n = len(PAIRS)
    H = [[0.0] * n for _ in range(n)]
    for a in range(n):
        for b in range(n):
            x = [0.0] * n
            x[a] += 1.0
            x[b] += 1.0
            fa = [0.0] * n
            fa[a] = 1.0
            fb = [0.0] * n
            fb[b] = 1.0
            H[a][b] = F(x) - F(fa) - F(fb)
    return H


def robust(groups, loadings, method, th):
    """ML,ROBUST (GLS,ROBUST): the sandwich H^-1 (sum_g (n_g - 1) Delta_g'
    Wc_g Gamma_g Wc_g Delta_g) H^-1, H = sum_g (n_g - 1) Delta_g' Wc_g
    Delta_g (the groups' information A_g), Gamma_g N_g times the partition's
    covariance of group g's polychoric correlations, so that cov(r_g) =
    Gamma_g / (n_g - 1); the robust statistics from U = V - V Delta (Delta'
    V Delta)^-1 Delta' V over the stacked correlations, V the block
    diagonal of (n_g - 1) Wc_g / 2 (the chi-square's weight) and Gamma the
    block diagonal of Gamma_g / (n_g - 1): scaled T df / tr(U Gamma),
    adjusted T tr(U Gamma) / tr((U Gamma)^2) on round(tr^2 / tr2) df, the
    robust independence chi-square T0 q / tr(U0 Gamma) with U0 the weight
    at Sigma = I (q the stacked correlations), and the residual-based
    statistic e'(G^-1 - G^-1 Delta (Delta' G^-1 Delta)^-1 Delta' G^-1) e
    with G the stacked Gamma."""
    npar = len(th)
    n = len(PAIRS)
    q = n * len(groups)
    V = [[0.0] * q for _ in range(q)]
    V0 = [[0.0] * q for _ in range(q)]
    G = [[0.0] * q for _ in range(q)]
    D = [[0.0] * npar for _ in range(q)]
    e = [0.0] * q
    gammas = [partition(patterns)[1] for patterns in GROUP_PATTERNS[:len(groups)]]
    for g, ((R, N), Gam) in enumerate(zip(groups, gammas)):
        lam, J = loadings(th, g)
        Wc = correlation_weight(lam, R, method)
        W0 = correlation_weight([0.0] * P, R, "ML")
        S = sigma(lam)
        for a, (i, j) in enumerate(PAIRS):
            e[g * n + a] = R[i][j] - S[i][j]
            for k in range(npar):
                D[g * n + a][k] = sum(derivative(lam, m)[i][j] * J[m][k] for m in range(P))
            for b in range(n):
                V[g * n + a][g * n + b] = (N - 1) * Wc[a][b] / 2
                V0[g * n + a][g * n + b] = (N - 1) * W0[a][b] / 2
                G[g * n + a][g * n + b] = Gam[a][b] / (N - 1)
    DV = [[sum(D[c][k] * V[c][a] for c in range(q)) for a in range(q)] for k in range(npar)]
    H = inverse([[sum(DV[k][a] * D[a][m] for a in range(q)) for m in range(npar)] for k in range(npar)])
    mid = [[sum(DV[k][a] * G[a][b] * DV[m][b] for a in range(q) for b in range(q)) for m in range(npar)]
           for k in range(npar)]
    cov = mul(mul(H, mid), H)
    se = [math.sqrt(cov[k][k]) for k in range(npar)]
    U = [[V[a][b] - sum(DV[k][a] * H[k][m] * DV[m][b] for k in range(npar) for m in range(npar))
          for b in range(q)] for a in range(q)]
    UG = mul(U, G)
    t1 = sum(UG[a][a] for a in range(q))
    t2 = sum(UG[a][b] * UG[b][a] for a in range(q) for b in range(q))
    t0 = sum(mul(V0, G)[a][a] for a in range(q))
    Gi = inverse(G)
    GD = mul(Gi, D)
    K = inverse([[sum(D[a][k] * GD[a][m] for a in range(q)) for m in range(npar)] for k in range(npar)])
    Ge = [sum(Gi[a][b] * e[b] for b in range(q)) for a in range(q)]
    De = [sum(D[a][k] * Ge[a] for a in range(q)) for k in range(npar)]
    residual = sum(e[a] * Ge[a] for a in range(q)) - sum(De[k] * K[k][m] * De[m] for k in range(npar)
                                                        for m in range(npar))
    return se, t1, t2, t0, q, residual


def main():
    one = polychoric(PATTERNS)
    two = polychoric(TRI3P)
    for name, (R, n) in (("tri3", one), ("tri3p", two)):
        print("# %s (%d cases): r12 %.7f r13 %.7f r23 %.7f" % (name, n, R[0][1], R[0][2], R[1][2]))
    for method in ("ML", "GLS"):
        th, se, T, T0 = fit_groups([one], equal_loading, method)
        print("# tri3, loadings equal, %s: %.7f SE %.7f chi-square %.6f on 2, independence %.6f on 3" %
              (method, th[0], se[0], T, T0))
        robust_print([one], equal_loading, method, th, T, T0, 2)
    for method in ("ML", "GLS"):
        th, se, T, T0 = fit_groups([one, two], shared_loadings, method)
        print("# tri3 and tri3p, each loading equal across the groups, %s:" % method)
        print("#   loadings %.7f %.7f %.7f" % tuple(th))
        print("#   SEs      %.7f %.7f %.7f" % tuple(se))
        print("#   chi-square %.6f on 3, independence %.6f on 6" % (T, T0))
        robust_print([one, two], shared_loadings, method, th, T, T0, 3)


def robust_print(groups, loadings, method, th, T, T0, df):
    se, t1, t2, t0, q, residual = robust(groups, loadings, method, th)
    print("#   %s,ROBUST: robust SEs %s" % (method, " ".join("%.7f" % x for x in se)))
    print("#   tr(U Gamma) %.8f tr((U Gamma)^2) %.8f tr(U0 Gamma) %.8f" % (t1, t2, t0))
    print("#   scaled %.6f, adjusted %.6f on %d, robust independence %.6f, residual-based %.6f" %
          (T * df / t1, T * t1 / t2, round(t1 * t1 / t2), T0 * q / t0, residual))


if __name__ == "__main__":
    main()
