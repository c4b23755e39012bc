"""A model-based bootstrap of weighted cases and of CV, RA and RM analyses,
in plain python.

mbb6_weighted.dat: the six cases of mbb6.dat with a case weight (V3) of
1, 2, 0.5, 1.5, 1, 1; the model V1 = E1, V2 = E2 (mbb6_weighted.zav, WT=V3).
The weighted sample: means m = sum w x / sum w, covariances
sum w (x_i - m_i)(x_j - m_j) / sum w times N / (N - 1). The model's ML
estimates are the two variances, so the target is diag(s11, s22). Every
case is carried to z = (x - m) w T + m, T = R_S^-1 R_Sigma (R the upper
Cholesky factor, M = R'R, in the order V1, V2), and written with weight 1
(the written cases carry their weights).

The replications draw from those cases with the engine's generator,
re-implemented here from its published definition: the multiple recursive
generator x_n = (46329 x_(n-102) + x_(n-1)) mod (2^31 - 1), u = x / m +
2.328306437622898e-10, its 102 words filled from one seed by the Lehmer
recurrence x_i = 16807 x_(i-1) mod m (Park and Miller 1988). Replication 1
seeds it from SEED (123456789); each later one checkpoints it: the seed
becomes the current first word and the 102 words are filled from it
again. A replication's draw is int(6 u) + 1 for six deviates, sorted.

Each replication's ML estimates are its cases' variances (divisor 5,
unit weights); printed: the transformed cases, each replication's seed,
cases and variances, and the means of the variances over the three
replications.

Second part, a CV1 analysis by LS (D10's cases with V1 and V2 swapped,
MBB=10): the CV matrix c_ij = s_ij / (m_i m_j) (divisor N), the CV1 chain's
closed-form LS solution Phi = [[a, a, a], [a, b, b], [a, b, c]] with a =
(c11 + 2 c21 + 2 c31) / 5, b = (c22 + 2 c32) / 3, c = c33 as the target;
every case is carried to m + m (y T), y = (x - m) / m, T = R_C^-1
R_Phi. The replications draw ten cases each; their estimates a, b, c are
the same closed form on the drawn cases' CV matrix. Printed: the
transformed cases, the draws and estimates, and the means over three
replications.

Fourth part, mbb7_missing_weighted.zav: the six cases of mbb6_missing.dat
(V2 missing in cases 3 and 6) with a case weight V3 of 1, and a fifth
line (4, 3) whose weight is missing; MISSING=ML, the model V1 = E1, V2 =
E2 with the variances fixed at 2 and 1, so the target is diag(2, 1)
whatever the fit. The sample is the data input's EM estimate: cases
whose weight is missing stay in the count N = 7 but add nothing, the
means are the sums over the weight total W = 6, the covariances the
cross-products over N less the means' products times W / N, the missing
V2 of a case its regression on V1 and its residual variance added once a
case (the EM iterated to its fixed point). The case copy holds the cases
in pattern order (complete 1, 2, 4, 6; then 3 and 7 without V2) and not
the weightless one; each is carried by variant 0 (the observed blocks of
S and of the target, T = R_S^-1 R_Sigma, about the EM means), and the
replications draw int(6 u) + 1 from those six. Printed: the EM moments,
the six written cases and replication 1's draw.

Fifth part, a CV3 analysis by LS in the computed order (cv3_computed.zav:
D10's cases with V1 and V3 swapped, /TECHNICAL CV=FR): the rankings put
the chain in the order V3, V2, V1, so V3 becomes the chain's head (the
independent V) and the moments take the order V1, V2, V3 of the new
lists. The chain's LS solution is CV1's closed form in the chain's
order, a, b, c (head variance a, then a + E2 = b, b + E1 = c); the target
in the order V1, V2, V3 is [[c, b, a], [b, b, a], [a, a, a]], and every
case is carried as in the second part, in that order. Printed: a, b, c
and the transformed cases.

Sixth part, the weighted cases of the first part carried to a /MATRIX
population [[2, .5], [.5, 1]] (POPULATION=MATRIX) in place of the model:
z = (x - m) w T + m with T = R_S^-1 R_P. Printed: the transformed cases.
"""
import math

M = 2147483647


class Generator:
    def __init__(self, seed):
        self.seed(seed)

    def seed(self, s):
        self.x = [0.0] * 102
        self.x[0] = float(s)
        for i in range(1, 102):
            self.x[i] = math.fmod(16807.0 * self.x[i - 1], M)
        self.k = 0

    def checkpoint(self):
        s = self.x[0]
        self.seed(s)
        return s

    def u(self):
        j = self.k - 1 if self.k > 0 else 101
        self.x[self.k] = math.fmod(46329.0 * self.x[self.k] + self.x[j], M)
        v = self.x[self.k] / M + 2.328306437622898e-10
        self.k = (self.k + 1) % 102
        return v


x = [(1.5, 2.0), (2.0, 3.5), (3.0, 1.0), (4.5, 3.5), (5.0, 5.5), (6.25, 4.0)]
w = [1.0, 2.0, 0.5, 1.5, 1.0, 1.0]
n = len(x)
sw = sum(w)
m = [sum(wi * c[i] for wi, c in zip(w, x)) / sw for i in range(2)]


def cov(i, j):
    return sum(wi * (c[i] - m[i]) * (c[j] - m[j]) for wi, c in zip(w, x)) / sw * n / (n - 1)


s11, s12, s22 = cov(0, 0), cov(0, 1), cov(1, 1)
# S = R'R with R = [[a, b], [0, c]]; the target's factor is diag(a, d).
a = math.sqrt(s11)
b = s12 / a
c = math.sqrt(s22 - b * b)
d = math.sqrt(s22)
# T = R^-1 diag(a, d) = [[1, -b d / (a c)], [0, d / c]]:
# z1 = y1, z2 = (y2 - y1 b / a) d / c.
t = []
for wi, e in zip(w, x):
    y1, y2 = (e[0] - m[0]) * wi, (e[1] - m[1]) * wi
    t.append((y1 + m[0], (y2 - y1 * b / a) * d / c + m[1]))
print("weighted means %.10f %.10f" % tuple(m))
print("weighted S %.10f %.10f %.10f" % (s11, s12, s22))
for k, e in enumerate(t):
    print("case %d %.10f %.10f" % (k + 1, e[0], e[1]))


def variance(cases, i):
    mean = sum(e[i] for e in cases) / len(cases)
    return sum((e[i] - mean) ** 2 for e in cases) / (len(cases) - 1)


g = Generator(123456789)
totals = [0.0, 0.0]
for r in range(1, 4):
    seed = 123456789.0 if r == 1 else g.checkpoint()
    drawn = sorted(int(n * g.u()) + 1 for _ in range(n))
    cases = [t[i - 1] for i in drawn]
    v = [variance(cases, 0), variance(cases, 1)]
    totals = [p + q / 3 for p, q in zip(totals, v)]
    print("replication %d seed %.0f cases %s variances %.10f %.10f" % (r, seed, drawn, v[0], v[1]))
print("mean variances %.10f %.10f" % tuple(totals))


def upper(A):
    """R upper triangular with A = R'R."""
    k = len(A)
    R = [[0.0] * k for _ in range(k)]
    for j in range(k):
        for i in range(j + 1):
            v = A[i][j] - sum(R[q][i] * R[q][j] for q in range(i))
            R[i][j] = math.sqrt(v) if i == j else v / R[i][i]
    return R


def invert_upper(R):
    k = len(R)
    X = [[0.0] * k for _ in range(k)]
    for j in range(k):
        X[j][j] = 1.0 / R[j][j]
        for i in range(j - 1, -1, -1):
            X[i][j] = -sum(R[i][q] * X[q][j] for q in range(i + 1, j + 1)) / R[i][i]
    return X


def cv_matrix(cases):
    k, n = len(cases[0]), len(cases)
    mean = [sum(e[i] for e in cases) / n for i in range(k)]
    C = [[sum((e[i] - mean[i]) * (e[j] - mean[j]) for e in cases) / n / (mean[i] * mean[j]) for j in range(k)]
         for i in range(k)]
    return mean, C


def cv1(C):
    a = (C[0][0] + 2 * C[1][0] + 2 * C[2][0]) / 5
    b = (C[1][1] + 2 * C[2][1]) / 3
    return a, b, C[2][2]


d10 = [(3, 2, 1), (5, 4, 3), (4, 3, 2), (6, 5, 4), (7, 6, 6), (5, 4, 3), (8, 7, 5), (5, 5, 4), (4, 3, 2),
       (6, 6, 5)]
mean, C = cv_matrix(d10)
a, b, c = cv1(C)
target = [[a, a, a], [a, b, b], [a, b, c]]
Ri = invert_upper(upper(C))
Rt = upper(target)
T = [[sum(Ri[i][q] * Rt[q][j] for q in range(3)) for j in range(3)] for i in range(3)]
print("cv sample a b c %.10f %.10f %.10f" % (a, b, c))
moved = []
for k, e in enumerate(d10):
    y = [(e[i] - mean[i]) / mean[i] for i in range(3)]
    z = [sum(y[i] * T[i][j] for i in range(3)) for j in range(3)]
    moved.append([mean[j] + mean[j] * z[j] for j in range(3)])
    print("cv case %d %.10f %.10f %.10f" % ((k + 1,) + tuple(moved[-1])))
g = Generator(123456789)
totals = [0.0, 0.0, 0.0]
for r in range(1, 4):
    if r > 1:
        g.checkpoint()
    drawn = sorted(int(10 * g.u()) + 1 for _ in range(10))
    est = cv1(cv_matrix([moved[i - 1] for i in drawn])[1])
    totals = [p + q / 3 for p, q in zip(totals, est)]
    print("cv replication %d cases %s a b c %.10f %.10f %.10f" % ((r, drawn) + est))
print("cv mean a b c %.10f %.10f %.10f" % tuple(totals))


def solve(A, b):
    k = len(A)
    M = [A[i][:] + [b[i]] for i in range(k)]
    for c in range(k):
        p = max(range(c, k), key=lambda r: abs(M[r][c]))
        M[c], M[p] = M[p], M[c]
        for r in range(k):
            if r != c:
                f = M[r][c] / M[c][c]
                M[r] = [x - f * y for x, y in zip(M[r], M[c])]
    return [M[i][k] / M[i][i] for i in range(k)]


def inverse(A):
    k = len(A)
    cols = [solve(A, [1.0 if i == j else 0.0 for i in range(k)]) for j in range(k)]
    return [[cols[j][i] for j in range(k)] for i in range(k)]


def ml_fit(S, model, theta):
    """ML estimates of F = ln|Sigma| + tr(S Sigma^-1) by Fisher scoring,
    dSigma by central differences of `model`."""
    k = len(S)
    for _ in range(200):
        Sg = model(theta)
        W = inverse(Sg)
        dS = []
        for q in range(len(theta)):
            h = 1e-6
            up = theta[:]
            dn = theta[:]
            up[q] += h
            dn[q] -= h
            A, B = model(up), model(dn)
            dS.append([[(A[i][j] - B[i][j]) / (2 * h) for j in range(k)] for i in range(k)])
        WdS = [[[sum(W[i][r] * d[r][j] for r in range(k)) for j in range(k)] for i in range(k)] for d in dS]
        R = [[S[i][j] - Sg[i][j] for j in range(k)] for i in range(k)]
        WRW = [[sum(W[i][r] * R[r][s] * W[s][j] for r in range(k) for s in range(k)) for j in range(k)]
               for i in range(k)]
        I = [[sum(a[i][j] * b[j][i] for i in range(k) for j in range(k)) for b in WdS] for a in WdS]
        g = [sum(WRW[i][j] * d[j][i] for i in range(k) for j in range(k)) for d in dS]
        step = solve(I, g)
        theta = [t + s for t, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    return theta


def carried(cases, means, C, target):
    """The cases carried from covariance C to target about `means`."""
    Ri = invert_upper(upper(C))
    Rt = upper(target)
    T = [[sum(Ri[i][q] * Rt[q][j] for q in range(3)) for j in range(3)] for i in range(3)]
    out = []
    for e in cases:
        y = [e[i] - means[i] for i in range(3)]
        out.append([means[j] + sum(y[i] * T[i][j] for i in range(3)) for j in range(3)])
    return out


# Third part: the RA and RM analyses of D10 (d10_one_factor_sections of the
# model tests), MBB=10 by ML. The raw moments R = s + m m' (divisor N).
# RA: Sigma = l l' + diag(p, p, p3) fitted to R; the cases keep their
# means and are carried from s to Sigma - m m'. RM: the raw-moment block
# l l' + diag(1, 0.1, 3) fitted to R by ML and the intercepts to the means
# m (the fit the engine's RM analysis makes, its estimates 4.717, 5.478,
# 3.736 and the means); the cases are carried from s to l l' +
# diag(1, 0.1, 3) - m m' and keep the means. Printed: the estimates and
# the transformed cases 1 to 10.
D10 = [(2, 3, 1), (4, 5, 3), (3, 4, 2), (5, 6, 4), (6, 7, 6), (4, 5, 3), (7, 8, 5), (5, 5, 4), (3, 4, 2),
       (6, 6, 5)]
m10 = [sum(e[i] for e in D10) / 10 for i in range(3)]
s10 = [[sum((e[i] - m10[i]) * (e[j] - m10[j]) for e in D10) / 10 for j in range(3)] for i in range(3)]
R10 = [[s10[i][j] + m10[i] * m10[j] for j in range(3)] for i in range(3)]


def ra_model(t):
    psi = [t[3], t[3], t[4]]
    return [[t[i] * t[j] + (psi[i] if i == j else 0.0) for j in range(3)] for i in range(3)]


ra = ml_fit(R10, ra_model, [4.0, 4.0, 4.0, 0.2, 0.2])
Sra = ra_model(ra)
print("ra estimates " + " ".join("%.10f" % v for v in ra))
for k, e in enumerate(carried(D10, m10, s10, [[Sra[i][j] - m10[i] * m10[j] for j in range(3)] for i in range(3)])):
    print("ra case %d %.10f %.10f %.10f" % ((k + 1,) + tuple(e)))


def rm_model(t):
    psi = [1.0, 0.1, 3.0]
    return [[t[i] * t[j] + (psi[i] if i == j else 0.0) for j in range(3)] for i in range(3)]


rm = ml_fit(R10, rm_model, [4.0, 4.0, 4.0])
Srm = rm_model(rm)
print("rm estimates " + " ".join("%.10f" % v for v in rm))
for k, e in enumerate(carried(D10, m10, s10, [[Srm[i][j] - m10[i] * m10[j] for j in range(3)] for i in range(3)])):
    print("rm case %d %.10f %.10f %.10f" % ((k + 1,) + tuple(e)))


# Fourth part: the weightless case of incomplete data.
X7 = [(1.5, 2), (2, 3.5), (3, None), (4.5, 3.5), (5, 5.5), (6.25, None)]  # the weighted cases, file order
N7, W7 = 7, 6.0
mu7 = [3.7, 3.9]
S7 = [[2.0, 1.0], [1.0, 1.5]]
for _ in range(2000):
    sums = [0.0, 0.0]
    cp = [[0.0, 0.0], [0.0, 0.0]]
    slope = S7[1][0] / S7[0][0]
    residual = S7[1][1] - S7[1][0] ** 2 / S7[0][0]
    for x1, x2 in X7:
        if x2 is None:
            x2 = mu7[1] + slope * (x1 - mu7[0])
            cp[1][1] += residual
        sums[0] += x1
        sums[1] += x2
        cp[0][0] += x1 * x1
        cp[1][0] += x2 * x1
        cp[1][1] += x2 * x2
    mu7 = [v / W7 for v in sums]
    S7 = [[cp[i][j] if j <= i else cp[j][i] for j in range(2)] for i in range(2)]
    S7 = [[S7[i][j] / N7 - mu7[i] * mu7[j] * W7 / N7 for j in range(2)] for i in range(2)]
print("em means %.9f %.9f  S %.9f %.9f %.9f" % (mu7[0], mu7[1], S7[0][0], S7[1][0], S7[1][1]))
T7 = [[sum(invert_upper(upper(S7))[i][q] * upper([[2.0, 0.0], [0.0, 1.0]])[q][j] for q in range(2))
       for j in range(2)] for i in range(2)]
t1 = math.sqrt(2.0 / S7[0][0])  # the pattern of V1 alone
copy7 = []
for k in (0, 1, 3, 4, 2, 5):
    x1, x2 = X7[k]
    if x2 is None:
        copy7.append((mu7[0] + (x1 - mu7[0]) * t1, None))
    else:
        y = (x1 - mu7[0], x2 - mu7[1])
        copy7.append(tuple(mu7[j] + sum(y[i] * T7[i][j] for i in range(2)) for j in range(2)))
for k, e in enumerate(copy7):
    print("weightless copy %d %.7f %s" % (k + 1, e[0], "missing" if e[1] is None else "%.7f" % e[1]))
g = Generator(123456789)
drawn7 = sorted(int(6 * g.u()) + 1 for _ in range(6))
print("weightless replication 1 draws %s" % drawn7)


# Fifth part: structure 3 in the computed order.
d10r = [(e[2], e[1], e[0]) for e in d10]
mean_r, C_r = cv_matrix(d10r)
chain = [[C_r[2 - i][2 - j] for j in range(3)] for i in range(3)]  # the order V3, V2, V1
a3, b3, c3 = cv1(chain)
target3 = [[c3, b3, a3], [b3, b3, a3], [a3, a3, a3]]
T3 = [[sum(invert_upper(upper(C_r))[i][q] * upper(target3)[q][j] for q in range(3)) for j in range(3)]
      for i in range(3)]
print("cv3 a b c %.10f %.10f %.10f" % (a3, b3, c3))
for k, e in enumerate(d10r):
    y = [(e[i] - mean_r[i]) / mean_r[i] for i in range(3)]
    z = [sum(y[i] * T3[i][j] for i in range(3)) for j in range(3)]
    print("cv3 case %d %.10f %.10f %.10f" % ((k + 1,) + tuple(mean_r[j] + mean_r[j] * z[j] for j in range(3))))


# Sixth part: the weighted cases to a population matrix.
Tp = [[sum(invert_upper(upper([[s11, s12], [s12, s22]]))[i][q] * upper([[2.0, 0.5], [0.5, 1.0]])[q][j]
        for q in range(2)) for j in range(2)] for i in range(2)]
for k, (wi, e) in enumerate(zip(w, x)):
    y = [(e[i] - m[i]) * wi for i in range(2)]
    print("population case %d %.7f %.7f" % ((k + 1,) + tuple(m[j] + sum(y[i] * Tp[i][j] for i in range(2))
                                                          for j in range(2))))
