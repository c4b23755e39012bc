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
lm_agls_correlation_reference.py). Beside the cross loadings F3's mean is a
candidate (mu_v += lambda_v kappa3 for V7-V9).

ml, gls, ls: the same model fitted by the normal-theory function of the
central correlations and the means (agls_correlation_means_reference.py's
normal_terms and normal_fit, W = P^-1, R^-1 or I); g = -dF/2 and I = H/2
(H its Gauss-Newton matrix) in the place of the AGLS gradient and
information, so that each test is (N - 1)/2 dF_c^2 / H_cc conditional on
the model. With LS the constraint's multiplier takes its sandwich
covariance n g_c^2 / (L M L')_cc, L = [I, -I_cF I_FF^-1], M = J Gamma_N J'
with J the derivatives of g in the residual correlations and means
(residual_jacobian) and Gamma_N their normal-theory covariance at the
model (the correlations' at P, P that of the means).
ml-robust, gls-robust, ls-robust: also the robust tests with M = J Gamma J',
Gamma the joint covariance of the sample correlations and means
(joint_gamma), and the robust stepwise test over the candidates
significant by the normal-theory test (steps near a singular set, as V7
to V9 on F1 beside phi31, are not to be trusted).
Run as: lm_agls_correlation_means_reference.py [agls] [path of hs9.dat]
    or: lm_agls_correlation_means_reference.py ml|gls|ls[-robust] [path]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'estimation'))
import agls_correlation_reference as agls  # noqa: E402
from agls_correlation_means_reference import joint_gamma, matmul, normal_correlations_gamma, normal_fit  # noqa: E402
from agls_correlation_means_reference import normal_terms  # noqa: E402
from lm_agls_correlation_reference import stepwise  # noqa: E402


def residual_jacobian(R, pairs, mom, D, how):
    """J (one row per column of D) of the normal-theory gradient
    g = -dF/2 (normal_terms) in the residuals (r - rho, mean - mu), W and C
    held at the model: J_k,ab = (W D_k W)_ab - W_ab [(C x_k)_a + (C x_k)_b]
    for the correlation r_ab, J_k,v = (W dmu_k)_v for the mean of v."""
    p, q, k_par = len(R), len(pairs), len(D[0])
    P = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    for x, (i, j) in enumerate(pairs):
        P[i][j] = P[j][i] = mom[x]
    identity = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
    if how == 'ls':
        W, C = identity, [[0.5 * v for v in row] for row in identity]
    else:
        V = P if how == 'ml' else R
        W = agls.inverse(V)
        C = agls.inverse([[W[i][j] * V[i][j] + identity[i][j] for j in range(p)] for i in range(p)])
    J = []
    for k in range(k_par):
        Dk = [[0.0] * p for _ in range(p)]
        for x, (i, j) in enumerate(pairs):
            Dk[i][j] = Dk[j][i] = D[x][k]
        WDW = matmul(matmul(W, Dk), W)
        xk = [sum(Dk[i][j] * W[j][i] for j in range(p)) for i in range(p)]
        Cx = [sum(C[i][j] * xk[j] for j in range(p)) for i in range(p)]
        row = [WDW[a][b] - W[a][b] * (Cx[a] + Cx[b]) for (a, b) in pairs]
        row += [sum(W[v][u] * D[q + u][k] for u in range(p)) for v in range(p)]
        J.append(row)
    return J


def main(how='agls', path=None, robust=False):
    N, mean, m2, sd, U, R = agls.sample(path)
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
    # then the candidates: the cross loadings, F3's mean kappa3 (mu_v +=
    # lambda_v kappa3 for V7-V9) and mu9's own shift.
    k = 20
    npar = k + len(cross) + 2
    kappa3 = npar - 2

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
            mu = t[12 + min(v, 7)] + (t[npar - 1] if v == 8 else 0.0)
            if factor[v] == 2:
                d[kappa3] = lam[v][2]
                d[at(v, 2)] += t[kappa3]
                mu += lam[v][2] * t[kappa3]
            mom.append(mu)
            D.append(d)
        return mom, D

    theta = [0.7] * 9 + [0.4, 0.4, 0.4] + mean[:8] + [0.0] * (npar - k)
    if how == 'agls':
        theta = agls.gauss_newton(observed, W, moments_and_delta, theta, k)
        mom, D = moments_and_delta(theta)
        e = [observed[x] - mom[x] for x in range(n)]
        We = [sum(W[x][y] * e[y] for y in range(n)) for x in range(n)]
        print("# AGLS T %.6f on %d df" % ((N - 1) * sum(e[x] * We[x] for x in range(n)), n - k))
        WD = [[sum(W[x][y] * D[y][c] for y in range(n)) for c in range(npar)] for x in range(n)]
        I = [[sum(D[x][b] * WD[x][c] for x in range(n)) for c in range(npar)] for b in range(npar)]
        g = [sum(D[x][b] * We[x] for x in range(n)) for b in range(npar)]
    else:
        # F's gradient and Hessian in the AGLS form's terms: g = -dF/2 and
        # I = H/2 give (N - 1) g^2 / I = (N - 1)/2 dF^2 / H.
        theta = normal_fit(R, mean, pairs, moments_and_delta, theta, k, how)
        F, dF, H = normal_terms(R, mean, pairs, *moments_and_delta(theta), how)
        print("# %s F %.9f on %d df" % (how.upper(), F, n - k))
        g = [-0.5 * v for v in dF]
        I = [[0.5 * v for v in row] for row in H]
        mom, D = moments_and_delta(theta)
        J = residual_jacobian(R, pairs, mom, D, how)
        if robust:
            G = joint_gamma(N, m2, sd, U, R, pairs)
        else:
            # The normal-theory covariance of the correlations and means at
            # the model (P that of the means): the LS sandwich's middle.
            P = [[1.0 if i == j else 0.0 for j in range(p)] for i in range(p)]
            for x, (i, j) in enumerate(pairs):
                P[i][j] = P[j][i] = mom[x]
            G = [row + [0.0] * p for row in normal_correlations_gamma(P, pairs)] + [[0.0] * q + row for row in P]
        GJ = [[sum(G[x][y] * J[c][y] for y in range(n)) for c in range(npar)] for x in range(n)]
        middle = [[sum(J[b][x] * GJ[x][c] for x in range(n)) for c in range(npar)] for b in range(npar)]
    print("# mu8 = mu9 %.6f" % theta[19])
    print("# the estimates " + " ".join("%.6f" % v for v in theta[:k]))
    print("# max |g| of the model's parameters %.2e" % max(abs(v) for v in g[:k]))
    IFi = agls.inverse([row[:k] for row in I[:k]])
    m = npar - k
    C = [[I[k + a][k + b] - sum(I[k + a][u] * IFi[u][v] * I[v][k + b] for u in range(k) for v in range(k))
          for b in range(m)] for a in range(m)]
    gc = [g[k + a] - sum(I[k + a][u] * IFi[u][v] * g[v] for u in range(k) for v in range(k)) for a in range(m)]
    names = ["V%d,F%d" % (i + 1, f + 1) for (i, f) in cross] + ["F3,V999"]
    chi = []
    print("# candidate chi-square change")
    for a, nm in enumerate(names):
        chi.append((N - 1) * gc[a] ** 2 / C[a][a])
        print("%-6s %.6f %.6f" % (nm, chi[-1], gc[a] / C[a][a]))
    c = m - 1
    print("CONSTR 1 %.6f %.6f" % ((N - 1) * gc[c] ** 2 / C[c][c], -gc[c] / C[c][c]))
    if how != 'agls':
        # L = [I, -I_cF I_FF^-1] over the candidates: the robust test
        # n g_c^2 / (L M L')_cc, its change g_c / (L M L')_cc, and the
        # stepwise robust test over the candidates significant by the
        # normal-theory test.
        Lc = [[sum(I[k + a][u] * IFi[u][v] for u in range(k)) for v in range(k)] for a in range(m)]

        def cond(a, b):
            return (middle[k + a][k + b] - sum(Lc[a][u] * middle[u][k + b] for u in range(k))
                    - sum(Lc[b][u] * middle[k + a][u] for u in range(k))
                    + sum(Lc[a][u] * middle[u][v] * Lc[b][v] for u in range(k) for v in range(k)))

        Mc = [[cond(a, b) for b in range(m)] for a in range(m)]
        if not robust:
            # The constraint's test of an LS solution takes the sandwich
            # covariance of its multiplier, with the normal-theory middle.
            if how == 'ls':
                print("# the multiplier's sandwich: CONSTR 1 %.6f %.6f"
                      % ((N - 1) * gc[c] ** 2 / Mc[c][c], -gc[c] / Mc[c][c]))
            stepwise([row[:c] for row in C[:c]], gc[:c], chi, N - 1, names, agls.inverse)
            return
        print("# robust chi-square change")
        for a in range(m):
            sign = -1.0 if a == c else 1.0
            print("%-8s %.6f %.6f" % (names[a] if a < c else "CONSTR 1", (N - 1) * gc[a] ** 2 / Mc[a][a],
                                      sign * gc[a] / Mc[a][a]))
        carried = [a for a in range(c) if chi[a] > 3.841459]
        chosen = []
        while len(chosen) < len(carried):
            best = None
            for a in carried:
                if a in chosen:
                    continue
                A = chosen + [a]
                Vi = agls.inverse([[Mc[x][y] for y in A] for x in A])
                t = (N - 1) * sum(gc[x] * Vi[u][v] * gc[y] for u, x in enumerate(A) for v, y in enumerate(A))
                if best is None or t > best[0]:
                    best = (t, a)
            chosen.append(best[1])
            print("robust step %d %-6s %.6f" % (len(chosen), names[best[1]], best[0]))
    stepwise([row[:c] for row in C[:c]], gc[:c], chi, N - 1, names, agls.inverse)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1].split('-')[0] in ('ml', 'gls', 'ls'):
        main(sys.argv[1].split('-')[0], sys.argv[2] if len(sys.argv) > 2 else None, sys.argv[1].endswith('-robust'))
    else:
        args = [a for a in sys.argv[1:] if a != 'agls']
        main('agls', args[0] if args else None)
