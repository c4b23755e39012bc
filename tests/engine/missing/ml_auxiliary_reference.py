# The expected values of two_stage_zavcalc_test.cpp's MISSING=ML case with
# an auxiliary variable and ROBUST (run by hand: python3
# ml_auxiliary_reference.py [em2c]). Plain python, no engine code: em2's V1, V2
# with the auxiliary V3 (V2 missing in the last four cases), the model V1
# V2 = 0.8 V1 + E2 (its coefficient fixed), V3 correlated with V1 and E2,
# every mean free. Its
# full-information ML by Newton's method on the observed-data log L (its
# derivatives by central differences); the saturated moments by EM. Then
# the Yuan-Zavezed statistics as the engine defines them (as in
# ../robust/missing_corrected_reference.py): per pattern (observed set o,
# n_p cases) at moments Sigma, Sinv = Sigma_oo^-1, the expected information
# of the covariances A = sum_p n_p 1/2 D'(Sinv x Sinv)D / N, the case score
# g_(ij) = (Sinv (d d' - Sigma_oo) Sinv)_ij, halved for i = j, d = x_o -
# the model's means, B = sum g g' / N; U = A - A Delta (Delta'A
# Delta)^-1 Delta'A at the model; Gamma = A^-1 B A^-1 at the saturated
# moments (the default); the scaled statistic T df / tr(U Gamma), T = -2
# (log L - log L_saturated); the residual-based statistic N e'(G - G Delta
# (Delta'G Delta)^-1 Delta'G)e, G = Gamma^-1, e = Sigma - S; the
# standard errors sqrt(diag(M) / N) and the robust ones sqrt(diag(M
# Delta'B Delta M) / N), M = (Delta'A Delta)^-1, A and B at the model
# (divisor N; the engine's N - 1 puts them sqrt(10/9) above).
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../common"))
from plain_matrices import det, inv, mat, tp, tr  # noqa: E402

cases = [[1, 3, 2], [2, 2, 1], [3, 5, 4], [4, 4, 4], [5, 6, 5], [6, 8, 7], [7, None, 6], [8, None, 9],
         [9, None, 8], [10, None, 9]]
# With the argument em2c, em2c's cases (V2 missing in cases 7, 9 and 10),
# the second group of the test's two-group job.
if len(sys.argv) > 1 and sys.argv[1] == "em2c":
    cases = [[1, 2, 3], [2, 4, 2], [3, 3, 3], [4, 6, 5], [5, 5, 6], [6, 7, 6], [7, None, 8], [8, 9, 7],
             [9, None, 9], [10, None, 10]]
N, h = len(cases), 3
pairs = [(i, j) for i in range(h) for j in range(i + 1)]
patterns = {}
for c in cases:
    patterns.setdefault(tuple(k for k in range(h) if c[k] is not None), []).append(c)


def loglik(mu, S):
    total = 0.0
    for o, rows in patterns.items():
        W, logdet = inv([[S[i][j] for j in o] for i in o]), math.log(det([[S[i][j] for j in o] for i in o]))
        for r in rows:
            d = [r[i] - mu[i] for i in o]
            total += -0.5 * (logdet + sum(d[a] * W[a][b] * d[b] for a in range(len(o)) for b in range(len(o))))
    return total


def em():
    mu = [sum(c[k] for c in cases if c[k] is not None) / sum(1 for c in cases if c[k] is not None)
          for k in range(h)]
    S = [[1.0 if i == j else 0.0 for j in range(h)] for i in range(h)]
    for _ in range(20000):
        sx, sxx = [0.0] * h, [[0.0] * h for _ in range(h)]
        for o, rows in patterns.items():
            m = [k for k in range(h) if k not in o]
            Woo = inv([[S[i][j] for j in o] for i in o])
            Bmo = mat([[S[i][j] for j in o] for i in m], Woo) if m else []
            C = [[S[m[a]][m[b]] - sum(Bmo[a][k] * S[o[k]][m[b]] for k in range(len(o))) for b in range(len(m))]
                 for a in range(len(m))]
            for r in rows:
                x = [r[k] if r[k] is not None else 0.0 for k in range(h)]
                for a, i in enumerate(m):
                    x[i] = mu[i] + sum(Bmo[a][k] * (r[o[k]] - mu[o[k]]) for k in range(len(o)))
                for i in range(h):
                    sx[i] += x[i]
                    for j in range(h): sxx[i][j] += x[i] * x[j]
                for a, i in enumerate(m):
                    for b, j in enumerate(m): sxx[i][j] += C[a][b]
        nmu = [v / N for v in sx]
        nS = [[sxx[i][j] / N - nmu[i] * nmu[j] for j in range(h)] for i in range(h)]
        change = max(abs(nS[i][j] - S[i][j]) for i in range(h) for j in range(h))
        mu, S = nmu, nS
        if change < 1e-15: break
    return mu, S


# The model V2 = 0.8 V1 + E2 (beta fixed at b = 0.8): the parameters var
# V1 (a), var E2 (psi), cov(E3, V1) (c1), cov(E3, E2) (c2), var E3 (d),
# then the three means. Sigma: s11 = a, s21 = b a, s22 = b^2 a + psi, s31 =
# c1, s32 = b c1 + c2, s33 = d. The search runs over its Cholesky factor
# L (l21 = b l11 holds the coefficient), which keeps Sigma positive
# definite (V3 is nearly collinear with V1 and V2): a = l11^2, psi =
# l22^2, c1 = l31 l11, c2 = l32 l22, d = l31^2 + l32^2 + l33^2.
b = 0.8


def sigma_of(v):
    a, psi, c1, c2, d = v[:5]
    return [[a, b * a, c1], [b * a, b * b * a + psi, b * c1 + c2], [c1, b * c1 + c2, d]]


def parameters_of(w):
    l11, l22, l31, l32, l33 = w[:5]
    return [l11 * l11, l22 * l22, l31 * l11, l32 * l22, l31 * l31 + l32 * l32 + l33 * l33] + w[5:]


def solve(A, y):
    # Gaussian elimination with partial pivoting.
    n = len(A)
    M = [list(r) + [y[i]] for i, r in enumerate(A)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        for r in range(c + 1, n):
            t = M[r][c] / M[c][c]
            M[r] = [x - t * z for x, z in zip(M[r], M[c])]
    x = [0.0] * n
    for c in reversed(range(n)):
        x[c] = (M[c][n] - sum(M[c][k] * x[k] for k in range(c + 1, n))) / M[c][c]
    return x


mu_sat, S_sat = em()
l11 = math.sqrt(S_sat[0][0])
l22 = math.sqrt(S_sat[1][1] - (b * l11) ** 2)
l31 = S_sat[2][0] / l11
l32 = (S_sat[2][1] - l31 * b * l11) / l22
w = [l11, l22, l31, l32, math.sqrt(max(S_sat[2][2] - l31 ** 2 - l32 ** 2, 0.01))] + mu_sat
f = lambda u: loglik(u[5:], sigma_of(parameters_of(u)))
for _ in range(200):
    e = 1e-5
    n = len(w)
    at = lambda da: f([x + d for x, d in zip(w, da)])
    unitv = lambda k, s: [s if t == k else 0.0 for t in range(n)]
    g = [(at(unitv(a, e)) - at(unitv(a, -e))) / (2 * e) for a in range(n)]
    H = [[0.0] * n for _ in range(n)]
    for a in range(n):
        for c in range(n):
            da = lambda sa, sb: [x + y for x, y in zip(unitv(a, sa), unitv(c, sb))]
            H[a][c] = (at(da(e, e)) - at(da(e, -e)) - at(da(-e, e)) + at(da(-e, -e))) / (4 * e * e)
    # Newton's step where it is an ascent direction, else the gradient's,
    # halved until log L rises.
    step = solve([[-x for x in r] for r in H], g)
    if sum(x * y for x, y in zip(step, g)) <= 0: step = g[:]
    alpha, f0, moved = 1.0, f(w), False
    while alpha > 1e-12 and not moved:
        trial = [x + alpha * s for x, s in zip(w, step)]
        moved = f(trial) >= f0
        alpha /= 2
    if not moved: break
    w = trial
    if max(abs(s) for s in step) < 1e-10: break
v = parameters_of(w)
print("largest |gradient| at the estimates %.1e" % max(abs(x) for x in g))
Sigma, means = sigma_of(v), v[5:]
T = -2 * (loglik(means, Sigma) - loglik(mu_sat, S_sat))
print("estimates var V1, var E2, cov(E3,V1), cov(E3,E2), var E3: " + " ".join("%.10f" % x for x in v[:5]))
print("means: " + " ".join("%.10f" % x for x in means))
print("T %.10f" % T)

index = {pr: a for a, pr in enumerate(pairs)}
ps = len(pairs)


def information_and_scores(M, centre):
    A = [[0.0] * ps for _ in range(ps)]
    B = [[0.0] * ps for _ in range(ps)]
    for o, rows in patterns.items():
        k = len(o)
        W = inv([[M[i][j] for j in o] for i in o])
        local = [(a, b) for a in range(k) for b in range(a + 1)]
        full = [index[(o[a], o[b])] for (a, b) in local]
        for x, (a, b) in enumerate(local):
            for y, (c, d) in enumerate(local):
                w = (W[a][c] * W[b][d] + W[a][d] * W[b][c]) * (0.5 if a == b else 1.0) * (0.5 if c == d else 1.0)
                A[full[x]][full[y]] += len(rows) * w
        for r in rows:
            d = [r[i] - centre[i] for i in o]
            R = [[d[a] * d[b] - M[o[a]][o[b]] for b in range(k)] for a in range(k)]
            G = mat(mat(W, R), W)
            gv = [0.0] * ps
            for x, (a, b) in enumerate(local):
                gv[full[x]] = G[a][b] * (0.5 if a == b else 1.0)
            for x in range(ps):
                for y in range(ps): B[x][y] += gv[x] * gv[y]
    return [[x / N for x in row] for row in A], [[x / N for x in row] for row in B]


# Delta: the packed moments (11, 21, 22, 31, 32, 33) in the five parameters.
Delta = [[1, 0, 0, 0, 0], [b, 0, 0, 0, 0], [b * b, 1, 0, 0, 0], [0, 0, 1, 0, 0], [0, 0, b, 1, 0], [0, 0, 0, 0, 1]]
Delta = [[float(x) for x in row] for row in Delta]
A1, B1 = information_and_scores(Sigma, means)
AD = mat(A1, Delta)
M = inv(mat(tp(Delta), AD))
P = mat(mat(AD, M), tp(AD))
U = [[A1[i][j] - P[i][j] for j in range(ps)] for i in range(ps)]
A0, B0 = information_and_scores(S_sat, means)
A0i = inv(A0)
Gamma = mat(mat(A0i, B0), A0i)
t = tr(mat(U, Gamma))
G = inv(Gamma)
GD = mat(G, Delta)
R = [[G[i][j] - x for j, x in enumerate(row)] for i, row in enumerate(mat(mat(GD, inv(mat(tp(Delta), GD))), tp(GD)))]
e = [Sigma[i][j] - S_sat[i][j] for (i, j) in pairs]
residual = N * sum(e[a] * R[a][b] * e[b] for a in range(ps) for b in range(ps))
print("tr(U Gamma) %.8f scaled %.10f residual-based %.10f" % (t, T / t, residual))
V = mat(mat(M, mat(mat(tp(Delta), B1), Delta)), M)
print("se (divisor N): " + " ".join("%.8f" % math.sqrt(M[a][a] / N) for a in range(5)))
print("robust se (divisor N): " + " ".join("%.8f" % math.sqrt(V[a][a] / N) for a in range(5)))
