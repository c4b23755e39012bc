# The reference of NonlinearZavcalc.ConstraintAcrossTwoGroupsHoldsAtTheSolution
# in plain python (no numpy): the hs9 halves (hs9_odd.dat, n = 151, and
# hs9_even.dat, n = 150, S of divisor n - 1) as two groups of the
# three-factor model of hs9_halves_gvf.zav (group 1's factor variances 1,
# group 2's free; every loading, error variance and factor covariance
# free), fitted by ML, T = sum (n_g - 1) F_ML,g, under group 1's (V2,F1)
# squared equal to group 2's (V3,F1) squared. On the positive branch the
# constraint is (2,V3,F1) = (1,V2,F1): the script minimises T over the
# other 44 parameters by BFGS with central-difference gradients from the
# plain starts (no estimate of the engine's in it)
# and prints T, the two loadings and the constraint's value.
# Run: python3 nonlinear_groups_reference.py
#
# Mode "chain" (NonlinearZavcalc.LaterGroupsBetaPathsEnterInTheModelsSign):
# V1 to V3 of the halves as the chain V2 = g V1 + E2, V3 = b V2 + E3 in
# each group (V1's variance and the error variances free), group 2's b
# (a Beta path: V2 is dependent) equal to its g (a Gamma path) under the
# constraint b - g = 0: T minimised over the 9 free values (group 1's 5,
# group 2's 4 with b = g) from the plain starts by the same BFGS. With
# "across": group 2's b equal to group 1's b instead.
# Run: python3 nonlinear_groups_reference.py chain [across]
import math, os, sys
here = os.path.dirname(os.path.abspath(__file__))
ref = os.path.join(here, "../../data/reference")
p = 9
fac = [i // 3 for i in range(p)]


def moments(name):
    rows = [list(map(float, l.split())) for l in open(os.path.join(ref, name)) if l.strip()]
    n = len(rows)
    m = [sum(r[i] for r in rows) / n for i in range(p)]
    S = [[sum((r[i] - m[i]) * (r[j] - m[j]) for r in rows) / (n - 1) for j in range(p)] for i in range(p)]
    return n, S


def lu_inv_logdet(A):
    m = len(A)
    X = [r[:] + [1.0 if i == j else 0.0 for j in range(m)] for i, r in enumerate(A)]
    ld = 0.0
    for c in range(m):
        piv = max(range(c, m), key=lambda r: abs(X[r][c]))
        X[c], X[piv] = X[piv], X[c]
        f = X[c][c]
        ld += math.log(abs(f))
        X[c] = [v / f for v in X[c]]
        for r in range(m):
            if r != c and X[r][c] != 0.0:
                g = X[r][c]
                X[r] = [a - g * b for a, b in zip(X[r], X[c])]
    return [r[m:] for r in X], ld


groups = [moments("hs9_odd.dat"), moments("hs9_even.dat")]
logdetS = [lu_inv_logdet(S)[1] for _, S in groups]


# theta per group: 9 loadings, 9 error variances, 3 covariances, (group 2)
# 3 factor variances. The free vector x leaves out group 2's (V3,F1).
def unpack(x):
    g1 = x[:21]
    rest = x[21:]
    g2 = rest[:2] + [g1[1]] + rest[2:]
    return g1, g2


def sigma(t, variances):
    Phi = [[0.0] * 3 for _ in range(3)]
    for a in range(3):
        Phi[a][a] = variances[a]
    for k, (a, b) in enumerate(((1, 0), (2, 0), (2, 1))):
        Phi[a][b] = Phi[b][a] = t[18 + k]
    return [[t[i] * t[j] * Phi[fac[i]][fac[j]] + (t[9 + i] if i == j else 0.0) for j in range(p)] for i in range(p)]


def T(x):
    g1, g2 = unpack(x)
    total = 0.0
    for (n, S), t, v, ldS in ((groups[0], g1, [1.0, 1.0, 1.0], logdetS[0]),
                              (groups[1], g2[:21], g2[21:], logdetS[1])):
        Sg = sigma(t, v)
        Si, ld = lu_inv_logdet(Sg)
        trace = sum(S[i][k] * Si[k][i] for i in range(p) for k in range(p))
        total += (n - 1) * (ld + trace - ldS - p)
    return total


def grad(x, T=T):
    g = []
    for c in range(len(x)):
        h = 1e-6 * max(1.0, abs(x[c]))
        u, d = x[:], x[:]
        u[c] += h
        d[c] -= h
        g.append((T(u) - T(d)) / (2 * h))
    return g


def bfgs(x, T=T):
    m = len(x)
    H = [[(1.0 if i == j else 0.0) * 1e-3 for j in range(m)] for i in range(m)]
    f, g = T(x), grad(x, T)
    for _ in range(400):
        d = [-sum(H[i][j] * g[j] for j in range(m)) for i in range(m)]
        a = 1.0
        while True:
            xn = [xi + a * di for xi, di in zip(x, d)]
            try:
                fn = T(xn)
            except (ValueError, ZeroDivisionError):
                fn = float("inf")
            if fn <= f + 1e-4 * a * sum(gi * di for gi, di in zip(g, d)) or a < 1e-12:
                break
            a *= 0.5
        gn = grad(xn, T)
        s = [a * di for di in d]
        y = [b - c for b, c in zip(gn, g)]
        sy = sum(si * yi for si, yi in zip(s, y))
        x, f, g = xn, fn, gn
        if max(abs(v) for v in g) < 1e-7:
            break
        if sy > 1e-14:
            Hy = [sum(H[i][j] * y[j] for j in range(m)) for i in range(m)]
            yHy = sum(y[i] * Hy[i] for i in range(m))
            for i in range(m):
                for j in range(m):
                    H[i][j] += (sy + yHy) * s[i] * s[j] / (sy * sy) - (Hy[i] * s[j] + s[i] * Hy[j]) / sy
    return x, f


# The chain's moments: V1 to V3 of each half; its free values per group
# (phi = var V1, g, b, var E2, var E3).
def chain_sigma(phi, g, b, e2, e3):
    s21, s22 = g * phi, g * g * phi + e2
    return [[phi, s21, b * s21], [s21, s22, b * s22], [b * s21, b * s22, b * b * s22 + e3]]


def chain_T(x, across=False):
    second = [x[5], x[6], x[2], x[7], x[8]] if across else [x[5], x[6], x[6], x[7], x[8]]
    total = 0.0
    for (n, S), t in ((groups[0], x[:5]), (groups[1], second)):
        S3 = [r[:3] for r in S[:3]]
        Si, ld = lu_inv_logdet(chain_sigma(*t))
        trace = sum(S3[i][k] * Si[k][i] for i in range(3) for k in range(3))
        total += (n - 1) * (ld + trace - lu_inv_logdet(S3)[1] - 3)
    return total


def chain(across):
    x0 = []
    for n, S in groups:
        x0 += [S[0][0], 0.5, 0.5, S[1][1] / 2, S[2][2] / 2]
    x0 = x0[:5] + x0[5:7] + x0[8:]
    x, f = bfgs(x0, lambda y: chain_T(y, across))
    print("chain T %.6f on %d df" % (f, 12 - 9))
    if across:
        print("group 1 g %.7f b %.7f  group 2 g %.7f b %.7f" % (x[1], x[2], x[6], x[2]))
    else:
        print("group 1 g %.7f b %.7f  group 2 g = b %.7f" % (x[1], x[2], x[6]))


if __name__ == "__main__" and sys.argv[1:2] == ["chain"]:
    chain(sys.argv[2:3] == ["across"])
elif __name__ == "__main__":
    # Start: loadings 0.7, error variances half the variances, covariances
    # 0.4, group 2's factor variances 1.
    def start(S):
        return [0.7] * 9 + [S[i][i] / 2 for i in range(p)] + [0.4, 0.4, 0.3]
    s1, s2 = start(groups[0][1]), start(groups[1][1])
    x0 = s1 + s2[:2] + s2[3:] + [1.0, 1.0, 1.0]
    x, f = bfgs(x0)
    g1, g2 = unpack(x)
    print("T %.6f on %d df" % (f, 90 - 44))
    print("group 1 (V2,F1) %.7f  group 2 (V3,F1) %.7f  constraint %.2e" % (g1[1], g2[2], g1[1] ** 2 - g2[2] ** 2))
    print("group 1 (V3,F1) %.7f  group 2 (V2,F1) %.7f" % (g1[2], g2[1]))
