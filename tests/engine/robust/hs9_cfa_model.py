# The hs9 case of the robust reference scripts in plain python (no
# numpy): hs9.dat (N = 301, p = 9), S of divisor N - 1 (packed s over
# `pairs`, the lower triangle by rows), Gamma of divisor N (G: the means of
# the deviation products less the products of S_N), and
# hs9_cfa_robust.zav's model (three correlated factors of unit variance,
# nine loadings, nine error variances): theta = the loadings, the error
# variances, F2F1, F3F1, F3F2; sigma(theta), Delta(theta) and the start
# values lam + th + ph (the ML estimates of hs9_cfa_ml.estimates.csv).
import os
here = os.path.dirname(os.path.abspath(__file__))
ref = os.path.join(here, "../../data/reference")

p, N = 9, 301
rows = [list(map(float, l.split())) for l in open(os.path.join(ref, "hs9.dat")) if l.strip()]
assert len(rows) == N
mean = [sum(r[i] for r in rows) / N for i in range(p)]
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
n = len(pairs)
z = [[r[i] - mean[i] for i in range(p)] for r in rows]
SN = [[sum(c[i] * c[j] for c in z) / N for j in range(p)] for i in range(p)]
S = [[SN[i][j] * N / (N - 1.0) for j in range(p)] for i in range(p)]
s = [S[i][j] for i, j in pairs]
G = [[0.0] * n for _ in range(n)]
for c in z:
    v = [c[i] * c[j] for i, j in pairs]
    for a in range(n):
        for b in range(n):
            G[a][b] += v[a] * v[b] / N
for a, (i, j) in enumerate(pairs):
    for b, (k, l) in enumerate(pairs):
        G[a][b] -= SN[i][j] * SN[k][l]

fac = [i // 3 for i in range(p)]
# theta: lambda 1..9, theta 1..9, phi (F2F1, F3F1, F3F2)
ml = {}
for l in open(os.path.join(ref, "hs9_cfa_ml.estimates.csv")).read().split("\n")[1:]:
    if l:
        f = l.split(",")
        ml[(f[1], f[2], f[3])] = float(f[4])
lam = [ml[("path", "V%d" % (i + 1), "F%d" % (fac[i] + 1))] for i in range(p)]
th = [ml[("variance", "E%d" % (i + 1), "")] if ("variance", "E%d" % (i + 1), "") in ml else None for i in range(p)]
if None in th:
    th = [S[i][i] - lam[i] ** 2 for i in range(p)]
ph = [0.4, 0.4, 0.3]


def phi(t, a, b):
    if a == b:
        return 1.0
    a, b = max(a, b), min(a, b)
    return t[18 + {(1, 0): 0, (2, 0): 1, (2, 1): 2}[(a, b)]]


def sigma(t):
    return [t[i] * t[j] * phi(t, fac[i], fac[j]) + (t[9 + i] if i == j else 0.0) for i, j in pairs]


def delta(t):
    D = [[0.0] * 21 for _ in range(n)]
    for a, (i, j) in enumerate(pairs):
        f = phi(t, fac[i], fac[j])
        D[a][i] += t[j] * f
        D[a][j] += t[i] * f
        if i == j:
            D[a][9 + i] = 1.0
        elif fac[i] != fac[j]:
            x, y = max(fac[i], fac[j]), min(fac[i], fac[j])
            D[a][18 + {(1, 0): 0, (2, 0): 1, (2, 1): 2}[(x, y)]] = t[i] * t[j]
    return D


