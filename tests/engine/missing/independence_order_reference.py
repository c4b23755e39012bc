# The expected values of independence_order_zavcalc_test.cpp (run by hand:
# python3 independence_order_reference.py). Plain python, no engine code:
# the independence model of incomplete data under MISSING=ML, whose value
# does not depend on the order in which the user's model lists the
# variables (V2 = *V1 + E2 lists V2 before V1).
#   The saturated moments by EM (divisor N) and their log-likelihood.
#   The independence model (the variables uncorrelated, the means free):
#   its estimates are each variable's observed mean and divisor-n
#   variance (the likelihood factors over the variables), T0 = -2 (l_0 -
#   l_saturated) on k(k - 1)/2 df.
#   Under ROBUST the Yuan-Zavezed scaled T0 df / tr0, tr0 = tr(U0 Gamma0):
#   U0 = A - n (A D)(n D'A D)^-1 (A D)', A the expected information per
#   case of the covariance elements at the independence model's Sigma
#   (0.5 tr(W E_ij W E_kl), W the inverse of the case's observed block
#   embedded with zeros), D dvech Sigma / d(variances), n = N - 1; Gamma0
#   = A_s^-1 B A_s^-1 at the saturated covariances, B the mean products of
#   the cases' scores (W (d d' - S) W)_ij (halved for i = j), the cases
#   centred on the independence model's means.
import math, os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402


def observed(c):
    return [k for k in range(len(c)) if c[k] is not None]


def case_loglik(c, mu, S):
    O = observed(c)
    So = [[S[a][b] for b in O] for a in O]
    Si = inv(So)
    e = [c[o] - mu[o] for o in O]
    return -0.5 * math.log(det(So)) - 0.5 * sum(e[a] * Si[a][b] * e[b] for a in range(len(O)) for b in range(len(O)))


def em(cases):
    k = len(cases[0])
    mu = [sum(c[v] for c in cases if c[v] is not None) / sum(1 for c in cases if c[v] is not None) for v in range(k)]
    S = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
    N = len(cases)
    for _ in range(100000):
        sx = [0.0] * k
        sxx = [[0.0] * k for _ in range(k)]
        for c in cases:
            O = observed(c)
            M = [v for v in range(k) if c[v] is None]
            x = [c[v] if c[v] is not None else 0.0 for v in range(k)]
            C = [[0.0] * k for _ in range(k)]
            if M:
                Soi = inv([[S[a][b] for b in O] for a in O])
                B = [[sum(S[m][O[j]] * Soi[j][i] for j in range(len(O))) for i in range(len(O))] for m in M]
                for r, m in enumerate(M):
                    x[m] = mu[m] + sum(B[r][i] * (c[O[i]] - mu[O[i]]) for i in range(len(O)))
                for r, m in enumerate(M):
                    for t, l in enumerate(M):
                        C[m][l] = S[m][l] - sum(B[r][i] * S[O[i]][l] for i in range(len(O)))
            for a in range(k):
                sx[a] += x[a]
                for b in range(k):
                    sxx[a][b] += x[a] * x[b] + C[a][b]
        nmu = [s / N for s in sx]
        nS = [[sxx[a][b] / N - nmu[a] * nmu[b] for b in range(k)] for a in range(k)]
        d = max(abs(nS[a][b] - S[a][b]) for a in range(k) for b in range(k)) + max(abs(a - b) for a, b in zip(nmu, mu))
        mu, S = nmu, nS
        if d < 1e-15:
            break
    return mu, S


def embedded_inverse(S, c):
    k = len(c)
    O = observed(c)
    Si = inv([[S[a][b] for b in O] for a in O])
    W = [[0.0] * k for _ in range(k)]
    for a, x in enumerate(O):
        for b, y in enumerate(O):
            W[x][y] = Si[a][b]
    return W


def pairs_of(k):
    return [(i, j) for i in range(k) for j in range(i + 1)]


def unit(k, i, j):
    M = [[0.0] * k for _ in range(k)]
    M[i][j] = M[j][i] = 1.0
    return M


def saturated_information(cases, S):
    k = len(cases[0])
    pairs = pairs_of(k)
    A = [[0.0] * len(pairs) for _ in pairs]
    for c in cases:
        W = embedded_inverse(S, c)
        for a, (i, j) in enumerate(pairs):
            for b, (l, m) in enumerate(pairs):
                A[a][b] += 0.5 * tr(mat(mat(W, unit(k, i, j)), mat(W, unit(k, l, m)))) / len(cases)
    return A


def saturated_gamma(cases, S, centre):
    k = len(cases[0])
    pairs = pairs_of(k)
    B = [[0.0] * len(pairs) for _ in pairs]
    for c in cases:
        W = embedded_inverse(S, c)
        d = [c[v] - centre[v] if c[v] is not None else 0.0 for v in range(k)]
        r = [[d[a] * d[b] - (S[a][b] if c[a] is not None and c[b] is not None else 0.0) for b in range(k)]
             for a in range(k)]
        X = mat(mat(W, r), W)
        sc = [X[i][j] * (0.5 if i == j else 1.0) for (i, j) in pairs]
        for a in range(len(pairs)):
            for b in range(len(pairs)):
                B[a][b] += sc[a] * sc[b] / len(cases)
    Ai = inv(saturated_information(cases, S))
    return mat(mat(Ai, B), Ai)


def independence(cases):
    k = len(cases[0])
    N, n = len(cases), len(cases) - 1
    mu_s, S_s = em(cases)
    lsat = sum(case_loglik(c, mu_s, S_s) for c in cases)
    obs = [[c[v] for c in cases if c[v] is not None] for v in range(k)]
    m0 = [sum(o) / len(o) for o in obs]
    v0 = [sum((x - m) ** 2 for x in o) / len(o) for o, m in zip(obs, m0)]
    S0 = [[v0[a] if a == b else 0.0 for b in range(k)] for a in range(k)]
    T0 = -2 * (sum(case_loglik(c, m0, S0) for c in cases) - lsat)
    pairs = pairs_of(k)
    D = [[1.0 if (i == j and i == v) else 0.0 for v in range(k)] for (i, j) in pairs]
    A = saturated_information(cases, S0)
    AD = mat(A, D)
    P = mat(mat(AD, inv([[n * x for x in row] for row in mat(tp(D), AD)])), tp(AD))
    U = [[A[a][b] - n * P[a][b] for b in range(len(pairs))] for a in range(len(pairs))]
    tr0 = tr(mat(U, saturated_gamma(cases, S_s, m0)))
    df = k * (k - 1) // 2
    return N, lsat, T0, df, T0 * df / tr0


em2 = [[v1, v2] for v1, v2 in zip(range(1, 11), [3, 2, 5, 4, 6, 8, None, None, None, None])]
# em3: V3 missing in cases 3 and 9, so that V2 and V3 are both incomplete.
em3 = [[v1, v2, v3] for v1, v2, v3 in zip(range(1, 11), [3, 2, 5, 4, 6, 8, None, None, None, None],
                                         [2, 1, None, 4, 5, 7, 6, 9, None, 9])]
for name, cases in (("em2", em2), ("em3", em3)):
    N, lsat, T0, df, scaled = independence(cases)
    observed_values = sum(len(observed(c)) for c in cases)
    print("%s: -2 ln L saturated %.6f (%.6f with the 2 pi terms), independence T0 %.8f on %d df, scaled %.8f" %
          (name, -2 * lsat, -2 * lsat + observed_values * math.log(2 * math.pi), T0, df, scaled))
# The saturated EM means of em3 (the listing's MEAN line of the user's
# pass, after the independence pass). Under MISSING=TS the independence
# model is fitted to the EM moments S by the ML function: T0 = (N - 1)(sum
# ln s_ii - ln |S|); its robust form T0 df / tr(U0 Gamma), Gamma the
# inverse of the expected information per case of the saturated
# covariances at S (the two-stage covariance), U0 = V - V D (D'V D)^-1 D'V
# with V = 0.5 D_p'(S0^-1 x S0^-1) D_p at the independence model's S0 =
# diag(S).
mu, S = em(em3)
k = 3
pairs = pairs_of(k)
S0i = inv([[S[i][i] if i == j else 0.0 for j in range(k)] for i in range(k)])
V = [[0.5 * tr(mat(mat(S0i, unit(k, i, j)), mat(S0i, unit(k, l, m)))) for (l, m) in pairs] for (i, j) in pairs]
D = [[1.0 if (i == j and i == v) else 0.0 for v in range(k)] for (i, j) in pairs]
VD = mat(V, D)
U = [[V[a][b] - x for b, x in enumerate(row)] for a, row in enumerate(mat(mat(VD, inv(mat(tp(D), VD))), tp(VD)))]
T0 = (len(em3) - 1) * (sum(math.log(S[i][i]) for i in range(k)) - math.log(det(S)))
print("em3 saturated means " + " ".join("%.6f" % m for m in mu))
print("em3 MISSING=TS independence T0 %.8f, robust %.8f" %
      (T0, T0 * 3 / tr(mat(U, inv(saturated_information(em3, S))))))
