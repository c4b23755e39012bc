# The reference of the pairwise-present robust statistics (MISSING=PAIR
# with ROBUST) in plain python (no numpy): hs9_cfa_mlmiss's model (three
# correlated factors of unit variance, nine loadings, nine error
# variances) on hs9_miss7.dat (N = 301 cases, values missing), from the
# definitions:
#   the available-case means m_i (over the cases observing i), the pair
#   counts n_ij, the pairwise covariances: the cross-products about the
#   pairwise means (the mean of i over the cases observing i and j),
#   divided by n_ij (the diagonal: the variances about m_i over n_i); S
#   those times n_ij / (n_ij - 1);
#   Gamma of the pairwise covariances: element ((i,j),(k,l)) = N / (n_ij
#   n_kl) times the sum, over the cases observing all four, of d_i d_j
#   d_k d_l - c_ijkl s_ij s_kl (d about m, c_ijkl the number of those
#   cases, s the covariances before the rescaling);
#   the ML fit to S (Fisher scoring), T = (N - 1) F_ML;
#   W the normal-theory weight of Sigma^-1 over the packed moments
#   (1/2 D'(A x A)D), U = W - W Delta (Delta'W Delta)^-1 Delta'W;
#   the scaled chi-square T 24 / tr(U Gamma), the mean- and
#   variance-adjusted T tr(U Gamma) / tr((U Gamma)^2);
#   the residual-based statistic (N - 1) e'(G - G Delta (Delta'G Delta)^-1
#   Delta'G)e, G = Gamma^-1, e = s - sigma;
#   the independence model diag(S): T0 = (N - 1)(sum ln s_ii - ln |S|),
#   U0 in the weight of diag(S)^-1 with the variances projected out, the
#   scaled T0 36 / tr(U0 Gamma);
#   the robust standard errors sqrt(diag(M Delta'W Gamma W Delta M) /
#   (N - 1)), M = (Delta'W Delta)^-1.
# The parameters in the engine's order: the factor covariances F2,F1,
# F3,F1, F3,F2, the error variances E1..E9, the loadings of V1..V9.
# Run: python3 pairwise_robust_reference.py [means | elliptical-means | observed [covariances | lm | elliptical | elliptical-means | robust-lm ML|LS [covariances]] | expected robust-lm ML|LS]
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402
ref = os.path.join(here, "../../data/reference")

def read(name):
    rows = []
    for line in open(os.path.join(ref, name)):
        if line.strip():
            rows.append([None if v == "*" else float(v) for v in line.split()])
    return rows


p = 9
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
n = len(pairs)


def moments(rows, p=p):
    # The pair counts, the pairwise covariances before and after the
    # rescaling and Gamma of the cases `rows` (their first p variables).
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    n = len(pairs)
    N = len(rows)
    m = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None)
         for i in range(p)]
    count = [[0] * p for _ in range(p)]
    cov = [[0.0] * p for _ in range(p)]
    for i in range(p):
        for j in range(i + 1):
            both = [r for r in rows if r[i] is not None and r[j] is not None]
            count[i][j] = count[j][i] = len(both)
            if i == j:
                v = sum((r[i] - m[i]) ** 2 for r in both) / len(both)
            else:
                mi = sum(r[i] for r in both) / len(both)
                mj = sum(r[j] for r in both) / len(both)
                v = sum((r[i] - mi) * (r[j] - mj) for r in both) / len(both)
            cov[i][j] = cov[j][i] = v
    S = [[cov[i][j] * count[i][j] / (count[i][j] - 1.0) for j in range(p)] for i in range(p)]
    G = [[0.0] * n for _ in range(n)]
    C = [[0] * n for _ in range(n)]
    for r in rows:
        z = [None if (r[i] is None or r[j] is None) else (r[i] - m[i]) * (r[j] - m[j]) for i, j in pairs]
        for a in range(n):
            if z[a] is None:
                continue
            for b in range(n):
                if z[b] is None:
                    continue
                G[a][b] += z[a] * z[b]
                C[a][b] += 1
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            if C[a][b] > 0:
                G[a][b] = (G[a][b] - C[a][b] * cov[i][j] * cov[k][l]) * N / (count[i][j] * count[k][l])
    return N, count, S, G


def model_of(t):
    # Sigma and Delta at t (the engine's order of the parameters).
    L = [[t[12 + i] if i // 3 == f else 0.0 for f in range(3)] for i in range(p)]
    P = [[1.0] * 3 for _ in range(3)]
    for (f, g), v in zip([(1, 0), (2, 0), (2, 1)], t[:3]):
        P[f][g] = P[g][f] = v
    LP = mat(L, P)
    Sig = [[sum(LP[i][f] * L[j][f] for f in range(3)) + (t[3 + i] if i == j else 0.0) for j in range(p)]
           for i in range(p)]
    D = [[0.0] * 21 for _ in range(n)]
    for a, (i, j) in enumerate(pairs):
        for c, (f, g) in enumerate([(1, 0), (2, 0), (2, 1)]):
            D[a][c] = L[i][f] * L[j][g] + L[i][g] * L[j][f]
        if i == j:
            D[a][3 + i] = 1.0
        D[a][12 + i] += LP[j][i // 3]
        D[a][12 + j] += LP[i][j // 3]
    return Sig, D


def weight(A):
    def w(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return [[w(a, b) for b in pairs] for a in pairs]


def residual_weight(W, D):
    WD = mat(W, D)
    M = inv(mat(tp(D), WD))
    P = mat(mat(WD, M), tp(WD))
    return [[W[a][b] - P[a][b] for b in range(len(W))] for a in range(len(W))], WD, M


def robust_statistics(U, W, D, G, Gi, e, N):
    # tr(U Gamma), tr((U Gamma)^2), the residual-based statistic of
    # Gamma^-1 (Gi) at the residuals e, and the robust standard errors of
    # the sandwich in the weight W (divisor N - 1).
    UG = mat(U, G)
    GD = mat(Gi, D)
    R = mat(mat(GD, inv(mat(tp(D), GD))), tp(GD))
    residual = (N - 1) * sum(e[a] * (Gi[a][b] - R[a][b]) * e[b] for a in range(len(e)) for b in range(len(e)))
    _, WD, M = residual_weight(W, D)
    Rv = mat(mat(M, mat(mat(tp(WD), G), WD)), M)
    return tr(UG), tr(mat(UG, UG)), residual, [math.sqrt(Rv[c][c] / (N - 1)) for c in range(len(Rv))]


def fit(method, S, weigh=None):
    # The estimates by ML (W of Sigma^-1 at each step, Fisher scoring), GLS
    # (W of S^-1) or LS (the identity's W), or of the weight weigh(Sigma),
    # Gauss-Newton steps.
    t = [0.45, 0.47, 0.28] + [0.55, 1.13, 0.84, 0.37, 0.45, 0.36, 0.80, 0.49, 0.57] + \
        [0.90, 0.50, 0.66, 1.00, 1.11, 0.93, 0.61, 0.73, 0.67]
    s = [S[i][j] for i, j in pairs]
    fixed = {"GLS": weight(inv(S)), "LS": weight([[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)])}
    for it in range(200):
        Sig, D = model_of(t)
        W = weigh(Sig) if weigh else fixed.get(method) or weight(inv(Sig))
        WD = mat(W, D)
        e = [a - b for a, b in zip(s, [Sig[i][j] for i, j in pairs])]
        g = [sum(WD[a][c] * e[a] for a in range(n)) for c in range(21)]
        step = [sum(x * y for x, y in zip(row, g)) for row in inv(mat(tp(D), WD))]
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t


def analyse(rows, methods):
    # The statistics of each method on `rows`, printed, and returned by
    # method: T, the two traces, the residual-based statistic; and the
    # independence model's T0 and trace.
    N, count, S, G = moments(rows)
    s = [S[i][j] for i, j in pairs]
    results = {}
    V0 = weight([[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)])
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = residual_weight(V0, D0)
    t0 = tr(mat(U0, G))
    T0 = (N - 1) * (sum(math.log(S[i][i]) for i in range(p)) - math.log(det(S)))
    Gi = inv(G)
    print("pair counts: smallest %d, largest %d" % (min(min(r) for r in count), max(max(r) for r in count)))
    print("independence T0 %.6f tr(U0 Gamma) %.8f scaled %.6f" % (T0, t0, T0 * 36 / t0))
    for method in methods:
        t = fit(method, S)
        Sig, D = model_of(t)
        Si = inv(Sig)
        e = [a - b for a, b in zip(s, [Sig[i][j] for i, j in pairs])]
        # The printed statistic: ML's (N - 1) F_ML; GLS's (N - 1) 1/2 tr(((S -
        # Sigma) S^-1)^2), its traces in the weight of S^-1; LS's the ML
        # function at the LS estimates less its one-step improvement, the
        # traces in the weight of Sigma^-1 there, the sandwich in the LS
        # weight's.
        V = weight(inv(S)) if method == "GLS" else weight(Si)
        U, VD, Mv = residual_weight(V, D)
        if method == "ML":
            T = (N - 1) * (math.log(det(Sig)) + tr(mat(S, Si)) - math.log(det(S)) - p)
        elif method == "GLS":
            E = mat([[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)], inv(S))
            T = (N - 1) * 0.5 * tr(mat(E, E))
        else:
            F = math.log(det(Sig)) + tr(mat(S, Si)) - math.log(det(S)) - p
            g = [sum(VD[a][c] * e[a] for a in range(n)) for c in range(21)]
            T = (N - 1) * (F - sum(g[a] * Mv[a][b] * g[b] for a in range(21) for b in range(21)))
        W = weight([[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]) if method == "LS" else V
        t1, t2, residual, se = robust_statistics(U, W, D, G, Gi, e, N)
        print("%s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f residual-based %.6f" %
              (method, T, t1, t2, T * 24 / t1, T * t1 / t2, residual))
        print("  estimates: " + " ".join("%.8f" % x for x in t))
        print("  robust se: " + " ".join("%.8f" % x for x in se))
        results[method] = (T, t1, t2, residual)
    return results, T0, t0


# Mean structures under MISSING=PAIR: the model above with an intercept
# for each V (V_i = a_i V999 + l_i F + E_i), the intercepts of V3 and V6
# and of V8 and V9 equal (7 free, 26 degrees of freedom), fitted to the
# pairwise covariances S and the available-case means m. The moments are
# the 45 covariances, then the 9 means; Gamma over them keeps the
# covariances' block above and takes
#   the means' block N / (n_k n_l) times the sum, over the cases
#   observing k and l, of d_k d_l (N s_kk / n_k on its diagonal: the
#   covariance of the available-case means, scaled by N);
#   the cross block N / (n_ij n_k) times the sum, over the cases
#   observing i, j and k, of d_i d_j d_k;
# W = blockdiag(1/2 D'(A x A)D, A): ML's A = Sigma^-1 at the estimates
# (Fisher scoring on the gradient with S + (m - mu)(m - mu)' in the
# covariances' residual), GLS's S^-1, LS's the identity (the printed LS
# statistic the ML function at the LS estimates less its one-step
# improvement, its traces in ML's W there). T = (N - 1) F: ML's
# ln|Sigma| + tr(S Sigma^-1) - ln|S| - p + (m - mu)'Sigma^-1(m - mu),
# GLS's 1/2 tr(((S - Sigma) S^-1)^2) + (m - mu)'S^-1(m - mu); U, the
# traces, the residual-based statistic and the sandwich as above over the
# 54 moments. The independence model diag(Sigma_0) with the same equal
# means, fitted by ML (38 degrees of freedom, the constraints' 2 among
# them), its trace that of the covariances in the weight of diag(S)^-1
# (its means fitted, their rows out of U0). The parameters in the engine's
# order: F2,F1, F3,F1, F3,F2, E1..E9, then each V's intercept and loading.
# Run with the argument "means" for this part.
free_of = [0, 1, 2, 3, 4, 2, 5, 6, 6]  # V_i's intercept among the 7 free ones


def mean_moments(rows, p=p):
    # Of the first p variables: N, S, the available-case means and Gamma of
    # the pairwise covariances and those means.
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    n = len(pairs)
    N, count, S, G = moments(rows, p)
    m = [sum(r[i] for r in rows if r[i] is not None) / sum(1 for r in rows if r[i] is not None)
         for i in range(p)]
    nm = n + p
    Gm = [[0.0] * nm for _ in range(nm)]
    for a in range(n):
        for b in range(n):
            Gm[a][b] = G[a][b]
    for r in rows:
        d = [None if r[i] is None else r[i] - m[i] for i in range(p)]
        for k in range(p):
            if d[k] is None:
                continue
            for l in range(p):
                if d[l] is not None:
                    Gm[n + k][n + l] += d[k] * d[l]
            for a, (i, j) in enumerate(pairs):
                if d[i] is not None and d[j] is not None:
                    Gm[n + k][a] += d[i] * d[j] * d[k]
    for k in range(p):
        for l in range(p):
            Gm[n + k][n + l] *= N / (count[k][k] * count[l][l])
        for a, (i, j) in enumerate(pairs):
            Gm[n + k][a] *= N / (count[i][j] * count[k][k])
            Gm[a][n + k] = Gm[n + k][a]
    return N, S, m, Gm


def mean_model_of(t):
    # Sigma, mu and Delta (54 x 28) at t: the 21 covariance parameters,
    # then the 7 free intercepts.
    Sig, D = model_of(t[:21])
    mu = [t[21 + free_of[i]] for i in range(p)]
    Dm = [row + [0.0] * 7 for row in D] + [[0.0] * 28 for _ in range(p)]
    for i in range(p):
        Dm[n + i][21 + free_of[i]] = 1.0
    return Sig, mu, Dm


def mean_weight(A):
    W = weight(A)
    return [W[a] + [0.0] * p for a in range(n)] + [[0.0] * n + [A[i][j] for j in range(p)] for i in range(p)]


def mean_fit(method, S, m, G_inverse=None):
    # By ML, GLS, LS or AGLS (the weight G_inverse), Gauss-Newton steps
    # from the covariance structure's estimates (ML's for AGLS).
    t = fit(method, S) + [m[0], m[1], (m[2] + m[5]) / 2, m[3], m[4], m[6], (m[7] + m[8]) / 2]
    fixed = {"GLS": mean_weight(inv(S)), "LS": mean_weight([[float(i == j) for j in range(p)] for i in range(p)]),
             "AGLS": G_inverse}
    for it in range(300):
        Sig, mu, D = mean_model_of(t)
        W = fixed.get(method) or mean_weight(inv(Sig))
        r = [m[i] - mu[i] for i in range(p)]
        e = [S[i][j] - Sig[i][j] + (r[i] * r[j] if method == "ML" else 0.0) for i, j in pairs] + r
        WD = mat(W, D)
        g = [sum(WD[a][c] * e[a] for a in range(n + p)) for c in range(28)]
        step = [sum(x * y for x, y in zip(row, g)) for row in inv(mat(tp(D), WD))]
        t = [x + y for x, y in zip(t, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t


def engine_order(x):
    # Of the 28 free parameters' values, the 30 in the engine's order.
    return x[:12] + [v for i in range(p) for v in (x[21 + free_of[i]], x[12 + i])]


def independence_means(N, S, m):
    # The independence model: Sigma_0 = diag(s_ii + (m_i - mu_i)^2), the
    # equal means the weighted means of theirs, to its fixed point; its T0.
    mu0 = list(m)
    for it in range(200):
        v = [S[i][i] + (m[i] - mu0[i]) ** 2 for i in range(p)]
        for a, b in ((2, 5), (7, 8)):
            mu0[a] = mu0[b] = (m[a] / v[a] + m[b] / v[b]) / (1 / v[a] + 1 / v[b])
    v = [S[i][i] + (m[i] - mu0[i]) ** 2 for i in range(p)]
    return (N - 1) * (sum(math.log(x) for x in v) - math.log(det(S)))


def analyse_means(rows, methods):
    N, S, m, G = mean_moments(rows)
    nm = n + p
    Gi = inv(G)
    T0 = independence_means(N, S, m)
    V0 = weight([[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)])
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = residual_weight(V0, D0)
    t0 = sum(U0[a][b] * G[b][a] for a in range(n) for b in range(n))
    print("means: independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f" % (T0, t0, T0 * 38 / t0))
    results = {}
    print("  Gamma's means block, V1: %.8f (N s_11 / n_1)" % G[n][n])
    for method in methods:
        t = mean_fit(method, S, m)
        Sig, mu, D = mean_model_of(t)
        Si = inv(Sig)
        r = [m[i] - mu[i] for i in range(p)]
        e = [S[i][j] - Sig[i][j] for i, j in pairs] + r
        V = mean_weight(inv(S)) if method == "GLS" else mean_weight(Si)
        U, VD, Mv = residual_weight(V, D)
        quad = sum(r[i] * (inv(S) if method == "GLS" else Si)[i][j] * r[j] for i in range(p) for j in range(p))
        F = math.log(det(Sig)) + tr(mat(S, Si)) - math.log(det(S)) - p + quad
        if method == "ML":
            T = (N - 1) * F
        elif method == "GLS":
            E = mat([[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)], inv(S))
            T = (N - 1) * (0.5 * tr(mat(E, E)) + quad)
        else:
            ea = [S[i][j] - Sig[i][j] + r[i] * r[j] for i, j in pairs] + r
            g = [sum(VD[a][c] * ea[a] for a in range(nm)) for c in range(28)]
            T = (N - 1) * (F - sum(g[a] * Mv[a][b] * g[b] for a in range(28) for b in range(28)))
        W = mean_weight([[float(i == j) for j in range(p)] for i in range(p)]) if method == "LS" else V
        t1, t2, residual, se = robust_statistics(U, W, D, G, Gi, e, N)
        print("means %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f "
              "residual-based %.6f" % (method, T, t1, t2, T * 26 / t1, T * t1 / t2, residual))
        print("  estimates: " + " ".join("%.8f" % x for x in engine_order(t)))
        print("  robust se: " + " ".join("%.8f" % x for x in engine_order(se)))
        results[method] = (T, t1, t2, residual)
    # AGLS of the same moments: the weight Gamma^-1 itself,
    # T = (N - 1) e'Gamma^-1 e.
    t = mean_fit("AGLS", S, m, Gi)
    Sig, mu, D = mean_model_of(t)
    e = [S[i][j] - Sig[i][j] for i, j in pairs] + [m[i] - mu[i] for i in range(p)]
    print("means AGLS: T %.6f" % ((N - 1) * sum(e[a] * Gi[a][b] * e[b] for a in range(nm) for b in range(nm))))
    print("  estimates: " + " ".join("%.8f" % x for x in engine_order(t)))
    return results, T0, t0


# The elliptical methods under MISSING=PAIR, with the kappa given
# (KAPPA=0.1: pairwise-present data have no Mardia coefficient):
# Browne's elliptical function with A = I (ELS), S^-1 (EGLS) or Sigma^-1 at the
# estimates (ERLS), the weight of the packed moments
# W = c1 W_A - c2 w w', c1 = 1/(kappa + 1),
# c2 = kappa / ((4(kappa + 1) + 2 p kappa)(kappa + 1)), w_(i,j) = A_ii or
# 2 A_ij, fitted by Gauss-Newton steps (ERLS reweighted to its fixed
# point), ELS with A = I; T = (N - 1) e'W e (ELS's printed statistic is
# the engine's LS-type one, so only the traces count there), U in the same W, Gamma the pairwise one; the
# independence model's U0 in the elliptical weight of diag(S)^-1.
kappa = 0.1
c1 = 1.0 / (kappa + 1.0)
c2 = kappa / ((4 * (kappa + 1) + 2 * p * kappa) * (kappa + 1))


def elliptical(A):
    W = weight(A)
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]
    return [[c1 * W[a][b] - c2 * w[a] * w[b] for b in range(n)] for a in range(n)]


def elliptical_analysis(rows):
    # Each method's T, traces and residual-based statistic on `rows`,
    # printed and returned, and ERLS's independence model's T0 and trace.
    N, count, S, G = moments(rows)
    s = [S[i][j] for i, j in pairs]
    Gi = inv(G)
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = residual_weight(elliptical([[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]), D0)
    t0 = tr(mat(U0, G))
    # ERLS's independence model: diag(S), at which w'e = 0, so its statistic
    # is c1 times (N - 1) 1/2 tr(((S - D) D^-1)^2).
    E0 = [[(S[i][j] if i != j else 0.0) / S[j][j] for j in range(p)] for i in range(p)]
    T0 = (N - 1) * c1 * 0.5 * tr(mat(E0, E0))
    print("elliptical, kappa %.2f: independence T0 %.6f tr(U0 Gamma) %.8f scaled %.6f" % (kappa, T0, t0, T0 * 36 / t0))
    I = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    results = {}
    for method in ("ELS", "EGLS", "ERLS"):
        t = fit(method, S, lambda Sig: elliptical(I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig)))
        Sig, D = model_of(t)
        W = elliptical(I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig))
        e = [a - b for a, b in zip(s, [Sig[i][j] for i, j in pairs])]
        T = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(n) for b in range(n))
        U, _, _ = residual_weight(W, D)
        t1, t2, residual, se = robust_statistics(U, W, D, G, Gi, e, N)
        print("%s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f residual-based %.6f" %
              (method, T, t1, t2, T * 24 / t1, T * t1 / t2, residual))
        print("  estimates: " + " ".join("%.8f" % x for x in t))
        print("  robust se: " + " ".join("%.8f" % x for x in se))
        results[method] = (T, t1, t2, residual)
    return results, T0, t0


# The mean structure after the elliptical methods (KAPPA=0.1), run with
# the argument "elliptical-means": the weight of the central moments
# blockdiag(c1 W(X) - c2 w w', c1 X); EGLS (X = S^-1) and ELS (X = I)
# minimise F = c1 [1/2 tr((E X)^2) + d'X d] - c2 tr(X E)^2 (E = S - Sigma,
# d = m - mu) by Gauss-Newton steps; ERLS Browne's function of the
# augmented moments (the constant a tenth variable: S_a = [[S + m m', m],
# [m', 1]], Sigma_a likewise of Sigma and mu), e_a'(c1 W(A_a) - c2 w_a
# w_a')e_a over their 55 packed moments, A_a = Sigma_a^-1 reweighted to its
# fixed point, and the central weight above at X = Sigma^-1 for its robust
# statistics (the weight of the augmented function in the central moments
# at the model, the intercepts having no part in w_a'Delta_a there).
# T = (N - 1) F; U, the traces, the residual-based statistic and the
# sandwich in the central weight, Gamma the pairwise one with its means
# blocks; the independence model's trace that of the covariances in the
# elliptical weight of diag(S)^-1 (of I by ELS), the variances projected
# out (its equal means fitted, their rows out of U0).
def elliptical_means(X):
    W = elliptical(X)
    return [W[a] + [0.0] * p for a in range(n)] + [[0.0] * n + [c1 * X[i][j] for j in range(p)] for i in range(p)]


def augmented(Sig, mu, D):
    # The augmented moments (55, the constant last) and their derivatives.
    q = p + 1
    both = [(i, j) for i in range(q) for j in range(i + 1)]
    Sa = [[(Sig[i][j] + mu[i] * mu[j]) if i < p and j < p else (mu[min(i, j)] if max(i, j) == p and min(i, j) < p
           else 1.0) for j in range(q)] for i in range(q)]
    Da = []
    for i, j in both:
        if i < p and j < p:
            a = pairs.index((i, j))
            Da.append([D[a][c] + D[n + i][c] * mu[j] + mu[i] * D[n + j][c] for c in range(28)])
        elif j < p:
            Da.append([D[n + j][c] for c in range(28)])
        else:
            Da.append([0.0] * 28)
    return both, Sa, Da


def augmented_weight(A, both):
    def w(ij, kl):
        (i, j), (k, l) = ij, kl
        x = A[i][k] * A[j][l] + A[i][l] * A[j][k]
        return x * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    v = [A[i][j] * (1.0 if i == j else 2.0) for i, j in both]
    return [[c1 * w(a, b) - c2 * v[x] * v[y] for y, b in enumerate(both)] for x, a in enumerate(both)]


def elliptical_mean_fit(method, N, S, m):
    # The estimates, T, the elliptical weight W and the residuals e of the
    # mean structure by `method` (see analyse_elliptical_means).
    q = p + 1
    I = [[float(i == j) for j in range(p)] for i in range(p)]
    if method == "ERLS":
        t = mean_fit("ML", S, m)
        ma = [[(S[i][j] + m[i] * m[j]) if i < p and j < p else (m[min(i, j)] if max(i, j) == p and
               min(i, j) < p else 1.0) for j in range(q)] for i in range(q)]
        for it in range(300):
            Sig, mu, D = mean_model_of(t)
            both, Sa, Da = augmented(Sig, mu, D)
            Wa = augmented_weight(inv(Sa), both)
            ea = [ma[i][j] - Sa[i][j] for i, j in both]
            WD = mat(Wa, Da)
            g = [sum(WD[a][c] * ea[a] for a in range(len(both))) for c in range(28)]
            step = [sum(x * y for x, y in zip(row, g)) for row in inv(mat(tp(Da), WD))]
            t = [x + y for x, y in zip(t, step)]
            if max(abs(x) for x in step) < 1e-12:
                break
        Sig, mu, D = mean_model_of(t)
        both, Sa, Da = augmented(Sig, mu, D)
        ea = [ma[i][j] - Sa[i][j] for i, j in both]
        Wa = augmented_weight(inv(Sa), both)
        T = (N - 1) * sum(ea[a] * Wa[a][b] * ea[b] for a in range(len(both)) for b in range(len(both)))
        W = elliptical_means(inv(Sig))
    else:
        W = elliptical_means(I if method == "ELS" else inv(S))
        t = mean_fit("AGLS", S, m, W)
        Sig, mu, D = mean_model_of(t)
    e = [S[i][j] - Sig[i][j] for i, j in pairs] + [m[i] - mu[i] for i in range(p)]
    if method != "ERLS":
        T = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(n + p) for b in range(n + p))
    return t, T, W, e


def analyse_elliptical_means(rows):
    N, S, m, G = mean_moments(rows)
    Gi = inv(G)
    I = [[float(i == j) for j in range(p)] for i in range(p)]
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    for name, X0 in (("diag(S)^-1", [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]),
                     ("I", I)):
        U0, _, _ = residual_weight(elliptical(X0), D0)
        print("elliptical means: independence trace in the weight of %s %.8f" %
              (name, sum(U0[a][b] * G[b][a] for a in range(n) for b in range(n))))
    results = {}
    for method in ("ELS", "EGLS", "ERLS"):
        t, T, W, e = elliptical_mean_fit(method, N, S, m)
        Sig, mu, D = mean_model_of(t)
        U, _, _ = residual_weight(W, D)
        t1, t2, residual, se = robust_statistics(U, W, D, G, Gi, e, N)
        print("elliptical means %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f "
              "residual-based %.6f" % (method, T, t1, t2, T * 26 / t1, T * t1 / t2, residual))
        print("  estimates: " + " ".join("%.8f" % x for x in engine_order(t)))
        print("  robust se: " + " ".join("%.8f" % x for x in engine_order(se)))
        results[method] = (T, t1, t2, residual)
    return results


# SE=OBSERVED, run with the argument "observed" (the mean structure
# above) or "observed covariances" (the covariance structure before it):
# the function each method fits to the pairwise covariances S and the
# available-case means m (ML's ln|Sigma| + tr(S Sigma^-1) - ln|S| - p +
# d'Sigma^-1 d, GLS's 1/2 tr(((S - Sigma) S^-1)^2) + d'S^-1 d, LS's
# 1/2 tr((S - Sigma)^2) + d'd, d = m - mu; no d without means), a
# complete-data fit's function of the same moments. H = 1/2 its Hessian
# in the free parameters and J = 1/2 its cross derivatives in the
# parameters and the packed moments (s_ij moving S_ij and S_ji; then the
# means), both by central differences of F itself, steps 1e-3 and 2e-3
# Richardson-extrapolated. The standard errors sqrt(diag(H^-1) / (N - 1))
# (LS's of H^-1 Delta'X Delta H^-1, X the weight of Sigma at the
# estimates, the LS gradient's normal-theory covariance); the robust ones
# sqrt(diag(H^-1 J Gamma J' H^-1) / (N - 1)) (J Gamma J' the covariance of
# the gradient as the moments move); ML's and GLS's U = W - J'H^-1 J in
# the weight W of the printed statistic, their traces tr(U Gamma) and
# tr((U Gamma)^2); LS's printed statistic the ML function at the LS
# estimates less its one-step improvement g'H_ML^-1 g on the ML
# function's own H_ML (g = -1/2 its gradient; H_ML need not be positive
# definite there), its traces in the normal-theory metric of Sigma^-1 at
# the LS estimates as with the expected information; the independence
# model's trace in the observed form of its weight, W0 = -1/2 Dsum(A0, A0)
# + Dsum(A0, A0 S A0) over the covariances (1/2 Dsum(A, A) the weight of A
# above; A0 = diag(1/s_ii), the means fitted), the variances projected
# out.
def observed_model(t, m, means):
    # Sigma, the mean residuals d (0 without means) and Delta at t.
    if not means:
        Sig, D = model_of(t)
        return Sig, [0.0] * p, D
    Sig, mu, D = mean_model_of(t)
    return Sig, [m[i] - mu[i] for i in range(p)], D


def observed_function(method, t, s, m, means):
    S = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(pairs):
        S[i][j] = S[j][i] = s[a]
    Sig, d, _ = observed_model(t, m, means)
    E = [[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)]
    if method == "ML":
        Si = inv(Sig)
        return (math.log(det(Sig)) + tr(mat(S, Si)) - math.log(det(S)) - p +
                sum(d[i] * Si[i][j] * d[j] for i in range(p) for j in range(p)))
    A = inv(S) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]
    EA = mat(E, A)
    return 0.5 * tr(mat(EA, EA)) + sum(d[i] * A[i][j] * d[j] for i in range(p) for j in range(p))


def second_derivative(f, x, a, y, b):
    # d2 f / dx_a dy_b by central differences, Richardson-extrapolated; x
    # and y the same list when a and b are both parameters.
    def at(h):
        def value(sa, sb):
            xs = list(x)
            ys = xs if y is x else list(y)
            xs[a] += sa * h
            ys[b] += sb * h
            return f(xs, ys)
        return (value(1, 1) - value(1, -1) - value(-1, 1) + value(-1, -1)) / (4 * h * h)
    return (4 * at(1e-3) - at(2e-3)) / 3


def half_hessian(f, t):
    q = len(t)
    H = [[0.0] * q for _ in range(q)]
    for a in range(q):
        for b in range(a + 1):
            H[a][b] = H[b][a] = 0.5 * second_derivative(f, t, a, t, b)
    return H


def solve(A):
    # The inverse of a symmetric matrix that need not be positive definite
    # (Gauss-Jordan with partial pivoting).
    q = len(A)
    X = [list(row) + [float(i == j) for j in range(q)] for i, row in enumerate(A)]
    for c in range(q):
        r = max(range(c, q), key=lambda i: abs(X[i][c]))
        X[c], X[r] = X[r], X[c]
        X[c] = [v / X[c][c] for v in X[c]]
        for i in range(q):
            if i != c and X[i][c] != 0.0:
                X[i] = [v - X[i][c] * w for v, w in zip(X[i], X[c])]
    return [row[q:] for row in X]


def weight_cross(A, B):
    # Dsum(A, B): each distinct index pair of (i, j) and (k, l) once.
    return [[sum(A[a][c] * B[b][d] for (a, b) in {(i, j), (j, i)} for (c, d) in {(k, l), (l, k)})
             for (k, l) in pairs] for (i, j) in pairs]


def analyse_observed(rows, methods, means):
    if means:
        N, S, m, G = mean_moments(rows)
        T0, df, df0 = independence_means(N, S, m), 26, 38
    else:
        N, count, S, G = moments(rows)
        m = []
        T0, df, df0 = (N - 1) * (sum(math.log(S[i][i]) for i in range(p)) - math.log(det(S))), 24, 36
    s = [S[i][j] for i, j in pairs]
    moments_of = s + m
    nm = len(moments_of)
    order = engine_order if means else (lambda x: x)
    A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    B0 = mat(mat(A0, S), A0)
    W0 = [[-x + y for x, y in zip(ra, rb)] for ra, rb in zip(weight(A0), weight_cross(A0, B0))]
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = residual_weight(W0, D0)
    t0 = sum(U0[a][b] * G[b][a] for a in range(n) for b in range(n))
    print("observed: independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f" % (T0, t0, T0 * df0 / t0))
    results = {}
    for method in methods:
        t = mean_fit(method, S, m) if means else fit(method, S)
        q = len(t)
        Sig, r, D = observed_model(t, m, means)

        def f(u, v, method=method):
            return observed_function(method, u, v[:n], v[n:], means)
        H = half_hessian(lambda u, v: f(u, moments_of), t)
        J = [[0.5 * second_derivative(f, t, a, moments_of, c) for c in range(nm)] for a in range(q)]
        Hi = inv(H)
        HJ = mat(Hi, J)
        C = mat(mat(HJ, G), tp(HJ))
        weigh = mean_weight if means else weight
        if method == "LS":
            # LS's standard errors: its sandwich of that bread, the middle
            # Delta'X Delta of X the weight of Sigma.
            Hi_D = mat(Hi, tp(D))
            Hi = mat(mat(Hi_D, weigh(Sig)), tp(Hi_D))
        se = [math.sqrt(Hi[c][c] / (N - 1)) for c in range(q)]
        rse = [math.sqrt(C[c][c] / (N - 1)) for c in range(q)]
        Si = inv(Sig)
        if method == "LS":
            F = observed_function("ML", t, s, m, means)
            HM = half_hessian(lambda u, v: observed_function("ML", u, s, m, means), t)
            V = weigh(Si)
            VD = mat(V, D)
            ea = [S[i][j] - Sig[i][j] + r[i] * r[j] for i, j in pairs] + (r if means else [])
            g = [sum(VD[a][c] * ea[a] for a in range(nm)) for c in range(q)]
            HMi = solve(HM)
            T = (N - 1) * (F - sum(g[a] * HMi[a][b] * g[b] for a in range(q) for b in range(q)))
            U, _, _ = residual_weight(V, D)
        else:
            T = (N - 1) * observed_function(method, t, s, m, means)
            V = weigh(inv(S) if method == "GLS" else Si)
            JHJ = mat(tp(J), HJ)
            U = [[V[a][b] - JHJ[a][b] for b in range(nm)] for a in range(nm)]
        UG = mat(U, G)
        t1, t2 = tr(UG), tr(mat(UG, UG))
        print("observed %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f" %
              (method, T, t1, t2, T * df / t1, T * t1 / t2))
        print("  estimates: " + " ".join("%.8f" % x for x in order(t)))
        print("  se: " + " ".join("%.8f" % x for x in order(se)))
        print("  robust se: " + " ".join("%.8f" % x for x in order(rse)))
        results[method] = (T, t1, t2)
    return results, T0, t0


def lm_observed(rows, means):
    # The LM test of E2,E1 after ML with SE=OBSERVED: the ML function of the
    # model widened by that covariance (held at 0), H = 1/2 its Hessian and
    # g = 1/2 its derivative in E2,E1 at the estimates (central differences,
    # Richardson-extrapolated), LM = (N - 1) g^2 [H^-1] of E2,E1.
    if means:
        N, S, m, _ = mean_moments(rows)
    else:
        N, _, S, _ = moments(rows)
        m = []
    u = (mean_fit("ML", S, m) if means else fit("ML", S)) + [0.0]
    q = len(u) - 1

    def f(v, _=None):
        Sig, d, _ = observed_model(v[:q], m, means)
        Sig = [list(row) for row in Sig]
        Sig[1][0] += v[q]
        Sig[0][1] += v[q]
        Si = inv(Sig)
        return math.log(det(Sig)) + tr(mat(S, Si)) + sum(d[i] * Si[i][j] * d[j] for i in range(p) for j in range(p))
    H = half_hessian(f, u)
    g = 0.5 * (4 * central(f, u, q, 1e-3) - central(f, u, q, 2e-3)) / 3
    return (N - 1) * g * g * solve(H)[q][q]


def central(f, x, a, h):
    xp, xm = list(x), list(x)
    xp[a] += h
    xm[a] -= h
    return (f(xp) - f(xm)) / (2 * h)


# SE=OBSERVED after the elliptical methods (KAPPA=0.1), run with the
# arguments "observed elliptical": the covariance structure fitted as in
# elliptical_analysis, its information the complete-data route's, c1
# times H less c2 t t' (B), H = 1/2 the Hessian of the method's part at
# the estimates by central differences (ELS's 1/2 tr((S - Sigma)^2),
# EGLS's 1/2 tr(((S - Sigma) S^-1)^2), ERLS's ML function ln|Sigma| +
# tr(S Sigma^-1) - ln|S| - p), t_a = tr(A dSigma_a) = w'Delta_a (the
# trace term's part in its expected form); the standard errors
# sqrt(diag(B^-1) / (N - 1)), ELS's the LS sandwich of that bread,
# B^-1 Delta'X Delta B^-1 / (N - 1), X the normal-theory weight of Sigma;
# the robust ones sqrt(diag(B^-1 Delta'W Gamma W Delta B^-1) / (N - 1)),
# W the elliptical weight; U = W - W Delta B^-1 Delta'W, its traces with
# the pairwise Gamma; ERLS's independence trace c1 times that of the
# observed form of the independence weight (see analyse_observed).
def part_function(method, t, S):
    Sig, _ = model_of(t)
    E = [[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)]
    if method == "ERLS":
        return math.log(det(Sig)) + tr(mat(S, inv(Sig))) - math.log(det(S)) - p
    EA = mat(E, inv(S)) if method == "EGLS" else E
    return 0.5 * tr(mat(EA, EA))


def observed_elliptical_sandwich(H, A, D, W, G, X):
    # Of H = 1/2 the Hessian of the part and A the trace term's matrix:
    # B = c1 H - c2 t t' (t = w'Delta over the covariances, the first n
    # rows of D); the standard errors' covariance B^-1 (with X, ELS's
    # normal-theory weight of Sigma, the LS sandwich B^-1 Delta'X Delta
    # B^-1), the robust one B^-1 Delta'W Gamma W Delta B^-1, and the traces
    # of U = W - W Delta B^-1 Delta'W with Gamma; neither yet over N - 1.
    q, k = len(H), len(W)
    w = [A[i][j] * (1.0 if i == j else 2.0) for i, j in pairs]
    tw = [sum(w[a] * D[a][c] for a in range(n)) for c in range(q)]
    Bi = inv([[c1 * H[a][b] - c2 * tw[a] * tw[b] for b in range(q)] for a in range(q)])
    V = Bi
    if X is not None:
        BD = mat(Bi, tp(D))
        V = mat(mat(BD, X), tp(BD))
    WD = mat(W, D)
    BW = mat(Bi, tp(WD))
    C = mat(mat(BW, G), tp(BW))
    P = mat(mat(WD, Bi), tp(WD))
    UG = mat([[W[a][b] - P[a][b] for b in range(k)] for a in range(k)], G)
    return V, C, tr(UG), tr(mat(UG, UG))


def observed_elliptical(rows):
    N, count, S, G = moments(rows)
    s = [S[i][j] for i, j in pairs]
    A0 = [[1.0 / S[i][i] if i == j else 0.0 for j in range(p)] for i in range(p)]
    B0 = mat(mat(A0, S), A0)
    W0 = [[-x + y for x, y in zip(ra, rb)] for ra, rb in zip(weight(A0), weight_cross(A0, B0))]
    D0 = [[1.0 if i == j == k else 0.0 for k in range(p)] for i, j in pairs]
    U0, _, _ = residual_weight(W0, D0)
    t0 = c1 * tr(mat(U0, G))
    E0 = [[(S[i][j] if i != j else 0.0) / S[j][j] for j in range(p)] for i in range(p)]
    T0 = (N - 1) * c1 * 0.5 * tr(mat(E0, E0))
    print("observed elliptical: ERLS independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f" % (T0, t0, T0 * 36 / t0))
    I = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    results = {}
    for method in ("ELS", "EGLS", "ERLS"):
        t = fit(method, S, lambda Sig: elliptical(I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig)))
        Sig, D = model_of(t)
        A = I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig)
        W = elliptical(A)
        e = [a - b for a, b in zip(s, [Sig[i][j] for i, j in pairs])]
        T = (N - 1) * sum(e[a] * W[a][b] * e[b] for a in range(n) for b in range(n))
        H = half_hessian(lambda u, _, method=method: part_function(method, u, S), t)
        V, C, t1, t2 = observed_elliptical_sandwich(H, A, D, W, G, weight(Sig) if method == "ELS" else None)
        print("observed elliptical %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f" %
              (method, T, t1, t2, T * 24 / t1, T * t1 / t2))
        print("  estimates: " + " ".join("%.8f" % x for x in t))
        print("  se: " + " ".join("%.8f" % math.sqrt(V[c][c] / (N - 1)) for c in range(21)))
        print("  robust se: " + " ".join("%.8f" % math.sqrt(C[c][c] / (N - 1)) for c in range(21)))
        results[method] = (T, t1, t2)
    return results, T0, t0


# The robust LM test after ML or LS with SE=OBSERVED, run with the
# arguments "observed robust-lm ML|LS [covariances]": the model (the
# mean structure, its nine intercepts free beside the constraints' rows
# a_3 - a_6 and a_8 - a_9; or the covariance structure) widened by the 36
# error covariances E_i,E_j at 0, F its method's function of the pairwise
# covariances and the available-case means (see analyse_observed);
# H = 1/2 its Hessian in the widened parameters, s = -1/2 its gradient
# and J = 1/2 its cross derivatives in the parameters and the moments,
# all at the estimates by central differences, Richardson-extrapolated;
# each candidate's normal-theory test (N - 1) s_c^2 / v_c, 1 / v_c the
# candidate's element of the inverse of H over the model's parameters
# and it, bordered by the constraints' rows; the candidates of 3.841459
# or more carried: the model widened by them alone, the constraints
# (the user's, then the carried candidates' unit rows, ordered by row,
# then column) R, P the rows of the bordered inverse of [[H, R'], [R, 0]]
# for them, lambda = P s, V = P J Gamma J' P' (J Gamma J' / (N - 1) the
# covariance of s as the moments move); each constraint's robust test
# (N - 1) lambda_j^2 / V_jj and its change lambda_j / V_jj, then forward
# steps over them all, each adding the constraint that raises
# (N - 1) lambda'V^-1 lambda most. With "expected robust-lm ML|LS" the
# same with the expected information: H = Delta'X Delta and J = -(X Delta)'
# of the widened model's Delta and X the method's weight at the model
# (ML's of Sigma^-1, LS's of I, the means' block A beside the covariances').
CANDIDATES = [(i, j) for i in range(p) for j in range(i)]


def widened_function(method, q, S, m, v):
    # F at v: the covariance structure's 21 parameters, with means the nine
    # intercepts, then the candidates.
    Sig, _ = model_of(v[:21])
    Sig = [list(row) for row in Sig]
    d = [m[i] - v[21 + i] for i in range(p)] if m else [0.0] * p
    for c, (i, j) in enumerate(CANDIDATES):
        Sig[i][j] += v[q + c]
        Sig[j][i] += v[q + c]
    E = [[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)]
    if method == "ML":
        Si = inv(Sig)
        return (math.log(det(Sig)) + tr(mat(S, Si)) - math.log(det(S)) - p +
                sum(d[i] * Si[i][j] * d[j] for i in range(p) for j in range(p)))
    return 0.5 * tr(mat(E, E)) + sum(x * x for x in d)


def bordered_inverse(H, keep, rows):
    # The inverse of H over `keep`, bordered by the rows (over H's
    # indices) restricted to `keep`.
    R = [[r[a] for a in keep] for r in rows]
    k = len(keep)
    return solve([[H[a][b] for b in keep] + [r[x] for r in R] for x, a in enumerate(keep)] +
                 [r + [0.0] * len(R) for r in R]), k


def robust_lm_observed(rows, method, means, expected=False):
    if means:
        N, S, m, G = mean_moments(rows)
        t = mean_fit(method, S, m)
        t = t[:21] + [t[21 + free_of[i]] for i in range(p)]
    else:
        N, _, S, G = moments(rows)
        m = []
        t = fit(method, S)
    x0 = [S[i][j] for i, j in pairs] + m
    nm = len(x0)
    q, nc = len(t), len(CANDIDATES)
    u = t + [0.0] * nc
    user = []
    if means:
        for a, b in ((2, 5), (7, 8)):
            user.append([1.0 if k == 21 + a else -1.0 if k == 21 + b else 0.0 for k in range(q + nc)])

    def f(v, x):
        Sx = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            Sx[i][j] = Sx[j][i] = x[a]
        return widened_function(method, q, Sx, x[n:], v)
    s = [-0.5 * (4 * central(lambda v: f(v, x0), u, a, 1e-3) - central(lambda v: f(v, x0), u, a, 2e-3)) / 3
         for a in range(q + nc)]
    if expected:
        # Delta of the widened model, X its method's weight at the model;
        # H = Delta'X Delta, J = -(X Delta)'.
        Sig, Dc = model_of(t[:21])
        D = [row + [0.0] * (q + nc - 21) for row in Dc] + [[0.0] * (q + nc) for _ in range(len(m))]
        for c, (i, j) in enumerate(CANDIDATES):
            D[pairs.index((i, j))][q + c] = 1.0
        for i in range(len(m)):
            D[n + i][21 + i] = 1.0
        A = inv(Sig) if method == "ML" else [[float(i == j) for j in range(p)] for i in range(p)]
        X = mean_weight(A) if means else weight(A)
        XD = mat(X, D)
        H = mat(tp(D), XD)
        J = [[-v for v in row] for row in tp(XD)]
    else:
        H = half_hessian(lambda v, _: f(v, x0), u)
        J = [[0.5 * second_derivative(f, u, a, x0, c) for c in range(nm)] for a in range(q + nc)]
    carried = []
    print("%s robust LM, %s %s:" % ("expected" if expected else "observed", method, "means" if means else "covariances"))
    for c, (i, j) in enumerate(CANDIDATES):
        Bi, _ = bordered_inverse(H, list(range(q)) + [q + c], user)
        test = (N - 1) * s[q + c] ** 2 * Bi[q][q]
        print("  NORMAL E%d,E%d %.6f  change %.6f" % (i + 1, j + 1, test, s[q + c] * Bi[q][q]))
        if test >= 3.841459:
            carried.append(c)
    keep = list(range(q)) + [q + c for c in carried]
    held = user + [[1.0 if k == q + c else 0.0 for k in range(q + nc)] for c in carried]
    Bi, k = bordered_inverse(H, keep, held)
    nC = len(held)
    P = [Bi[k + j][:k] for j in range(nC)]
    lam = [sum(r[x] * s[a] for x, a in enumerate(keep)) for r in P]
    PJ = mat(P, [J[a] for a in keep])
    V = mat(mat(PJ, G), tp(PJ))
    names = ["(V%d,V999)-(V%d,V999)" % pair for pair in ((3, 6), (8, 9))][:len(user)]
    names += ["E%d,E%d" % (CANDIDATES[c][0] + 1, CANDIDATES[c][1] + 1) for c in carried]
    for j in range(nC):
        print("  ROBUST CONSTR %d (%s) %.6f  change %.6f" %
              (j + 1, names[j], (N - 1) * lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    chosen, total = [], 0.0
    while len(chosen) < nC:
        best = None
        for j in range(nC):
            if j in chosen:
                continue
            A = chosen + [j]
            Vi = solve([[V[a][b] for b in A] for a in A])
            value = (N - 1) * sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
            if best is None or value > best[0]:
                best = (value, j)
        chosen.append(best[1])
        print("  STEP %d CONSTR %d %.6f  increment %.6f" % (len(chosen), best[1] + 1, best[0], best[0] - total))
        total = best[0]


# SE=OBSERVED of the mean structure after the elliptical methods
# (KAPPA=0.1), run with the arguments "observed elliptical-means": the
# fits of analyse_elliptical_means, the information the complete-data
# route's, c1 times H less c2 t t' (B), H = 1/2 the Hessian of the
# method's part at the estimates by central differences (ELS's
# 1/2 tr(E^2) + d'd, EGLS's 1/2 tr((E S^-1)^2) + d'S^-1 d, ERLS's ML
# function ln|Sigma| + tr(S Sigma^-1) - ln|S| - p + d'Sigma^-1 d, that of
# the augmented moments; E = S - Sigma, d = m - mu), t_a = w'Delta_a over
# the covariances (the trace term's part in its expected form, none along
# the intercepts); the standard errors sqrt(diag(B^-1) / (N - 1)), ELS's
# the LS sandwich B^-1 Delta'X Delta B^-1 / (N - 1) with X =
# blockdiag(1/2 D'(Sigma x Sigma)D, Sigma); the robust ones
# sqrt(diag(B^-1 Delta'W Gamma W Delta B^-1) / (N - 1)), W the elliptical
# weight of the central moments; U = W - W Delta B^-1 Delta'W and its
# traces with the pairwise Gamma and its available-case means' blocks.
def elliptical_part(method, u, S, m):
    Sig, mu, _ = mean_model_of(u)
    d = [m[i] - mu[i] for i in range(p)]
    E = [[S[i][j] - Sig[i][j] for j in range(p)] for i in range(p)]
    A = inv(Sig) if method == "ERLS" else inv(S) if method == "EGLS" else [[float(i == j) for j in range(p)]
                                                                          for i in range(p)]
    quad = sum(d[i] * A[i][j] * d[j] for i in range(p) for j in range(p))
    if method == "ERLS":
        return math.log(det(Sig)) + tr(mat(S, A)) - math.log(det(S)) - p + quad
    EA = mat(E, A)
    return 0.5 * tr(mat(EA, EA)) + quad


def observed_elliptical_means(rows):
    N, S, m, G = mean_moments(rows)
    I = [[float(i == j) for j in range(p)] for i in range(p)]
    results = {}
    for method in ("ELS", "EGLS", "ERLS"):
        t, T, W, e = elliptical_mean_fit(method, N, S, m)
        Sig, mu, D = mean_model_of(t)
        A = I if method == "ELS" else inv(S) if method == "EGLS" else inv(Sig)
        q = len(t)
        H = half_hessian(lambda u, _, method=method: elliptical_part(method, u, S, m), t)
        V, C, t1, t2 = observed_elliptical_sandwich(H, A, D, W, G, mean_weight(Sig) if method == "ELS" else None)
        print("observed elliptical means %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f "
              "adjusted %.6f" % (method, T, t1, t2, T * 26 / t1, T * t1 / t2))
        print("  estimates: " + " ".join("%.8f" % x for x in engine_order(t)))
        print("  se: " + " ".join("%.8f" % x for x in engine_order([math.sqrt(V[c][c] / (N - 1)) for c in range(q)])))
        print("  robust se: " + " ".join("%.8f" % x for x in engine_order([math.sqrt(C[c][c] / (N - 1))
                                                                            for c in range(q)])))
        results[method] = (T, t1, t2)
    return results

# Imported by another reference script: its routines alone.
args = sys.argv[1:] if __name__ == "__main__" else ["imported"]
if args == ["imported"]:
    pass
elif args == ["means"]:
    one, T01, t01 = analyse_means(read("hs9_miss7.dat"), ("ML", "GLS", "LS"))
    # Two groups as above, each its own Gamma and its own equal intercepts
    # (52 degrees of freedom, 76 for the independence model).
    print("group 2, cases 51 to 301:")
    two, T02, t02 = analyse_means(read("hs9_miss7.dat")[50:], ("ML",))
    T, t1, t2, residual = [a + b for a, b in zip(one["ML"], two["ML"])]
    print("means, two groups by ML: T %.6f scaled %.6f adjusted %.6f residual-based %.6f independence %.6f" %
          (T, T * 52 / t1, T * t1 / t2, residual, (T01 + T02) * 76 / (t01 + t02)))
elif args == ["observed", "lm"]:
    for means in (True, False):
        print("observed LM, %s: E2,E1 %.6f" % ("means" if means else "covariances",
                                                lm_observed(read("hs9_miss7.dat"), means)))
elif args[:2] == ["observed", "robust-lm"]:
    robust_lm_observed(read("hs9_miss7.dat"), args[2], args[3:] != ["covariances"])
elif args[:2] == ["expected", "robust-lm"]:
    robust_lm_observed(read("hs9_miss7.dat"), args[2], args[3:] != ["covariances"], True)
elif args == ["observed", "elliptical-means"]:
    one = observed_elliptical_means(read("hs9_miss7.dat"))
    # Two groups as above, each its own Gamma and equal intercepts: the
    # sums of the groups' T and traces on 52.
    print("group 2, cases 51 to 301:")
    two = observed_elliptical_means(read("hs9_miss7.dat")[50:])
    for method in ("ELS", "EGLS", "ERLS"):
        T, t1, t2 = [a + b for a, b in zip(one[method], two[method])]
        print("observed elliptical means, two groups %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f "
              "scaled %.6f adjusted %.6f" % (method, T, t1, t2, T * 52 / t1, T * t1 / t2))
elif args == ["observed", "elliptical"]:
    one, T01, t01 = observed_elliptical(read("hs9_miss7.dat"))
    # Two groups as above (the file and its cases 51 to 301, each its own
    # Gamma): the sums of the groups' T and traces on 48, ERLS's
    # independence model's on 72; each group's standard errors its own.
    print("group 2, cases 51 to 301:")
    two, T02, t02 = observed_elliptical(read("hs9_miss7.dat")[50:])
    for method in ("ELS", "EGLS", "ERLS"):
        T, t1, t2 = [a + b for a, b in zip(one[method], two[method])]
        print("observed elliptical, two groups %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f "
              "adjusted %.6f" % (method, T, t1, t2, T * 48 / t1, T * t1 / t2))
    print("observed elliptical, two groups: ERLS independence %.6f" % ((T01 + T02) * 72 / (t01 + t02)))
elif args[:1] == ["observed"]:
    methods, means = ("ML", "GLS", "LS"), args[1:] != ["covariances"]
    one, T01, t01 = analyse_observed(read("hs9_miss7.dat"), methods, means)
    # Two groups as above (the file and its cases 51 to 301, each its own
    # Gamma, with means each its own equal intercepts): the sums of the
    # groups' T and traces on 52 (48), the independence model's on 76 (72);
    # each group's standard errors its own.
    print("group 2, cases 51 to 301:")
    two, T02, t02 = analyse_observed(read("hs9_miss7.dat")[50:], methods, means)
    df, df0 = (52, 76) if means else (48, 72)
    for method in methods:
        T, t1, t2 = [a + b for a, b in zip(one[method], two[method])]
        print("observed, two groups %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f" %
              (method, T, t1, t2, T * df / t1, T * t1 / t2))
    print("observed, two groups: independence %.6f" % ((T01 + T02) * df0 / (t01 + t02)))
elif args == ["elliptical-means"]:
    one = analyse_elliptical_means(read("hs9_miss7.dat"))
    # Two groups as above: the sums of the groups' statistics on 52.
    print("group 2, cases 51 to 301:")
    two = analyse_elliptical_means(read("hs9_miss7.dat")[50:])
    for method in ("ELS", "EGLS", "ERLS"):
        T, t1, t2, residual = [a + b for a, b in zip(one[method], two[method])]
        print("elliptical means, two groups %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f "
              "adjusted %.6f residual-based %.6f" % (method, T, t1, t2, T * 52 / t1, T * t1 / t2, residual))
else:
    one, T01, t01 = analyse(read("hs9_miss7.dat"), ("ML", "GLS", "LS"))
    # Two groups, each its own Gamma: hs9_miss7.dat, then its cases 51 to
    # 301; no constraint ties them, so each group's U is its own, and T, the
    # traces and the residual-based statistics are the groups' sums (48
    # degrees of freedom, 72 for the independence model).
    print("group 2, cases 51 to 301:")
    two, T02, t02 = analyse(read("hs9_miss7.dat")[50:], ("ML",))
    T, t1, t2, residual = [a + b for a, b in zip(one["ML"], two["ML"])]
    print("two groups by ML: scaled %.6f adjusted %.6f residual-based %.6f independence %.6f" %
          (T * 48 / t1, T * t1 / t2, residual, (T01 + T02) * 72 / (t01 + t02)))

    one, T01, t01 = elliptical_analysis(read("hs9_miss7.dat"))
    # Two groups as above (the file and its cases 51 to 301), each its own
    # Gamma and the same KAPPA=: the sums of the groups' T, traces and
    # residual-based statistics (48 degrees of freedom; ERLS's independence
    # model 72).
    print("elliptical group 2, cases 51 to 301:")
    two, T02, t02 = elliptical_analysis(read("hs9_miss7.dat")[50:])
    for method in ("ELS", "EGLS", "ERLS"):
        T, t1, t2, residual = [a + b for a, b in zip(one[method], two[method])]
        print("elliptical two groups %s: T %.6f tr(U Gamma) %.8f tr((U Gamma)^2) %.8f scaled %.6f adjusted %.6f "
              "residual-based %.6f" % (method, T, t1, t2, T * 48 / t1, T * t1 / t2, residual))
    print("elliptical two groups: independence T0 %.6f tr(U0 Gamma) %.8f robust %.6f" %
          (T01 + T02, t01 + t02, (T01 + T02) * 72 / (t01 + t02)))
