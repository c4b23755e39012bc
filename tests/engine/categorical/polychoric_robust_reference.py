#!/usr/bin/env python3
"""Robust standard errors of a one-factor model of three polychoric
correlations (plain Python), for the polychoric robust route's test.

The data: three items of three categories, the pattern counts of
categorical_zavcalc_test.cpp's tri3 (348 cases). Each pair is fitted by
itself by maximum likelihood on its 3 x 3 table (both threshold sets and
the correlation; Newton steps on the exact log-likelihood, bivariate normal
rectangles as in pairwise_sandwich_reference.py). The correlations'
asymptotic covariance is the sandwich over the pairs: I_p^-1 (sum over
cases of s_p s_q') I_q^-1, I_p = N sum over cells grad P grad P' / P (the
expected information) and s_p the case's score grad ln P of pair p; Gamma =
N times it. The model is just identified: the loadings are sqrt(r12 r13 /
r23), sqrt(r12 r23 / r13), sqrt(r13 r23 / r12), so J = d loading / d r is
closed form and the robust SEs are sqrt(diag(J Gamma J') / (N - 1)).
With the three loadings equal and fitted by LS (METHOD=LS,ROBUST), l^2
is the mean of the correlations, its robust SE sqrt(1'Gamma 1 / (36 l^2
(N - 1))) (the sandwich (D'D)^-1 D'Gamma D (D'D)^-1, D = 2 l 1), and the
robust statistics take U = V - V 1 (1'V 1)^-1 1'V in the metric of the
printed LS chi-square (the ML function at the LS estimates less its
one-step improvement), V the normal-theory weight of the three
correlations at the model's equicorrelation l^2 (the inverse of their
normal covariance, pairwise_ls_reference.py's correlation_weight): the scaled
statistic over T is 2 / tr(U Gamma), the adjusted tr(U Gamma) / tr((U
Gamma)^2) on round(tr(U Gamma)^2 / tr((U Gamma)^2)) df, the robust
independence chi-square over T0 3 / tr(Gamma), the residual-based
statistic (N - 1) e'(G^-1 - G^-1 1 (1'G^-1 1)^-1 1'G^-1) e (e = r - l^2,
G = Gamma). Then the AGLS fit of the equal loadings (weight Gamma^-1), its
SE from the information and its chi-square, with its independence model.
Run: python3 polychoric_robust_reference.py
"""
import math

from pairwise_ls_reference import correlation_weight
from pairwise_sandwich_reference import BIG, Phi2, dPhi2_dh, inverse, phi2

PATTERNS = {
    (1, 1, 1): 36, (1, 1, 2): 18, (1, 1, 3): 6, (1, 2, 1): 18, (1, 2, 2): 9, (1, 2, 3): 5,
    (1, 3, 1): 6, (1, 3, 2): 5, (1, 3, 3): 5, (2, 1, 1): 19, (2, 1, 2): 10, (2, 1, 3): 6,
    (2, 2, 1): 11, (2, 2, 2): 12, (2, 2, 3): 9, (2, 3, 1): 8, (2, 3, 2): 10, (2, 3, 3): 15,
    (3, 1, 1): 7, (3, 1, 2): 7, (3, 1, 3): 8, (3, 2, 1): 8, (3, 2, 2): 12, (3, 2, 3): 20,
    (3, 3, 1): 10, (3, 3, 2): 20, (3, 3, 3): 48,
}
C = 3
PAIRS = [(0, 1), (0, 2), (1, 2)]  # r12, r13, r23


def cell(theta, a, b):
    """P(a, b) and its gradient over theta = (t_i1, t_i2, t_j1, t_j2, rho)."""
    ti = [-BIG, theta[0], theta[1], BIG]
    tj = [-BIG, theta[2], theta[3], BIG]
    r = theta[4]
    li, ui, lj, uj = ti[a - 1], ti[a], tj[b - 1], tj[b]
    P = Phi2(ui, uj, r) - Phi2(li, uj, r) - Phi2(ui, lj, r) + Phi2(li, lj, r)
    g = [0.0] * 5
    if a < C:
        g[a - 1] += dPhi2_dh(ui, uj, r) - dPhi2_dh(ui, lj, r)
    if a > 1:
        g[a - 2] -= dPhi2_dh(li, uj, r) - dPhi2_dh(li, lj, r)
    if b < C:
        g[2 + b - 1] += dPhi2_dh(uj, ui, r) - dPhi2_dh(uj, li, r)
    if b > 1:
        g[2 + b - 2] -= dPhi2_dh(lj, ui, r) - dPhi2_dh(lj, li, r)
    g[4] = phi2(ui, uj, r) - phi2(li, uj, r) - phi2(ui, lj, r) + phi2(li, lj, r)
    return P, g


def gradient(theta, table):
    g = [0.0] * 5
    for (a, b), n in table.items():
        P, d = cell(theta, a, b)
        for k in range(5):
            g[k] += n * d[k] / P
    return g


def fit(table, N):
    from statistics import NormalDist

    def margins(axis):
        cum, out = 0, []
        for c in range(1, C):
            cum += sum(n for ab, n in table.items() if ab[axis] == c)
            out.append(NormalDist().inv_cdf(cum / N))
        return out

    theta = margins(0) + margins(1) + [0.3]
    for _ in range(50):
        g = gradient(theta, table)
        H = []
        for k in range(5):
            h = 1e-6
            up, down = list(theta), list(theta)
            up[k] += h
            down[k] -= h
            gu, gd = gradient(up, table), gradient(down, table)
            H.append([-(gu[m] - gd[m]) / (2 * h) for m in range(5)])
        Hi = inverse(H)
        step = [sum(Hi[k][m] * g[m] for m in range(5)) for k in range(5)]
        # A strong correlation's first steps may overshoot past +-1.
        while abs(theta[4] + step[4]) >= 0.99:
            step = [s / 2 for s in step]
        theta = [t + s for t, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    return theta


def scoring(table, N, criterion=0.0005):
    """The pair's ML by Fisher scoring as the partition runs it: from the
    marginal thresholds and the Pearson correlation of the category
    numbers, steps I^-1 g on F = -sum n ln P / N (I = sum dP dP' / P),
    halved while F rises, until the root mean square of F's gradient is
    below `criterion` (after a step at least): within 1e-3 or so of the
    maximum."""
    from statistics import NormalDist

    def margins(axis):
        cum, out = 0, []
        for c in range(1, C):
            cum += sum(n for ab, n in table.items() if ab[axis] == c)
            out.append(NormalDist().inv_cdf(cum / N))
        return out

    m = [sum(ab[k] * n for ab, n in table.items()) / N for k in range(2)]
    c = [[sum((ab[k] - m[k]) * (ab[l] - m[l]) * n for ab, n in table.items()) for l in range(2)] for k in range(2)]
    theta = margins(0) + margins(1) + [c[0][1] / math.sqrt(c[0][0] * c[1][1])]

    def F(th):
        return -sum(n * math.log(cell(th, a, b)[0]) for (a, b), n in table.items()) / N

    for t in range(200):
        g = [-x / N for x in gradient(theta, table)]
        if t > 0 and math.sqrt(sum(x * x for x in g) / 5) < criterion:
            break
        I = [[0.0] * 5 for _ in range(5)]
        for a in range(1, C + 1):
            for b in range(1, C + 1):
                P, d = cell(theta, a, b)
                for k in range(5):
                    for l in range(5):
                        I[k][l] += d[k] * d[l] / P
        Ii = inverse(I)
        step = [sum(Ii[k][l] * g[l] for l in range(5)) for k in range(5)]
        f0, factor = F(theta), 1.0
        while True:
            new = [x - factor * y for x, y in zip(theta, step)]
            if F(new) <= f0 or factor < 1e-3:
                break
            factor /= 2
        theta = new
    return theta


def partition(patterns=None, pair_fit=None):
    """The pairs' correlations of the pattern counts (tri3's by default;
    items of three categories, the pairs in packed order r12, r13, r23,
    r14, ...), their Gamma (N times the sandwich covariance) and N."""
    patterns = PATTERNS if patterns is None else patterns
    k = len(next(iter(patterns)))
    pairs = [(i, j) for j in range(k) for i in range(j)]
    N = sum(patterns.values())
    thetas, infos = [], []
    for i, j in pairs:
        table = {}
        for x, n in patterns.items():
            table[(x[i], x[j])] = table.get((x[i], x[j]), 0) + n
        th = (pair_fit or fit)(table, N)
        I = [[0.0] * 5 for _ in range(5)]
        for a in range(1, C + 1):
            for b in range(1, C + 1):
                P, d = cell(th, a, b)
                for k in range(5):
                    for m in range(5):
                        I[k][m] += N * d[k] * d[m] / P
        thetas.append(th)
        infos.append(inverse(I))
    scores = {}
    for x in patterns:
        s = []
        for p, (i, j) in enumerate(pairs):
            P, d = cell(thetas[p], x[i], x[j])
            s.append([v / P for v in d])
        scores[x] = s
    # Gamma over (r12, r13, r23): N [I_p^-1 V_pq I_q^-1]_(rho, rho).
    G = [[0.0] * len(pairs) for _ in pairs]
    for p in range(len(pairs)):
        for q in range(len(pairs)):
            u = [0.0] * 5  # (I_p^-1 s_p)_rho weights: row 4 of I_p^-1
            v = 0.0
            for x, n in patterns.items():
                ip = sum(infos[p][4][k] * scores[x][p][k] for k in range(5))
                iq = sum(infos[q][4][k] * scores[x][q][k] for k in range(5))
                v += n * ip * iq
            G[p][q] = N * v
    return [th[4] for th in thetas], G, N


def main():
    (r12, r13, r23), G, N = partition()
    print("# correlations %.7f %.7f %.7f" % (r12, r13, r23))
    lam = [math.sqrt(r12 * r13 / r23), math.sqrt(r12 * r23 / r13), math.sqrt(r13 * r23 / r12)]
    J = [
        [lam[0] / (2 * r12), lam[0] / (2 * r13), -lam[0] / (2 * r23)],
        [lam[1] / (2 * r12), -lam[1] / (2 * r13), lam[1] / (2 * r23)],
        [-lam[2] / (2 * r12), lam[2] / (2 * r13), lam[2] / (2 * r23)],
    ]
    print("# loadings %.7f %.7f %.7f" % tuple(lam))
    print("# Gamma diagonal %.7f %.7f %.7f" % (G[0][0], G[1][1], G[2][2]))
    se = []
    for k in range(3):
        v = sum(J[k][a] * G[a][b] * J[k][b] for a in range(3) for b in range(3))
        se.append(math.sqrt(v / (N - 1)))
    print("# robust SEs of the loadings %.7f %.7f %.7f" % tuple(se))
    # LS,ROBUST with the three loadings equal, rho = l^2: l^2 the mean of
    # the correlations, D = 2 l 1, U = V - V 1 (1'V 1)^-1 1'V with V the
    # normal-theory weight at rho (the LS chi-square's metric).
    r = [r12, r13, r23]
    l = math.sqrt(sum(r) / 3)
    V = correlation_weight([l * l] * 3, [(0, 1), (0, 2), (1, 2)], 3)
    V1 = [sum(V[a][b] for b in range(3)) for a in range(3)]
    U = [[V[a][b] - V1[a] * V1[b] / sum(V1) for b in range(3)] for a in range(3)]
    UG = [[sum(U[a][c] * G[c][b] for c in range(3)) for b in range(3)] for a in range(3)]
    t1 = sum(UG[a][a] for a in range(3))
    t2 = sum(UG[a][b] * UG[b][a] for a in range(3) for b in range(3))
    t0 = sum(G[a][a] for a in range(3))
    se = math.sqrt(sum(G[a][b] for a in range(3) for b in range(3)) / (36 * l * l * (N - 1)))
    print("# equal loadings by LS: %.7f, robust SE %.7f" % (l, se))
    print("# tr(U Gamma) %.8f tr((U Gamma)^2) %.8f tr(Gamma) %.8f" % (t1, t2, t0))
    print("# scaled / T = 2 / tr %.8f, adjusted / T = tr / tr2 %.8f on %.4f df, robust / T0 = 3 / tr(Gamma) %.8f" %
          (2 / t1, t1 / t2, t1 * t1 / t2, 3 / t0))
    Gi = inverse(G)
    e = [x - l * l for x in r]
    Ge = [sum(Gi[a][b] * e[b] for b in range(3)) for a in range(3)]
    G1 = [sum(Gi[a][b] for b in range(3)) for a in range(3)]
    residual = (N - 1) * (sum(x * y for x, y in zip(e, Ge)) - sum(Ge) ** 2 / sum(G1))
    print("# residual-based %.8f" % residual)
    # AGLS with the three loadings equal (METHOD=AGLS): the minimum of
    # (N - 1)(r - c 1)' Gamma^-1 (r - c 1) over c = l^2 is c = 1'G^-1 r /
    # 1'G^-1 1, with var(c) = 1 / ((N - 1) 1'G^-1 1) from the information
    # and the SE of l = sqrt(c) half of c's over l; its minimum is the
    # residual-based statistic above (df 2), and the independence model
    # (the correlations 0) has (N - 1) r'G^-1 r on 3 df.
    c = sum(G1[a] * r[a] for a in range(3)) / sum(G1)
    ea = [x - c for x in r]
    T = (N - 1) * sum(ea[a] * sum(Gi[a][b] * ea[b] for b in range(3)) for a in range(3))
    T0 = (N - 1) * sum(r[a] * sum(Gi[a][b] * r[b] for b in range(3)) for a in range(3))
    se = math.sqrt(1.0 / ((N - 1) * sum(G1))) / (2 * math.sqrt(c))
    print("# equal loadings by AGLS: %.7f, SE %.7f, chi-square %.6f on 2, independence %.6f on 3" %
          (math.sqrt(c), se, T, T0))


if __name__ == "__main__":
    main()
