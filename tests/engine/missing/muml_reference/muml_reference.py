#!/usr/bin/env python3
"""Offline reference of the MUML fit of muml4.dat (plain python, no numpy).

The data: V1-V4 and the cluster V5, 198 cases in 30 clusters. The script
forms the MUML matrices by their definitions (pooled within S_PW with divisor
N - G - 1, between S_B = sum n_j (m_j - xbar)(m_j - xbar)' / (G - 1), c =
(N^2 - sum n_j^2) / (N (G - 1))) and fits the two-group MUML model by
minimising the two-group normal-theory ML function

  (N - G - 1) F(S_PW, Sigma_W) + (G - 1) [F(S_B, Sigma_B) + (xbar - mu)' Sigma_B^-1 (xbar - mu)]

with F(S, Sigma) = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p and

  Sigma_W = phi_w l l' + diag(psi),   l = (1, l2, l3, l4)
  Sigma_B = Sigma_W + c (phi_b b b' + diag(d)),   b = (1, b2, b3, b4)
  mu = sqrt(c) a.

The minimum is found by damped Newton steps on central-difference
derivatives. It prints c, the matrices,
the estimates and the minimum (the chi-square).
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def read_cases():
    """The cases of muml4.dat; with the argument "--first K" only the first
    K cases of each cluster (every cluster has at least 4), which makes
    the clusters equal: c = K and D = 0."""
    first = int(sys.argv[sys.argv.index("--first") + 1]) if "--first" in sys.argv else None
    rows = []
    with open(os.path.join(HERE, "muml4.dat")) as f:
        for line in f:
            v = [float(x) for x in line.split()]
            if first is not None and rows and sum(1 for r in rows if r[4] == v[4]) >= first:
                continue
            rows.append(v)
    return rows


def moments(rows):
    p = 4
    clusters = []
    for r in rows:
        if clusters and clusters[-1][0] == r[4]:
            clusters[-1][1].append(r[:p])
        else:
            clusters.append((r[4], [r[:p]]))
    N = len(rows)
    G = len(clusters)
    xbar = [sum(r[k] for r in rows) / N for k in range(p)]
    W = [[0.0] * p for _ in range(p)]
    B = [[0.0] * p for _ in range(p)]
    for _, cases in clusters:
        n = len(cases)
        m = [sum(x[k] for x in cases) / n for k in range(p)]
        for x in cases:
            for i in range(p):
                for j in range(p):
                    W[i][j] += (x[i] - m[i]) * (x[j] - m[j])
        for i in range(p):
            for j in range(p):
                B[i][j] += n * (m[i] - xbar[i]) * (m[j] - xbar[j])
    W = [[v / (N - G - 1) for v in row] for row in W]
    B = [[v / (G - 1) for v in row] for row in B]
    S2 = sum(len(c) ** 2 for _, c in clusters)
    c = (N * N - S2) / (N * (G - 1))
    return N, G, c, xbar, W, B


def cluster_sizes(rows):
    sizes = []
    last = None
    for r in rows:
        if r[4] != last:
            sizes.append(0)
            last = r[4]
        sizes[-1] += 1
    return sizes


def dispersion(sizes):
    """D = sum_jk P_jk^2 n_j n_k / (G - 1)^2 - c^2 / (G - 1), P = I - s s' / N,
    s_j = sqrt(n_j): the excess variance factor of the between sample
    matrix, Var(vech S_B) = W(Sigma_C)^-1 / (G - 1) + D W(Sigma_b)^-1."""
    G = len(sizes)
    N = sum(sizes)
    c = (N * N - sum(n * n for n in sizes)) / (N * (G - 1))
    tot = 0.0
    for j, a in enumerate(sizes):
        for k, b in enumerate(sizes):
            P = (1.0 if j == k else 0.0) - math.sqrt(a * b) / N
            tot += P * P * a * b
    return tot / (G - 1) ** 2 - c * c / (G - 1)


def inverse_and_logdet(A, spd=True):
    """Gauss-Jordan inverse and ln|A|; with `spd` no pivoting, and None
    unless every pivot is positive (A positive definite)."""
    n = len(A)
    M = [row[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(A)]
    logdet = 0.0
    for k in range(n):
        if not spd:
            piv = max(range(k, n), key=lambda r: abs(M[r][k]))
            M[k], M[piv] = M[piv], M[k]
        d = M[k][k]
        if (spd and d <= 0.0) or d == 0.0:
            return None, None
        logdet += math.log(abs(d))
        M[k] = [v / d for v in M[k]]
        for r in range(n):
            if r != k and M[r][k] != 0.0:
                f = M[r][k]
                M[r] = [x - f * y for x, y in zip(M[r], M[k])]
    return [row[n:] for row in M], logdet


def ml(S, Sigma, logdetS, dev=None):
    inv, logdet = inverse_and_logdet(Sigma)
    if inv is None:
        return 1e30
    p = len(S)
    tr = sum(S[i][j] * inv[j][i] for i in range(p) for j in range(p))
    f = logdet + tr - logdetS - p
    if dev is not None:
        f += sum(dev[i] * inv[i][j] * dev[j] for i in range(p) for j in range(p))
    return f


def implied(t, c):
    l = [1.0, t[0], t[1], t[2]]
    phiw, psi = t[3], t[4:8]
    b = [1.0, t[8], t[9], t[10]]
    phib, d, a = t[11], t[12:16], t[16:20]
    SW = [[phiw * l[i] * l[j] + (psi[i] if i == j else 0.0) for j in range(4)] for i in range(4)]
    SB = [[SW[i][j] + c * (phib * b[i] * b[j] + (d[i] if i == j else 0.0)) for j in range(4)] for i in range(4)]
    mu = [math.sqrt(c) * a[k] for k in range(4)]
    return SW, SB, mu


def objective(t, data):
    N, G, c, xbar, W, B, ldW, ldB = data
    SW, SB, mu = implied(t, c)
    dev = [xbar[k] - mu[k] for k in range(4)]
    return (N - G - 1) * ml(W, SW, ldW) + (G - 1) * ml(B, SB, ldB, dev)


def gradient(t, data, h=1e-6):
    g = []
    for k in range(len(t)):
        u = t[:]
        v = t[:]
        u[k] += h
        v[k] -= h
        g.append((objective(u, data) - objective(v, data)) / (2 * h))
    return g


def hessian(t, data, h=1e-4):
    n = len(t)
    H = [[0.0] * n for _ in range(n)]
    for i in range(n):
        u = t[:]
        v = t[:]
        u[i] += h
        v[i] -= h
        gu, gv = gradient(u, data), gradient(v, data)
        for j in range(n):
            H[i][j] = (gu[j] - gv[j]) / (2 * h)
    return [[(H[i][j] + H[j][i]) / 2 for j in range(n)] for i in range(n)]


def levenberg(t, data, iters=200):
    """Damped Newton steps (H + lambda I) on the central-difference
    Hessian, until the largest gradient element is below 1e-8."""
    f = objective(t, data)
    lam = 1.0
    n = len(t)
    for _ in range(iters):
        g = gradient(t, data)
        if max(abs(x) for x in g) < 1e-8:
            break
        H = hessian(t, data)
        while True:
            A = [[H[i][j] + (lam if i == j else 0.0) for j in range(n)] for i in range(n)]
            inv, _ = inverse_and_logdet(A, spd=False)
            tn = [a - sum(inv[i][j] * g[j] for j in range(n)) for i, a in enumerate(t)]
            fn = objective(tn, data)
            if fn < f:
                t, f = tn, fn
                lam = max(lam / 10, 1e-12)
                break
            lam *= 10
            if lam > 1e12:
                return t, f
    return t, f


def expected_information(t, data, h=1e-6, parts=None):
    """The expected information of the two groups at t: (n - 1)/2 tr(S^-1
    dS_i S^-1 dS_j) per group, n - 1 = N - G - 1 and G - 1, and (G - 1)
    dmu_i' Sigma_B^-1 dmu_j for the means, with central-difference
    derivatives of the model moments. With `parts` (three n x n zero
    matrices) also the within part, the between part and the extra
    between term E of the MUML correction."""
    N, G, c = data[0], data[1], data[2]
    n = len(t)
    SW, SB, mu = implied(t, c)
    iW, _ = inverse_and_logdet(SW)
    iB, _ = inverse_and_logdet(SB)
    dW, dB, dm = [], [], []
    for k in range(n):
        u = t[:]
        v = t[:]
        u[k] += h
        v[k] -= h
        a, b, m1 = implied(u, c)
        x, y, m2 = implied(v, c)
        dW.append([[(a[i][j] - x[i][j]) / (2 * h) for j in range(4)] for i in range(4)])
        dB.append([[(b[i][j] - y[i][j]) / (2 * h) for j in range(4)] for i in range(4)])
        dm.append([(m1[i] - m2[i]) / (2 * h) for i in range(4)])

    def mul(A, B):
        return [[sum(A[i][k] * B[k][j] for k in range(4)) for j in range(4)] for i in range(4)]

    PW = [mul(iW, d) for d in dW]
    PB = [mul(iB, d) for d in dB]
    # the between level's own matrix Sigma_b = (Sigma_B - Sigma_W) / c
    Sb = [[(SB[i][j] - SW[i][j]) / c for j in range(4)] for i in range(4)]
    K = mul(mul(iB, Sb), iB)
    KD = [mul(K, d) for d in dB]
    I = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            tw = sum(PW[i][a][b] * PW[j][b][a] for a in range(4) for b in range(4))
            tb = sum(PB[i][a][b] * PB[j][b][a] for a in range(4) for b in range(4))
            tm = sum(dm[i][a] * iB[a][b] * dm[j][b] for a in range(4) for b in range(4))
            I[i][j] = (N - G - 1) / 2 * tw + (G - 1) / 2 * tb + (G - 1) * tm
            if parts is not None:
                parts[0][i][j] = (N - G - 1) / 2 * tw
                parts[1][i][j] = (G - 1) / 2 * tb + (G - 1) * tm
                # 1/2 tr(dS_i K dS_j K), K = Sigma_B^-1 Sigma_b Sigma_B^-1:
                # the variance of the between sample matrix beyond the
                # Wishart's, D W(Sigma_b)^-1, carried through the scores.
                parts[2][i][j] = 0.5 * sum(
                    KD[i][a][b] * KD[j][b][a] for a in range(4) for b in range(4))
    return I


def main():
    rows = read_cases()
    N, G, c, xbar, W, B = moments(rows)
    _, ldW = inverse_and_logdet(W)
    _, ldB = inverse_and_logdet(B)
    data = (N, G, c, xbar, W, B, ldW, ldB)
    start = [0.8, 0.8, 0.8, 1.0, 0.5, 0.5, 0.5, 0.5, 0.8, 0.8, 0.8, 0.3, 0.05, 0.05, 0.05, 0.05] + [
        xbar[k] / math.sqrt(c) for k in range(4)
    ]
    t, f = levenberg(start, data)
    print("N G c", N, G, "%.10f" % c)
    print("within", [["%.8f" % v for v in row] for row in W])
    print("between", [["%.8f" % v for v in row] for row in B])
    print("means", ["%.8f" % v for v in xbar])
    names = ["l2", "l3", "l4", "phi_w", "psi1", "psi2", "psi3", "psi4", "b2", "b3", "b4", "phi_b", "d1", "d2", "d3",
             "d4", "a1", "a2", "a3", "a4"]
    for n, v in zip(names, t):
        print("%-6s %.8f" % (n, v))
    print("chi-square %.6f" % f)
    cov, _ = inverse_and_logdet(expected_information(t, data), spd=False)
    for n, k in zip(names, range(len(t))):
        print("se %-6s %.8f" % (n, math.sqrt(cov[k][k])))
    print("max |gradient| %.2e" % max(abs(x) for x in gradient(t, data)))
    # The MUML correction for unequal cluster sizes: the covariance of the
    # estimates I^-1 B I^-1 with B = I_W + G/(G - 1) I_B + f E, the between
    # scores' variance with weight G and the size dispersion D of the
    # clusters (by its closed form from the sizes), f = n G^2 D / N with n
    # = N - 2 the divisor that turns the groups' information per case into
    # I (the cases less the two groups) and N the job's cases.
    n = len(t)
    parts = [[[0.0] * n for _ in range(n)] for _ in range(3)]
    I = expected_information(t, data, parts=parts)
    sizes = cluster_sizes(read_cases())
    D = dispersion(sizes)
    f = (N - 2) * G * G * D / N
    Bm = [[parts[0][i][j] + G / (G - 1) * parts[1][i][j] + f * parts[2][i][j] for j in range(n)]
          for i in range(n)]
    Ii, _ = inverse_and_logdet(I, spd=False)
    corrected = [[sum(Ii[i][a] * Bm[a][b] * Ii[b][j] for a in range(n) for b in range(n)) for j in range(n)]
                 for i in range(n)]
    print("D %.10f" % D)
    for nm, k in zip(names, range(n)):
        print("corrected se %-6s %.8f" % (nm, math.sqrt(corrected[k][k])))
    # The means: the between group's mean part of B is the variance of its
    # score (G - 1) dmu' Sigma_B^-1 (xbar - mu), (G - 1)^2 dmu_i' Sigma_B^-1
    # V Sigma_B^-1 dmu_j with V the variance of the grand mean of the
    # clusters, V = sum n_j^2 / N^2 Sigma_b + Sigma_W / N (Sigma_b the
    # between level's own matrix), in place of G/(G - 1) (G - 1) dmu_i'
    # Sigma_B^-1 dmu_j, which takes xbar for a mean of G cases of Sigma_B.
    SW, SB, mu = implied(t, c)
    iB, _ = inverse_and_logdet(SB)
    Sb = [[(SB[i][j] - SW[i][j]) / c for j in range(4)] for i in range(4)]
    s2 = sum(k * k for k in sizes) / (N * N)
    V = [[s2 * Sb[i][j] + SW[i][j] / N for j in range(4)] for i in range(4)]
    K = [[sum(iB[i][a] * V[a][b] * iB[b][j] for a in range(4) for b in range(4)) for j in range(4)] for i in range(4)]
    dm = []
    for k in range(n):
        u = t[:]
        v = t[:]
        u[k] += 1e-6
        v[k] -= 1e-6
        dm.append([(x - y) / 2e-6 for x, y in zip(implied(u, c)[2], implied(v, c)[2])])
    for i in range(n):
        for j in range(n):
            tm = sum(dm[i][a] * iB[a][b] * dm[j][b] for a in range(4) for b in range(4))
            um = sum(dm[i][a] * K[a][b] * dm[j][b] for a in range(4) for b in range(4))
            Bm[i][j] += (G - 1) ** 2 * um - G * tm
    corrected = [[sum(Ii[i][a] * Bm[a][b] * Ii[b][j] for a in range(n) for b in range(n)) for j in range(n)]
                 for i in range(n)]
    for nm, k in zip(names, range(n)):
        print("corrected se with the means %-6s %.8f" % (nm, math.sqrt(corrected[k][k])))


if __name__ == "__main__":
    main()
