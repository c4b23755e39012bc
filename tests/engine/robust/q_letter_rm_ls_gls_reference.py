#!/usr/bin/env python3
"""Offline reference of the LM test of the model the RM1Q command
generates in an RM analysis by LS and by GLS (the twelve cases f30, the
order V1, V3, V2, V4; rm_generated_lm_zavcalc_test.cpp).

The fit, the information, the score, the bordered inverse and the
candidates' tests r^2 / v are q_letter_reference.py's lm_q (the raw
moments C = s + m m' and the means m, the intercepts tied to the factors'
variances, (E1,E1) = 0), with the GLS function of a mean structure:
1/2 tr(((C - Sigma) C^-1)^2) + e' C^-1 e, the weight the inverse of the
analysed raw moments held for both parts (e the mean residuals); the
information (n - 1)/2 (tr(W Sigma_a W Sigma_b) + 2 mu_a' W mu_b) and the
score as lm_q forms them with W = C^-1 (LS: W = I).

The constraints' tests: by GLS on the information, lambda^2 / (P I P')_jj
(lm_q's); by LS on the LS route's normal-theory sandwich as for the other
models of an RM analysis (rm_chain_ls_reference.py): V = P M P', M = w^2
G Gamma G' / (n - 1), w = (n - 1)/2, G = -2 W_LS D the LS gradient's
derivative in the analysed moments (the raw moments' pairs with weight
1/2 on a variance and 1 on a covariance, then the means with weight 1),
Gamma the Kronecker square A_ik A_jl + A_il A_jk of the model's moment
matrix at the LS estimates, A = [Sigma-hat 0; 0 1] (the means fitted
apart, the constant last). A constraint is not tested where V_jj is not
above 1e-9 of the largest. Then the forward steps over the tested ones
(one whose variance given those before it is not above the run's
tolerance of its own passed over), each step's joint test.

Run as: q_letter_rm_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
from q_letter_reference import F30, analysed, inverse, lm_q, mul, p, q_model, starts, trace  # noqa: E402

ORDER = [0, 2, 1, 3]  # the run's fitting order RM=FR computes: V1, V3, V2, V4
plain_fit = ql.fit_function


def mean_structure_fit(method, sig, C, d):
    """GLS of a mean structure: the weight C^-1 on the moments and on the
    mean residuals d; LS and ML as q_letter_reference.py forms them."""
    if method != "GLS":
        return plain_fit(method, sig, C, d)
    W = inverse(C)
    E = mul([[C[i][j] - sig[i][j] for j in range(p)] for i in range(p)], W)
    return 0.5 * trace(mul(E, E)) + sum(d[i] * W[i][j] * d[j] for i in range(len(d)) for j in range(len(d)))


ql.fit_function = mean_structure_fit


def released(r, method):
    """The constraints' tests (LS on the normal-theory sandwich, GLS on
    the information) and their forward steps."""
    n = len(F30)
    nf, rows, I, s, t, sig, d = r["nf"], r["rows"], r["I"], r["s"], r["t"], r["sig"], r["d"]
    mean = q_model(1, ORDER, True)["mean"]
    dm = []
    for a in range(nf):
        up, dn = t[:], t[:]
        up[a] += 1e-6
        dn[a] -= 1e-6
        dm.append([(x - y) / 2e-6 for x, y in zip(mean(up), mean(dn))])
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]
    G = [[-2.0 * (0.5 if i == j else 1.0) * d[a][i][j] for i, j in pairs] + [-2.0 * v for v in dm[a]]
         for a in range(nf)]
    A = [sig[i] + [0.0] for i in range(p)] + [[0.0] * p + [1.0]]
    idx = pairs + [(i, p) for i in range(p)]
    GN = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in idx] for i, j in idx]
    GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    M = [[w * w * GG[a][b] / (n - 1) for b in range(nf)] for a in range(nf)] if method == "LS" else I
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [row[a] for row in rows] for a in range(nf)] +
                 [row + [0.0] * nr for row in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(row[a] * s[a] for a in range(nf)) for row in P]
    V = [[sum(r1[a] * M[a][b] * r2[b] for a in range(nf) for b in range(nf)) for r2 in P] for r1 in P]
    top = max(abs(V[j][j]) for j in range(nr))
    print("  the constraints on the %s:" % ("LS sandwich (the run's; lm_q's above are on the information)"
                                            if method == "LS" else "information"))
    tested = []
    for j in range(nr):
        if V[j][j] <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (j + 1, V[j][j]))
        else:
            tested.append(j)
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    # The forward steps over every tested constraint: each adds the one
    # that raises lambda_S' V_SS^-1 lambda_S the most; one whose variance
    # given those before it is not above the run's tolerance of its own
    # (V is singular: constraints 2 and 8, 3 and 10 have the same rows in
    # P) is passed over.
    tol = max(min(0.01, 0.5e-6 * (nf + len(r["names"])) * nr), 1e-6)

    def joint(S_):
        *chosen, j = S_
        if chosen:
            Ci = inverse([[V[a][b] for b in chosen] for a in chosen])
            rest = V[j][j] - sum(V[j][a] * Ci[x][y] * V[b][j] for x, a in enumerate(chosen)
                                 for y, b in enumerate(chosen))
            if rest <= tol * V[j][j]:
                return float("-inf")
        Vi = inverse([[V[a][b] for b in S_] for a in S_])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
    chosen, last = [], 0.0
    while True:
        best = max(((joint(chosen + [j]), j) for j in tested if j not in chosen), default=None)
        if best is None or best[0] == float("-inf"):
            break
        chosen.append(best[1])
        print("  STEP %d CONSTR %d %.6f increment %.6f" % (len(chosen), best[1] + 1, best[0], best[0] - last))
        last = best[0]
    return dict(lam=lam, V=V, tested=tested, nf=nf, count=nf + len(r["names"]))


if __name__ == "__main__":
    C, m = analysed("RM", F30)
    for method in ("LS", "GLS"):
        released(lm_q(1, method, F30, ORDER, starts(1, C, m, ORDER), "RM"), method)
