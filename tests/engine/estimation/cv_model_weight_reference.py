# Plain-python reference (no numpy) for the CV=M distribution-free fit of
# D10's CV1 model: the weight of the coefficients of variation is
# (J(sigma) Gamma J(sigma)')^-1 at the model's coefficients sigma(theta),
# Gamma the covariance matrix of the sample covariances and means (divisor
# N: fourth moments less products of covariances, third moments, S).
# The estimates are the fixed point theta = argmin_t e(t)' W(theta) e(t),
# found by reweighting: with W held, the model is linear in (a, b, c) and
# the minimiser is the weighted least-squares solution.
import itertools
X = [[2,3,1],[4,5,3],[3,4,2],[5,6,4],[6,7,6],[4,5,3],[7,8,5],[5,5,4],[3,4,2],[6,6,5]]
N, p = len(X), 3
m = [sum(r[i] for r in X) / N for i in range(p)]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]  # packed order
D = [[r[i] - m[i] for i in range(p)] for r in X]
s = [sum(d[i] * d[j] for d in D) / N for i, j in pairs]
cv = [s[k] / (m[i] * m[j]) for k, (i, j) in enumerate(pairs)]
# moment vector per case: products of deviations, then deviations
z = [[d[i] * d[j] for i, j in pairs] + d for d in D]
K = len(pairs) + p
zbar = [sum(r[k] for r in z) / N for k in range(K)]
G = [[sum((r[k] - zbar[k]) * (r[l] - zbar[l]) for r in z) / N for l in range(K)] for k in range(K)]

def inv(A):
    n = len(A); M = [row[:] + [float(i == j) for j in range(n)] for i, row in enumerate(A)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c])); M[c], M[piv] = M[piv], M[c]
        f = M[c][c]; M[c] = [v / f for v in M[c]]
        for r in range(n):
            if r != c:
                g = M[r][c]; M[r] = [a - g * b for a, b in zip(M[r], M[c])]
    return [row[n:] for row in M]

def weight(sig):
    q = len(pairs)
    J = [[0.0] * K for _ in range(q)]
    for k, (i, j) in enumerate(pairs):
        J[k][k] = 1 / (m[i] * m[j]); J[k][q + i] -= sig[k] / m[i]; J[k][q + j] -= sig[k] / m[j]
    JG = [[sum(J[r][t] * G[t][c] for t in range(K)) for c in range(K)] for r in range(q)]
    return inv([[sum(JG[r][t] * J[c][t] for t in range(K)) for c in range(q)] for r in range(q)])

# CV1 in the order V2, V1, V3: var V2 = cov(V1,V2) = cov(V2,V3) = a,
# var V1 = cov(V1,V3) = b, var V3 = c; packed (V1V1, V2V1, V2V2, V3V1, V3V2, V3V3)
Dm = [[0, 1, 0], [1, 0, 0], [1, 0, 0], [0, 1, 0], [1, 0, 0], [0, 0, 1]]
sigma = lambda t: [sum(Dm[k][u] * t[u] for u in range(3)) for k in range(6)]
t = [0.0907412, 0.128042, 0.183673]
for it in range(500):
    W = weight(sigma(t))
    A = [[sum(Dm[k][u] * W[k][l] * Dm[l][v] for k in range(6) for l in range(6)) for v in range(3)] for u in range(3)]
    bvec = [sum(Dm[k][u] * W[k][l] * cv[l] for k in range(6) for l in range(6)) for u in range(3)]
    Ai = inv(A); new = [sum(Ai[u][v] * bvec[v] for v in range(3)) for u in range(3)]
    if max(abs(x - y) for x, y in zip(new, t)) < 1e-14: t = new; break
    t = new
W = weight(sigma(t))
e = [c - x for c, x in zip(cv, sigma(t))]
F = sum(e[k] * W[k][l] * e[l] for k in range(6) for l in range(6))
A = [[sum(Dm[k][u] * W[k][l] * Dm[l][v] for k in range(6) for l in range(6)) for v in range(3)] for u in range(3)]
Ai = inv(A)
print("iterations", it, "a b c", t)
print("F", F, "chisq (N-1)F", (N - 1) * F)
print("se sqrt(diag(A^-1)/(N-1))", [(Ai[u][u] / (N - 1)) ** 0.5 for u in range(3)])
