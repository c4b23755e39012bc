import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import inv, mat, tp  # noqa: E402

# Shared pieces of the equal-means model's plain-python references (V_i =
# F1 + E_i, F1 = g V999 + D1, the moment vector the central covariances
# in `pairs` order, then the p means).


def normal_weight(A, pairs, p):
    """W = blockdiag(1/2 D'(A x A)D, A), A = Sigma^-1 (lists of lists)."""
    ps = len(pairs)
    n = ps + p
    W = [[0.0] * n for _ in range(n)]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            W[a][b] = (A[i][k] * A[j][l] + A[i][l] * A[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    for i in range(p):
        for j in range(p): W[ps + i][ps + j] = A[i][j]
    return W


def delta(pairs, p):
    """Delta: g moves the means, D1 every covariance, E_i the variance of V_i."""
    ps = len(pairs)
    D = [[0.0] * (2 + p) for _ in range(ps + p)]
    for i in range(p): D[ps + i][0] = 1.0
    for a, (i, j) in enumerate(pairs):
        D[a][1] = 1.0
        if i == j: D[a][2 + i] = 1.0
    return D


def sample_moments(rows, p):
    """The cases' means x, the pairs, S_N (divisor N), Gamma_N of the
    covariances (the mean deviation products less S_N's) and the third
    central moments m3 (covariances by means), divisor N throughout."""
    N = len(rows)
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
    return x, pairs, SN, GN, m3


def residual_weight(Sigma, pairs, p):
    """W at Sigma, Delta, W Delta, M = (Delta'W Delta)^-1 and U = W - W
    Delta M Delta'W."""
    W = normal_weight(inv(Sigma), pairs, p)
    D = delta(pairs, p)
    WD = mat(W, D)
    M = inv(mat(tp(D), WD))
    U = [[W[a][b] - v for b, v in enumerate(row)] for a, row in enumerate(mat(mat(WD, M), tp(WD)))]
    return W, D, WD, M, U


def fitted_case(p):
    """The script's ML fit of V1..Vp (../estimation/exact_information_reference.py,
    S of divisor N - 1): (t, f, N, x, pairs, SN, GN, m3, Sigma, mu, S)."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../estimation"))
    import exact_information_reference as eq
    t, f = eq.fit(p)
    N = eq.N
    x, pairs, SN, GN, m3 = sample_moments([r[:p] for r in eq.rows], p)
    Sigma, mu = eq.model(t, p)
    S = [[SN[i][j] * N / (N - 1.0) for j in range(p)] for i in range(p)]
    return t, f, N, x, pairs, SN, GN, m3, Sigma, mu, S


def robust_gamma(GN, m3, means_block):
    """Gamma over the covariances then the means: Gamma_N, the third
    moments m3 beside it, `means_block` in the means' block."""
    ps, p = len(GN), len(means_block)
    n = ps + p
    G = [[0.0] * n for _ in range(n)]
    for a in range(ps):
        for b in range(ps): G[a][b] = GN[a][b]
        for i in range(p): G[a][ps + i] = G[ps + i][a] = m3[a][i]
    for i in range(p):
        for j in range(p): G[ps + i][ps + j] = means_block[i][j]
    return G
