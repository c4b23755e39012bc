#!/usr/bin/env python3
"""Offline reference of the LM test of hs9_cfa_mlmiss (MISSING=ML).

Plain python (no numpy). The model at the estimates and the means of an
independent SEM program (hs9_cfa_mlmiss.estimates.csv, .means.csv); the
cases of hs9_miss7.dat ("*" missing) grouped by their patterns of observed
variables o. For a pattern with n_p cases, W = Sigma_oo^-1 and
E = sum (x_o - mu_o)(x_o - mu_o)':
    score s_k = 1/2 tr[(W E W - n_p W) dSigma_k,oo]   (d ln L / d theta_k)
    info I_ab = n_p/2 tr[W dSigma_a,oo W dSigma_b,oo] (expected information)
summed over the patterns (the means are saturated; their cross block with
the covariance parameters is zero in the expected information). For each
fixed loading k: v = I_kk - I_kF I_FF^-1 I_Fk, LM = s_k^2 / v,
change = s_k / v, standardized change = change / sqrt(Sigma_vv) (the
factor variances are 1). Prints "V,F LM change standardized", then the
forward steps "step k V,F joint increment".
With the argument "moment" the model is the one of the moment structure
(V999 with a free intercept of every variable, the factor means 0): the
intercepts join the free parameters at the means, and each pattern adds
to the score of a parameter n_p dmu_o' W (xbar_o - mu_o) and to the
information n_p dmu_a,o' W dmu_b,o (dmu the unit vector of an intercept,
0 for the covariance parameters, whose cross block with the intercepts is
zero).
lm_wald_zavcalc_test.cpp holds its output.
"""
import csv
import sys

from lm_groups_reference import D, dsig, inv, mm, model, sigma, tr


def main():
    est = [dict(r, group='1') for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.estimates.csv'))]
    L, P, psi = model(est, 1)
    kinds = {'path': 'path', 'covariance': 'fcov', 'variance': 'evar'}
    free = [(kinds[r['kind']], int(r['first'][1:]) - 1, int(r['second'][1:]) - 1) for r in est]
    mu = [float(r['est']) for r in csv.DictReader(open(D + 'hs9_cfa_mlmiss.means.csv'))]
    cand = [('path', v, f) for f in range(3) for v in range(9) if L[v][f] == 0.0]
    S = sigma(L, P, psi)
    moment = sys.argv[1:] == ['moment']
    means = [('mean', v, v) for v in range(9)] if moment else []
    free += means
    pars = free + cand
    zero = [[0.0] * 9 for _ in range(9)]
    dS = [zero if q[0] == 'mean' else dsig(L, P, q) for q in pars]
    dmu = [[1.0 if q[0] == 'mean' and j == q[1] else 0.0 for j in range(9)] for q in pars]
    patterns = {}
    for line in open(D + 'hs9_miss7.dat'):
        if not line.strip():
            continue
        x = line.split()
        o = tuple(j for j in range(9) if x[j] != '*')
        e = [float(x[j]) - mu[j] for j in o]
        n, E, T = patterns.get(o, (0, [[0.0] * len(o) for _ in o], [0.0] * len(o)))
        patterns[o] = (n + 1, [[E[i][j] + e[i] * e[j] for j in range(len(o))] for i in range(len(o))],
                       [T[i] + e[i] for i in range(len(o))])
    K = len(pars)
    s, I = [0.0] * K, [[0.0] * K for _ in range(K)]
    for o, (n, E, T) in patterns.items():
        W = inv([[S[i][j] for j in o] for i in o])
        A = mm(mm(W, E), W)
        A = [[A[i][j] - n * W[i][j] for j in range(len(o))] for i in range(len(o))]
        WD = [mm(W, [[d[i][j] for j in o] for i in o]) for d in dS]
        # T = n_p (xbar_o - mu_o); Wm_a = W dmu_a,o.
        Wm = [[sum(W[i][j] * dmu[a][o[j]] for j in range(len(o))) for i in range(len(o))] for a in range(K)]
        for a in range(K):
            s[a] += 0.5 * tr(A, [[dS[a][i][j] for j in o] for i in o])
            s[a] += sum(Wm[a][i] * T[i] for i in range(len(o)))
            for b in range(a + 1):
                I[a][b] += 0.5 * n * tr(WD[a], WD[b])
                I[a][b] += n * sum(Wm[a][i] * dmu[b][o[i]] for i in range(len(o)))
                I[b][a] = I[a][b]
    F = len(free)
    IFF = inv([r[:F] for r in I[:F]])
    # The candidates' information and score given the free parameters.
    C = [[I[k][l] - sum(I[k][i] * IFF[i][j] * I[j][l] for i in range(F) for j in range(F))
          for l in range(F, K)] for k in range(F, K)]
    g = [s[k] - sum(I[k][i] * IFF[i][j] * s[j] for i in range(F) for j in range(F)) for k in range(F, K)]
    name = ['V%d,F%d' % (pars[k][1] + 1, pars[k][2] + 1) for k in range(F, K)]
    for c in range(K - F):
        a = pars[F + c][1]
        v = C[c][c]
        print('%s %.6f %.6f %.6f' % (name[c], g[c] ** 2 / v, g[c] / v, g[c] / v / S[a][a] ** 0.5))

    # Forward steps among the candidates significant alone (LM > 3.841459,
    # p <= .05 on 1 df): each adds the one that raises the joint statistic
    # g_A' C_AA^-1 g_A most; stop before an increment with p > .05.
    def joint(A):
        M = inv([[C[i][j] for j in A] for i in A])
        return sum(g[i] * M[x][y] * g[j] for x, i in enumerate(A) for y, j in enumerate(A))

    chosen, total = [], 0.0
    pool = [c for c in range(K - F) if g[c] ** 2 / C[c][c] > 3.841459]
    while pool:
        best = max(pool, key=lambda c: joint(chosen + [c]))
        t = joint(chosen + [best])
        if t - total <= 3.841459:
            break
        chosen.append(best)
        pool.remove(best)
        print('step %d %s %.6f %.6f' % (len(chosen), name[best], t, t - total))
        total = t


if __name__ == '__main__':
    main()
