"""The transformed cases of a model-based bootstrap of incomplete data, in
plain python.

mbb6_missing.dat: six cases of (V1, V2), V2 missing in cases 3 and 6.
The model V2 = *V1 + E2 is saturated, so its covariance matrix is the
ML estimate of the saturated moments, which for this monotone pattern has
the closed form of the factored likelihood (Anderson 1957, divisor n).
Each case is carried to z = (x - centre) T + mu over its observed
variables:
  variant 0: T = R_S^-1 R_Sigma of the observed blocks of S and of the
             model (= S here, so T = I), centre the ML means mu;
  variant 1: T = R_B^-1 R_Sigma with B the pattern's covariance matrix
             (divisor its count), centre the pattern's means;
  variant 2: T the observed block of X, the root of
             sum_j n_j (A_j X B_j X A_j - A_j) = 0 (A_j the inverse of the
             model's observed block padded with zeros), centre the
             pattern's means; the root by Newton's method with a
             difference Jacobian.
R is the upper Cholesky factor (M = R'R), taken in the model's order of
the variables: the dependent V2 first, then V1 (the factor, unlike Sigma*,
depends on that order).

Second part, mbb6_missing_means.zav: the model V1 = *V999 + E1, V2 = *V1
+ E2 (ANALYSIS=MOMENT) holds V2's intercept at zero. Its ML estimates
factor too: V1's mean mu1 and variance s11 over all six cases, the
regression of V2 on V1 through the origin over the complete cases (b =
sum xy / sum x^2, psi the mean squared residual). The target is its
covariance matrix [[s11, b s11], [b s11, b^2 s11 + psi]], and every case
goes back to its means (mu1, b mu1); variant 0 starts from the saturated
estimate above, centred on its means. Both V's are dependent, so the
factors are taken in the order V1, V2.

Third part, mbb6_population.zav on these cases under MISSING=ML: the
target is the /MATRIX section's [[2, .5], [.5, 1]] (V1 = E1, V2 = E2, the
order V1, V2) and the cases go back to the saturated means (no mean
structure); variant 0 starts from the saturated estimate.
"""
import math

x = [(1.5, 2), (2, 3.5), (3, None), (4.5, 3.5), (5, 5.5), (6.25, None)]
full = [r for r in x if r[1] is not None]
part = [r for r in x if r[1] is None]
mean = lambda v: sum(v) / len(v)
mu1 = mean([r[0] for r in x])
s11 = mean([(r[0] - mu1) ** 2 for r in x])
m1c, m2c = mean([r[0] for r in full]), mean([r[1] for r in full])
c11 = mean([(r[0] - m1c) ** 2 for r in full])
c12 = mean([(r[0] - m1c) * (r[1] - m2c) for r in full])
c22 = mean([(r[1] - m2c) ** 2 for r in full])
b = c12 / c11
mu = (mu1, m2c + b * (mu1 - m1c))
S = ((s11, b * s11), (b * s11, c22 - c12 ** 2 / c11 + b * b * s11))
print("mu %.9f %.9f  S %.9f %.9f %.9f" % (mu[0], mu[1], S[0][0], S[1][0], S[1][1]))


def upper(m):  # 2x2: R with m = R'R
    a = math.sqrt(m[0][0])
    return ((a, m[1][0] / a), (0.0, math.sqrt(m[1][1] - (m[1][0] / a) ** 2)))


def inv_upper(r):
    return ((1 / r[0][0], -r[0][1] / (r[0][0] * r[1][1])), (0.0, 1 / r[1][1]))


def mul(a, b):
    return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(2)) for j in range(2)) for i in range(2))


def apply(y, T):
    return tuple(sum(y[i] * T[i][j] for i in range(2)) for j in range(2))


B = ((c11, c12), (c12, c22))
mb = mean([r[0] for r in part])
vb = mean([(r[0] - mb) ** 2 for r in part])


def show(name, T_full, T_part, centre_full, centre_part, back=None):
    back = back or mu
    print(name)
    for r in x:
        if r[1] is None:
            print("   %.7f missing" % ((r[0] - centre_part) * T_part + back[0]))
        else:
            z = apply((r[0] - centre_full[0], r[1] - centre_full[1]), T_full)
            print("   %.7f %.7f" % (z[0] + back[0], z[1] + back[1]))


show("variant 0", ((1, 0), (0, 1)), 1.0, mu, mu[0])
swap = lambda m: ((m[1][1], m[1][0]), (m[0][1], m[0][0]))  # to the order (V2, V1) and back
show("variant 1", swap(mul(inv_upper(upper(swap(B))), upper(swap(S)))), math.sqrt(S[0][0] / vb), (m1c, m2c), mb)


def inv2(m):
    d = m[0][0] * m[1][1] - m[0][1] * m[1][0]
    return ((m[1][1] / d, -m[0][1] / d), (-m[1][0] / d, m[0][0] / d))


def score(v, target):
    X = ((v[0], v[1]), (v[1], v[2]))
    A = inv2(target)
    g = mul(mul(mul(mul(A, X), B), X), A)
    g = [[len(full) * (g[i][j] - A[i][j]) for j in range(2)] for i in range(2)]
    a1 = 1 / target[0][0]  # the pattern of V1 alone
    g[0][0] += len(part) * (a1 * v[0] * vb * v[0] * a1 - a1)
    return [g[0][0], g[1][0], g[1][1]]


def solve3(J, f):
    m = [J[i][:] + [f[i]] for i in range(3)]
    for c in range(3):
        p = max(range(c, 3), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(3):
            if r != c:
                t = m[r][c] / m[c][c]
                m[r] = [m[r][k] - t * m[c][k] for k in range(4)]
    return [m[i][3] / m[i][i] for i in range(3)]


def root(target):
    v = [1.0, 0.0, 1.0]
    for _ in range(100):
        f = score(v, target)
        J = [[0.0] * 3 for _ in range(3)]
        for k in range(3):
            h = 1e-7
            w = v[:]
            w[k] += h
            fk = score(w, target)
            for i in range(3):
                J[i][k] = (fk[i] - f[i]) / h
        step = solve3(J, f)
        v = [v[i] - step[i] for i in range(3)]
        if sum(abs(s) for s in step) < 1e-13:
            break
    print("Sigma* %.9f %.9f %.9f  score %.1e" % (v[0], v[1], v[2], max(abs(t) for t in score(v, target))))
    return v


v = root(S)
show("variant 2", ((v[0], v[1]), (v[1], v[2])), v[0], (m1c, m2c), mb)

print("with the mean structure")
b = sum(r[0] * r[1] for r in full) / sum(r[0] ** 2 for r in full)
psi = mean([(r[1] - b * r[0]) ** 2 for r in full])
Sigma = ((s11, b * s11), (b * s11, b * b * s11 + psi))
back = (mu1, b * mu1)
print("model: b %.9f psi %.9f means %.9f %.9f" % (b, psi, back[0], back[1]))
show("variant 0", mul(inv_upper(upper(S)), upper(Sigma)), 1.0, mu, mu[0], back)
show("variant 1", mul(inv_upper(upper(B)), upper(Sigma)), math.sqrt(Sigma[0][0] / vb), (m1c, m2c), mb, back)
v = root(Sigma)
show("variant 2", ((v[0], v[1]), (v[1], v[2])), v[0], (m1c, m2c), mb, back)

print("to the population matrix")
P = ((2.0, 0.5), (0.5, 1.0))
show("variant 0", mul(inv_upper(upper(S)), upper(P)), math.sqrt(P[0][0] / S[0][0]), mu, mu[0], mu)
show("variant 1", mul(inv_upper(upper(B)), upper(P)), math.sqrt(P[0][0] / vb), (m1c, m2c), mb, mu)
v = root(P)
show("variant 2", ((v[0], v[1]), (v[1], v[2])), v[0], (m1c, m2c), mb, mu)
