#!/usr/bin/env python3
"""Offline reference of the LM test after AGLS of a correlation structure
with means (ANALYSIS=CM): the hs9 model (three correlated factors of
variance 1, each test loading on one factor, every test with a free
intercept) fitted to the 36 sample correlations and the 9 means of hs9.dat,
with the intercepts of V8 and V9 equal.

Plain python (no numpy). The weight is agls_correlation_means_reference.py's
(Gamma of (r, m), divisor N: the correlations' Steiger-Hakstian block, their
rows against the means by the delta method on the third moments, the
means' covariance block). Gauss-Newton minimises F = e' Gamma^-1 e,
e = (r - rho, mean - mu), over the 9 loadings, 3 factor correlations and 8
intercepts (mu8 = mu9) to a step below 1e-13; T = (N - 1) F. The test: with
n = N - 1, g = Delta' Gamma^-1 e and I = Delta' Gamma^-1 Delta over the
model's parameters and the candidates (the 18 cross loadings, which move
the correlations alone; releasing the constraint frees mu9 from mu8, a
column of the mean of V9 alone), each candidate's n g_c^2 / v and change
g_c / v, g_c and v its gradient and information conditional on the model's
20 parameters (the constraint's change is that of mu8 - mu9, -g_c / v);
then the stepwise test over the cross loadings significant alone (as
lm_agls_correlation_reference.py).
Run as: lm_agls_correlation_means_reference.py [path of hs9.dat]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
import agls_correlation_reference as agls  # noqa: E402
from agls_correlation_means_reference import joint_gamma  # noqa: E402
from lm_agls_correlation_reference import stepwise  # noqa: E402


def main():
    N, mean, m2, sd, U, R = agls.sample(sys.argv[1] if len(sys.argv) > 1 else None)
    p = len(mean)
    pairs = [(i, j) for i in range(p) for j in range(i)]
    q = len(pairs)
    n = q + p
    W = agls.inverse(joint_gamma(N, m2, sd, U, R, pairs))
    observed = [R[i][j] for (i, j) in pairs] + mean
    factor = [i // 3 for i in range(p)]
    fpairs = [(1, 0), (2, 0), (2, 1)]
    cross = [(i, f) for i in range(p) for f in range(3) if f != factor[i]]
    # 9 loadings, 3 factor correlations, the intercepts mu1..mu8 (mu9 = mu8),
    # then the candidates: the cross loadings and mu9's own shift.
    k = 20
    npar = k + len(cross) + 1

    def phi(t, f, g):
        return 1.0 if f == g else t[9 + fpairs.index((max(f, g), min(f, g)))]

    def moments_and_delta(t):
        lam = [[0.0] * 3 for _ in range(p)]
        for i in range(p):
            lam[i][factor[i]] = t[i]
        for c, (i, f) in enumerate(cross):
            lam[i][f] = t[k + c]

        def at(v, f):
            return v if f == factor[v] else k + cross.index((v, f))

        mom, D = [], []
        for (i, j) in pairs:
            mom.append(sum(lam[i][f] * phi(t, f, g) * lam[j][g] for f in range(3) for g in range(3)))
            d = [0.0] * npar
            for f in range(3):
                d[at(i, f)] += sum(phi(t, f, g) * lam[j][g] for g in range(3))
                d[at(j, f)] += sum(lam[i][g] * phi(t, g, f) for g in range(3))
            for x, (f, g) in enumerate(fpairs):
                d[9 + x] += lam[i][f] * lam[j][g] + lam[i][g] * lam[j][f]
            D.append(d)
        for v in range(p):
            d = [0.0] * npar
            d[12 + min(v, 7)] = 1.0
            if v == 8:
                d[npar - 1] = 1.0
            mom.append(t[12 + min(v, 7)] + (t[npar - 1] if v == 8 else 0.0))
            D.append(d)
        return mom, D

    theta = [0.7] * 9 + [0.4, 0.4, 0.4] + mean[:8] + [0.0] * (npar - k)
    theta = agls.gauss_newton(observed, W, moments_and_delta, theta, k)
    mom, D = moments_and_delta(theta)
    e = [observed[x] - mom[x] for x in range(n)]
    We = [sum(W[x][y] * e[y] for y in range(n)) for x in range(n)]
    print("# AGLS T %.6f on %d df" % ((N - 1) * sum(e[x] * We[x] for x in range(n)), n - k))
    print("# mu8 = mu9 %.6f" % theta[19])
    WD = [[sum(W[x][y] * D[y][c] for y in range(n)) for c in range(npar)] for x in range(n)]
    I = [[sum(D[x][b] * WD[x][c] for x in range(n)) for c in range(npar)] for b in range(npar)]
    g = [sum(D[x][b] * We[x] for x in range(n)) for b in range(npar)]
    print("# max |g| of the model's parameters %.2e" % max(abs(v) for v in g[:k]))
    IFi = agls.inverse([row[:k] for row in I[:k]])
    m = npar - k
    C = [[I[k + a][k + b] - sum(I[k + a][u] * IFi[u][v] * I[v][k + b] for u in range(k) for v in range(k))
          for b in range(m)] for a in range(m)]
    gc = [g[k + a] - sum(I[k + a][u] * IFi[u][v] * g[v] for u in range(k) for v in range(k)) for a in range(m)]
    names = ["V%d,F%d" % (i + 1, f + 1) for (i, f) in cross]
    chi = []
    print("# candidate chi-square change")
    for a, nm in enumerate(names):
        chi.append((N - 1) * gc[a] ** 2 / C[a][a])
        print("%-6s %.6f %.6f" % (nm, chi[-1], gc[a] / C[a][a]))
    c = m - 1
    print("CONSTR 1 %.6f %.6f" % ((N - 1) * gc[c] ** 2 / C[c][c], -gc[c] / C[c][c]))
    stepwise([row[:c] for row in C[:c]], gc[:c], chi, N - 1, names, agls.inverse)


if __name__ == "__main__":
    main()
