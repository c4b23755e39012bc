#!/usr/bin/env python3
"""Offline reference of the robust statistics of correlation structures.

Plain python (no numpy). The hs9 model of unit factor variances is fitted
to each group's correlation matrix by correlation_groups_reference.py's
joint Gauss-Newton (ML or GLS; with `gvf` the loadings equal across the
halves), or by LS (../estimation/ls_correlation_reference.py's fit and
chi-square, the ML function at the LS estimates less its one-step
improvement). At its solution, over the 36 correlations of each group:
  Gamma_g  the covariance of the sample correlations by the delta method,
           J G J' with G the divisor-n covariance of the sample covariances
           (mean of the products of the deviation products less the
           products of the divisor-n covariances) and J = d r / d s at the
           sample (d r_ij/d s_ij = 1/sqrt(s_ii s_jj), d r_ij/d s_ii =
           -r_ij / (2 s_ii));
  W_g      the inverse of the normal-theory covariance of the correlations,
           J0 G0 J0' with G0 = p_ik p_jl + p_il p_jk at P the model
           correlations (ML) or the sample ones (GLS), J0 at P; the
           identity for LS (its sandwich);
  Delta_g  d rho / d theta (rows of the off-diagonal pairs).
The run's residual weight U = W - W D (D'W D)^-1 D'W over the stacked
groups, W = blockdiag(W_g), D the stacked sqrt(n_g - 1) Delta_g in the
run's parameters, Gamma = blockdiag(Gamma_g); the traces tr(U Gamma),
tr((U Gamma)^2) (by LS U is that of the normal-theory weight W_g of P at
the LS estimates, the metric of the printed LS chi-square, the ML
function there less its one-step improvement); the sandwich (D'W D)^-1 D'W Gamma W D (D'W D)^-1 of the
estimates (rows scaled by sqrt(n_g - 1), so it is the covariance itself);
the independence model's trace tr(U0 Gamma) with U0 = I (Sigma = I, the
normal-theory covariance of the correlations there the identity); the
residual-based statistic e'G e - e'G D (D'G D)^-1 D'G e, G = Gamma^-1, e
the stacked sqrt(n_g - 1) (rho_g - r_g).
Run as: correlation_robust_groups_reference.py agls-pairwise | agls-pairwise-one | ml-pairwise-one | whole | whole-gls |
whole-ls | whole-ls-observed | whole-tied | ml | gls | ls | ml-gvf | gls-gvf |
ls-gvf, or ml | gls | ml-gvf | gls-gvf with -observed (SE=OBSERVED, see
main; whole-ls-observed: by LS with SE=OBSERVED; whole: hs9.dat as
one group, by ML against hs9_cor_robust.trace.txt; whole-tied: by ML with
lambda_2 = lambda_3, fitted here by Gauss-Newton on the 11 free values
theta = K phi, the derivatives Delta K).
(The correlations, their Gamma and every weight here are free of the
variables' units, so unlike the LS weight's metric of covariances nothing
here moves when they change.)
With ml-pairwise | gls-pairwise (the halves) or ml-pairwise-one (the odd
half as one group): correlation_groups_reference.py's HOLES missing, R of
the pairwise-present cases and the fit to it, Gamma_g J G J' with G the
pairwise Gamma of the covariances (pairwise_moments.py: N / (n_a n_b)
times the sums over the cases observing all four variables, divisor N's
scale) and J at R and each variable's pairwise variance (divisor n_i - 1)
taken to divisor N, as the complete data's deviations are. With
agls-pairwise-one the odd half's AGLS fit in the weight of that Gamma^-1
(Gauss-Newton from the ML estimates): its chi-square and estimates; with
agls-pairwise each half's, and their sum.
Prints the chi-square, the traces and each group's robust standard errors
in the order lambda_1..9, phi_21, phi_31, phi_32.
correlation_robust_groups_zavcalc_test.cpp holds its output.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests'))
from lm_groups_reference import D, inv, mm  # noqa: E402
import correlation_groups_reference as cg  # noqa: E402
import ls_correlation_reference as lsc  # noqa: E402

PAIRS = [(i, j) for i in range(9) for j in range(i)]


def cases(f):
    return [[float(x) for x in line.split()] for line in open(D + f) if line.strip()]


def jacobian(S):
    """d r_ij / d s_kl over the 36 pairs by the 45 packed covariances."""
    cols = [(k, l) for k in range(9) for l in range(k + 1)]
    J = []
    for i, j in PAIRS:
        row = []
        r = S[i][j] / (S[i][i] * S[j][j]) ** 0.5
        for k, l in cols:
            if (k, l) == (i, j):
                row.append(1.0 / (S[i][i] * S[j][j]) ** 0.5)
            elif k == l == i:
                row.append(-0.5 * r / S[i][i])
            elif k == l == j:
                row.append(-0.5 * r / S[j][j])
            else:
                row.append(0.0)
        J.append(row)
    return J, cols


def sandwich(J, G):
    JG = mm(J, G)
    return [[sum(JG[a][c] * J[b][c] for c in range(len(G))) for b in range(len(J))] for a in range(len(J))]


def gamma_of(X):
    n = len(X)
    m = [sum(r[j] for r in X) / n for j in range(9)]
    Z = [[r[j] - m[j] for j in range(9)] for r in X]
    S = [[sum(z[a] * z[b] for z in Z) / n for b in range(9)] for a in range(9)]
    J, cols = jacobian(S)
    prods = [[z[k] * z[l] for k, l in cols] for z in Z]
    G = [[sum(p[a] * p[b] for p in prods) / n - S[cols[a][0]][cols[a][1]] * S[cols[b][0]][cols[b][1]]
          for b in range(45)] for a in range(45)]
    return sandwich(J, G)


def pairwise_gamma_of(X):
    """Gamma of the pairwise-present correlations of cases X (None missing)."""
    from pairwise_moments import pairwise_moments
    Y = [list(r) for r in X]
    for c, v in cg.HOLES:
        Y[c][v] = None
    cols = [(k, l) for k in range(9) for l in range(k + 1)]
    N, _, s, G = pairwise_moments(Y, cols)
    R = cg.pairwise_correlations(Y)
    # Each variance (divisor n_i - 1) taken to divisor N.
    v = [s[cols.index((k, k))] * (N - 1.0) / N for k in range(9)]
    S = [[R[k][l] * (v[k] * v[l]) ** 0.5 for l in range(9)] for k in range(9)]
    J, _ = jacobian(S)
    return sandwich(J, [row[:45] for row in G[:45]])


def agls_fit(R, n, Gam, theta):
    """The AGLS fit of the correlations R in the weight Gam^-1 by
    Gauss-Newton from theta: T = (n - 1) min e'Gam^-1 e."""
    W = inv(Gam)
    for _ in range(200):
        P = cg.sigma(theta)
        dg = cg.derivatives(theta)
        e = [R[i][j] - P[i][j] for i, j in PAIRS]
        Dl = [[dg[k][i][j] for k in range(12)] for i, j in PAIRS]
        WD = mm(W, Dl)
        H = inv([[sum(Dl[r][a] * WD[r][b] for r in range(36)) for b in range(12)] for a in range(12)])
        g = [sum(WD[r][a] * e[r] for r in range(36)) for a in range(12)]
        step = [sum(H[a][b] * g[b] for b in range(12)) for a in range(12)]
        theta = [t + d for t, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-12:
            break
    P = cg.sigma(theta)
    e = [R[i][j] - P[i][j] for i, j in PAIRS]
    return (n - 1) * sum(e[a] * W[a][b] * e[b] for a in range(36) for b in range(36)), theta


def normal_weight(P):
    J, cols = jacobian(P)
    G = [[P[i][k] * P[j][l] + P[i][l] * P[j][k] for k, l in cols] for i, j in cols]
    return inv(sandwich(J, G))


def trace(A, B):
    return sum(A[i][j] * B[j][i] for i in range(len(A)) for j in range(len(A)))


def tied_fit(R, n):
    K = [[0.0] * 11 for _ in range(12)]
    for k in range(12):
        K[k][k if k < 2 else k - 1] = 1.0
    phi = [0.7] * 8 + [0.4] * 3
    for _ in range(200):
        theta = [sum(K[k][c] * phi[c] for c in range(11)) for k in range(12)]
        F, g, H = cg.terms(theta, R, True)
        gk = [sum(K[k][c] * g[k] for k in range(12)) for c in range(11)]
        Hk = [[sum(K[a][c] * H[a][b] * K[b][d] for a in range(12) for b in range(12)) for d in range(11)]
              for c in range(11)]
        Hi = inv(Hk)
        step = [-sum(Hi[c][d] * gk[d] for d in range(11)) for c in range(11)]
        phi = [x + s for x, s in zip(phi, step)]
        if max(abs(s) for s in step) < 1e-12:
            break
    theta = [sum(K[k][c] * phi[c] for c in range(11)) for k in range(12)]
    return (n - 1) * cg.terms(theta, R, True)[0], theta, K


def main(which):
    ml = 'gls' not in which
    ls = 'ls' in which.replace('gls', '')
    shared = 'gvf' in which
    pairwise = 'pairwise' in which
    whole = which.startswith('whole') or which.endswith('one')
    files = ['hs9_odd.dat'] if which.endswith('one') else ['hs9.dat'] if whole else ['hs9_odd.dat', 'hs9_even.dat']
    groups = [cg.correlations(f, pairwise=pairwise) for f in files]
    K = None
    if which == 'whole-tied':
        chi, theta, K = tied_fit(*groups[0])
        est = [theta]
    elif ls:
        theta = lsc.fit(groups, shared)
        chi = lsc.chi_square(groups, theta, shared)
        est = [lsc.of_group(theta, g, shared) for g in range(len(groups))]
    elif whole:
        chi, est, _ = cg.fit(groups + groups, ml, False)
        chi /= 2
        est = est[:1]
    else:
        chi, est, _ = cg.fit(groups, ml, shared)
    if which.startswith('agls-pairwise'):
        # Each group's AGLS fit in the weight of its Gamma^-1 (the halves'
        # models share nothing: the run's chi-square is their sum).
        total = 0.0
        for g, f in enumerate(files):
            chi, theta = agls_fit(*groups[g], pairwise_gamma_of(cases(f)), est[g])
            total += chi
            print('group %d agls chisq %.9f estimates' % (g + 1, chi), ' '.join('%.9f' % t for t in theta))
        print('agls chisq %.9f' % total)
        return
    G = len(groups)
    q = 12 if G == 1 else (15 if shared else 24)
    if K is not None:
        q = 11

    def index(g, k):
        if g == 0:
            return k
        return (k if k < 9 else 12 + k - 9) if shared else 12 + k

    m = 36 * G
    W = [[0.0] * m for _ in range(m)]
    Gam = [[0.0] * m for _ in range(m)]
    Dl = [[0.0] * q for _ in range(m)]
    e = [0.0] * m
    for g, f in enumerate(files):
        R, n = groups[g]
        P = cg.sigma(est[g])
        Wg = [[1.0 if a == b else 0.0 for b in range(36)] for a in range(36)] if ls else \
            normal_weight(P if ml else R)
        Gg = pairwise_gamma_of(cases(f)) if pairwise else gamma_of(cases(f))
        dg = cg.derivatives(est[g])
        for a in range(36):
            for b in range(36):
                W[36 * g + a][36 * g + b] = Wg[a][b]
                Gam[36 * g + a][36 * g + b] = Gg[a][b]
            i, j = PAIRS[a]
            e[36 * g + a] = (n - 1) ** 0.5 * (P[i][j] - R[i][j])
            for k in range(12):
                if K is not None:
                    for c in range(11):
                        Dl[a][c] += (n - 1) ** 0.5 * dg[k][i][j] * K[k][c]
                    continue
                Dl[36 * g + a][index(g, k)] += (n - 1) ** 0.5 * dg[k][i][j]
    def residual_traces(W):
        WD = mm(W, Dl)
        Ii = inv([[sum(Dl[r][a] * WD[r][b] for r in range(m)) for b in range(q)] for a in range(q)])
        WDI = mm(WD, Ii)
        U = [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(q)) for b in range(m)] for a in range(m)]
        UG = mm(U, Gam)
        return WD, Ii, sum(UG[i][i] for i in range(m)), trace(UG, UG)

    WD, Ii, t1, t2 = residual_traces(W)
    if which.endswith('-observed') and not whole:
        # SE=OBSERVED in the halves: M the inverse of the run's observed
        # information, each group's block (n_g - 1)/2 times the symmetrised
        # derivative of its gradient (correlation_groups_reference.py's
        # terms); U = W - W D M D'W, the sandwich M D'W Gamma W D M.
        info = [[0.0] * q for _ in range(q)]
        for g in range(G):
            R, n = groups[g]
            Hg = lsc.symmetric_derivative(lambda u: list(cg.terms(u, R, ml)[1]), list(est[g]))
            for a in range(12):
                for b in range(12):
                    info[index(g, a)][index(g, b)] += (n - 1) * Hg[a][b] / 2
        Ii = inv(info)
        WDI = mm(WD, Ii)
        U = [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(q)) for b in range(m)] for a in range(m)]
        UG = mm(U, Gam)
        t1, t2 = sum(UG[i][i] for i in range(m)), trace(UG, UG)
    if which == 'whole-ls-observed':
        # SE=OBSERVED: the sandwich's bread the derivative of the LS
        # gradient (n - 1) J'(rho - r) (ls_correlation_reference.py's
        # observed), the middle and the traces as without it.
        R, n = groups[0]

        def ls_gradient(u):
            P, J = lsc.sigma(u), lsc.jacobian(u)
            d = [P[i][j] - R[i][j] for i, j in lsc.PAIRS]
            return [(n - 1) * sum(row[a] * x for row, x in zip(J, d)) for a in range(12)]
        Ii = inv(lsc.symmetric_derivative(ls_gradient, est[0]))
    if ls:
        # The traces in the normal-theory metric of the LS estimates' P.
        V = [[0.0] * m for _ in range(m)]
        for g in range(G):
            Vg = normal_weight(cg.sigma(est[g]))
            for a in range(36):
                for b in range(36):
                    V[36 * g + a][36 * g + b] = Vg[a][b]
        _, _, t1, t2 = residual_traces(V)
    t0 = sum(Gam[i][i] for i in range(m))
    GWD = mm(Gam, WD)
    B = [[sum(WD[r][a] * GWD[r][b] for r in range(m)) for b in range(q)] for a in range(q)]
    cov = mm(mm(Ii, B), Ii)
    if K is not None:
        cov = mm(mm(K, cov), [list(r) for r in zip(*K)])
    df = m - q
    Gi = inv(Gam)
    Ge = [sum(Gi[a][b] * e[b] for b in range(m)) for a in range(m)]
    GD = mm(Gi, Dl)
    h = [sum(GD[r][a] * e[r] for r in range(m)) for a in range(q)]
    Hi = inv([[sum(Dl[r][a] * GD[r][b] for r in range(m)) for b in range(q)] for a in range(q)])
    residual = sum(e[a] * Ge[a] for a in range(m)) - sum(h[a] * Hi[a][b] * h[b] for a in range(q)
                                                          for b in range(q))
    print('chisq %.9f df %d trace %.10f trace2 %.10f independence_trace %.10f' % (chi, df, t1, t2, t0))
    print('scaled %.9f factor %.10f adjusted %.9f adjusted_df %.6f residual %.9f' %
          (chi * df / t1, df / t1, chi * t1 / t2, t1 * t1 / t2, residual))
    for g in range(G):
        print('group %d robust se' % (g + 1),
              ' '.join('%.9f' % cov[index(g, k)][index(g, k)] ** 0.5 for k in range(12)))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml')
