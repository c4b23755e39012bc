"""A model-based bootstrap of weighted cases, in plain python.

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
