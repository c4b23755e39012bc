# The expected values of glm_test.cpp's unstructured fit of rm3: a
# plain-python maximum likelihood of y_ij = b0 + b1 g_i + e_ij (g the
# effect code +1/-1 of GRP 1/2) with e_i normal (0, Sigma), Sigma free.
# At the maximum beta is the GLS solution for Sigma and Sigma the mean of
# the residual cross-products r_i r_i' (complete data): iterated to a
# fixed point. Then ell = -1/2 (n ln|Sigma| + sum r' Sigma^-1 r + N ln 2 pi)
# with the single-precision ln 2 pi, and the compound-symmetry closed forms
# for the diagnostic chi-square.
import math
Y = [(3, 4, 5), (6, 7, 5), (6, 4, 5), (7, 8, 9), (9, 10, 8), (8, 6, 7)]
G = [1, 1, 1, -1, -1, -1]
LN2PI = 1.8378770351409912
n, t = len(Y), 3
def inv(M):
    k = len(M); A = [list(r) + [1.0 if i == j else 0.0 for j in range(k)] for i, r in enumerate(M)]
    for c in range(k):
        piv = max(range(c, k), key=lambda r: abs(A[r][c])); A[c], A[piv] = A[piv], A[c]
        pv = A[c][c]; A[c] = [x / pv for x in A[c]]
        for r in range(k):
            if r != c and A[r][c] != 0.0:
                f = A[r][c]; A[r] = [x - f * y for x, y in zip(A[r], A[c])]
    return [r[k:] for r in A]
def det(M):
    a, b, c = M
    return (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]))
S = [[1.0 if i == j else 0.0 for j in range(t)] for i in range(t)]
for _ in range(500):
    V = inv(S)
    w = sum(V[j][k] for j in range(t) for k in range(t))
    XtX = [[0.0, 0.0], [0.0, 0.0]]; Xty = [0.0, 0.0]
    for y, g in zip(Y, G):
        x = (1.0, g)
        z = sum(V[j][k] * y[k] for j in range(t) for k in range(t))
        for a in range(2):
            Xty[a] += x[a] * z
            for b in range(2): XtX[a][b] += w * x[a] * x[b]
    C = inv(XtX)
    beta = [sum(C[a][b] * Xty[b] for b in range(2)) for a in range(2)]
    R = [[y[j] - beta[0] - beta[1] * g for j in range(t)] for y, g in zip(Y, G)]
    S = [[sum(r[j] * r[k] for r in R) / n for k in range(t)] for j in range(t)]
V = inv(S)
quad = sum(r[j] * V[j][k] * r[k] for r in R for j in range(t) for k in range(t))
ell_un = -0.5 * (n * math.log(det(S)) + quad + n * t * LN2PI)
# Compound symmetry: theta0 = 1, theta0 + 3 theta1 = 2 (closed forms).
th0, th1 = 1.0, 1.0 / 3.0
# The CS quadratic: within SS / theta0 + t * between SS of means / (theta0 + t theta1).
within = sum((y[j] - sum(y) / t) ** 2 for y in Y for j in range(t))
means = [sum(y) / t for y in Y]
between = sum((m - (sum(means[:3]) / 3 if i < 3 else sum(means[3:]) / 3)) ** 2 for i, m in enumerate(means))
ell_cs = -0.5 * (n * (2 * math.log(th0) + math.log(th0 + t * th1)) + within / th0 + t * between / (th0 + t * th1)
                 + n * t * LN2PI)
print('beta %.10f %.10f' % tuple(beta))
print('se   %.10f %.10f' % (math.sqrt(C[0][0]), math.sqrt(C[1][1])))
print('sigma (packed) ' + ' '.join('%.10f' % S[j][k] for j in range(t) for k in range(j + 1)))
print('ell unstructured %.10f' % ell_un)
print('ell compound symmetry %.10f' % ell_cs)
print('chi-square %.6f' % (2 * (ell_un - ell_cs)))

# The one-way design's iteration history (glm_test.cpp's one-way rows): one
# dependent, beta least squares at every theta, the scoring step on the
# single variance theta -> RSS/N exact; iteration 0 at the start variance
# SS_total/(N - 1).
Y1 = [4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4]
G1 = [1] * 4 + [2] * 4 + [3] * 4
N1 = len(Y1)
grand = sum(Y1) / N1
group_mean = {g: sum(y for y, h in zip(Y1, G1) if h == g) / G1.count(g) for g in set(G1)}
rss = sum((y - group_mean[g]) ** 2 for y, g in zip(Y1, G1))
def ell_one_way(theta):
    return -0.5 * (N1 * math.log(theta) + rss / theta + N1 * LN2PI)
l0, l1 = ell_one_way(sum((y - grand) ** 2 for y in Y1) / (N1 - 1)), ell_one_way(rss / N1)
print('%5d %10d %14.3f' % (0, 0, l0))
print('%5d %10d %14.3f %12.3e  %14.3e' % (1, 0, l1, abs(l1 - l0), 0.0))
print('%5d %10d %14.3f %12.3e  %14.3e' % (2, 0, l1, 0.0, 0.0))
