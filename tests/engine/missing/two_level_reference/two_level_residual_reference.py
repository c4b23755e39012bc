#!/usr/bin/env python3
"""Offline reference of the residual-based test statistic of a two-level
ML fit with cluster-robust covariance of the saturated estimates, on
twolevel.dat (597 cases, 100 clusters; plain python, no numpy).

The saturated model's parameters are beta = (vech Sigma_W, vech Sigma_B,
mu) (24 values, each off-diagonal element once). With l_g(beta) the
log-likelihood of cluster g (two_level_reference.py's formula, halved and
negated), the saturated estimates' covariance is Gamma = A^-1 B A^-1 / G,
A the average expected information of a cluster (analytic, below) and
B = (1/G) sum_g s_g s_g', s_g = dl_g/dbeta (central differences) at the
saturated maximum. For comparison the statistic is also printed with A
the observed information -(1/G) d2 l / dbeta2 (second differences). With e = beta_sat - beta(model),
Delta = dbeta(model)/dtheta at the model's estimates and V = A B^-1 A,

  T = G e' (V - V Delta (Delta' V Delta)^-1 Delta' V) e,

referred to chi-square on 24 - 20 = 4 degrees of freedom.

A second model takes y1 as a measured regressor at the within level,
y_k = b_k y1 + e_k (k = 2..4): the within one-factor model with phi_w the
variance of y1 and psi1 = 0 (19 parameters, 5 degrees of freedom), the
between model unchanged. Its fit, likelihood-ratio chi-square and
residual-based statistic follow the first model's lines.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import two_level_reference as tl  # noqa: E402

P = tl.P


def unvech(v):
    M = [[0.0] * P for _ in range(P)]
    k = 0
    for i in range(P):
        for j in range(i + 1):
            M[i][j] = M[j][i] = v[k]
            k += 1
    return M


def vech(M):
    return [M[i][j] for i in range(P) for j in range(i + 1)]


def moments(b):
    return unvech(b[0:10]), unvech(b[10:20]), b[20:24]


def loglik(b, clusters):
    return -0.5 * tl.minus_two_log_l(*moments(b), clusters)


def matmul(A, B):
    return [[sum(A[i][k] * B[k][j] for k in range(len(B))) for j in range(len(B[0]))] for i in range(len(A))]


def transpose(A):
    return [list(r) for r in zip(*A)]


def tail(x, df):
    """The chi-square upper tail on df degrees of freedom (closed forms of
    the even and odd cases)."""
    if df % 2 == 0:
        term, total = 1.0, 1.0
        for k in range(1, df // 2):
            term *= x / (2 * k)
            total += term
        return math.exp(-x / 2) * total
    total = math.erfc(math.sqrt(x / 2))
    term = math.sqrt(2 * x / math.pi) * math.exp(-x / 2)
    for k in range(1, (df + 1) // 2):
        total += term
        term *= x / (2 * k + 1)
    return total


def main():
    clusters = tl.read_clusters(os.path.join(HERE, "..", "..", "..", "data", "reference", "twolevel.dat"))
    N = sum(n for n, _, _ in clusters)
    G = len(clusters)
    print("N G", N, G)
    grand = [sum(n * m[k] for n, m, _ in clusters) / N for k in range(P)]
    ts, fs, gs = tl.saturated_fit(clusters)
    SW, SB, mu = tl.saturated(ts)
    bs = vech(SW) + vech(SB) + list(mu)
    print("saturated -2logL %.8f  max |gradient| %.1e" % (fs, gs))
    start = [0.8, 0.6, 0.55, 1.1, 0.5, 0.45, 0.5, 0.5, 1.1, 1.0, 1.0, 0.35, 0.06, 0.1, 0.1, 0.07] + grand
    tm, fm, gm = tl.fit(lambda t: tl.minus_two_log_l(*tl.model(t), clusters), start)
    print("model -2logL %.8f  max |gradient| %.1e" % (fm, gm))
    print("likelihood-ratio chi-square %.8f on 4 degrees of freedom" % (fm - fs))
    d = len(bs)
    h = 1e-5
    scores = []
    for n, m, W in clusters:
        one = [(n, m, W)]
        s = []
        for k in range(d):
            u, v = bs[:], bs[:]
            u[k] += h
            v[k] -= h
            s.append((loglik(u, one) - loglik(v, one)) / (2 * h))
        scores.append(s)
    print("max |sum of scores| %.1e" % max(abs(sum(s[k] for s in scores)) for k in range(d)))
    B = [[sum(s[i] * s[j] for s in scores) / G for j in range(d)] for i in range(d)]
    hh = 1e-4
    A = [[0.0] * d for _ in range(d)]
    for i in range(d):
        for j in range(i, d):
            def f(a, c):
                x = bs[:]
                x[i] += a
                x[j] += c
                return loglik(x, clusters)
            v = (f(hh, hh) - f(hh, -hh) - f(-hh, hh) + f(-hh, -hh)) / (4 * hh * hh)
            A[i][j] = A[j][i] = -v / G
    # The expected information of a cluster, averaged: with C = Sigma_W +
    # n Sigma_B, (n - 1)/2 tr(Sigma_W^-1 dW Sigma_W^-1 dW) + 1/2 tr(C^-1 dC
    # C^-1 dC) + n dmu' C^-1 dmu, dW, dC, dmu those of the unit changes of
    # beta.
    units = []
    for k in range(d):
        x = [0.0] * d
        x[k] = 1.0
        units.append(moments(x))
    iW, _ = tl.inverse_and_logdet(SW)

    def tr(X, Y):
        return sum(X[a][c] * Y[c][a] for a in range(P) for c in range(P))

    E = [[0.0] * d for _ in range(d)]
    PW = [matmul(iW, u[0]) for u in units]
    for n, _, _ in clusters:
        C = [[SW[i][j] + n * SB[i][j] for j in range(P)] for i in range(P)]
        iC, _ = tl.inverse_and_logdet(C)
        PC = [matmul(iC, [[u[0][a][c] + n * u[1][a][c] for c in range(P)] for a in range(P)]) for u in units]
        for i in range(d):
            for j in range(d):
                mi, mj = units[i][2], units[j][2]
                E[i][j] += ((n - 1) / 2 * tr(PW[i], PW[j]) + 0.5 * tr(PC[i], PC[j]) +
                            n * sum(mi[a] * iC[a][c] * mj[c] for a in range(P) for c in range(P))) / G
    print("max |observed - expected information| %.1e" % max(abs(A[i][j] - E[i][j]) for i in range(d) for j in range(d)))
    iB, _ = tl.inverse_and_logdet(B)

    def statistic(t, model, derivatives, df, infos):
        SWm, SBm, mum = model(t)
        e = [a - b for a, b in zip(bs, vech(SWm) + vech(SBm) + list(mum))]
        Delta = transpose([vech(dw) + vech(db) + list(dm) for dw, db, dm in derivatives(t)])  # 24 x q
        for name, info in infos:
            V = matmul(matmul(info, iB), info)
            VD = matmul(V, Delta)
            iI, _ = tl.inverse_and_logdet(matmul(transpose(Delta), VD))
            R = [[V[i][j] - x for j, x in enumerate(row)]
                 for i, row in enumerate(matmul(matmul(VD, iI), transpose(VD)))]
            T = G * sum(e[i] * R[i][j] * e[j] for i in range(d) for j in range(d))
            print("residual-based statistic (%s information) %.8f on %d degrees of freedom, tail %.8f" %
                  (name, T, df, tail(T, df)))

    statistic(tm, tl.model, tl.model_derivatives, 4, (("observed", A), ("expected", E)))

    # The second model: the factor model's parameters with psi1 (place 4)
    # held at 0.
    def full(t):
        return t[0:4] + [0.0] + t[4:]

    def model_r(t):
        return tl.model(full(t))

    def derivatives_r(t):
        D = tl.model_derivatives(full(t))
        return D[0:4] + D[5:]

    start_r = start[0:4] + start[5:]
    tr_, fr, gr = tl.fit(lambda t: tl.minus_two_log_l(*model_r(t), clusters), start_r)
    print("regression model -2logL %.8f  max |gradient| %.1e" % (fr, gr))
    print("regression model likelihood-ratio chi-square %.8f on 5 degrees of freedom, tail %.8f" %
          (fr - fs, tail(fr - fs, 5)))
    names = ["b2", "b3", "b4", "var_y1", "e2", "e3", "e4", "bb2", "bb3", "bb4", "phi_b", "d1", "d2", "d3", "d4",
             "mu1", "mu2", "mu3", "mu4"]
    print("regression model estimates", " ".join("%s %.8f" % (n, v) for n, v in zip(names, tr_)))
    statistic(tr_, model_r, derivatives_r, 5, (("expected", E),))


if __name__ == "__main__":
    main()
