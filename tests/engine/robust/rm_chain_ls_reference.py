#!/usr/bin/env python3
"""Offline reference of the LM test of releasing the constraints the RM2
and RM3 commands generate in an RM analysis by LS without ROBUST (D10,
RM=FR, the order V3, V1, V2; ra_robust_zavcalc_test.cpp).

The multipliers' covariance is the LS sandwich V = P M P' over the
bordered inverse's constraint rows P, lambda = P s, LM = lambda_j^2 /
V_jj, change lambda_j / V_jj, with M = w^2 G Gamma G' / (n - 1), w = (n -
1) / 2, G = -2 W D the LS gradient's expected derivative in the analysed
moments (the raw moments, then the means; W the LS weight, D their
derivatives) and Gamma their normal-theory covariance (n times it)
A_ik A_jl + A_il A_jk over the augmented pairs (i, j), (k, l), the
constant last, its own moment left out: the Kronecker square of the
group's moment matrix A at the LS estimates as the estimation holds it,
the model's matrix of the moments (Sigma-hat, the fitted L Phi L' of the
raw moments' block) with no moments of the variables with the constant
(the means are fitted apart) and 1 for the constant. So a mean's
variance is Sigma-hat_ii, and the means are uncorrelated with the
moments.

The fit, the parameters, the candidates and the constraints' rows are
those of observed_cvrm_robust_reference.py's rm_chain_group (beside this
file). A variance the LS fit leaves at its bound 0 (F2's, RM3: E2's) is
taken free at 0, as the estimation's final sweep has it.

For comparison the same test with the model's means in A's last column
(then A is not positive definite, A_ii below mu_i^2, and V has negative
diagonals: not testable) and with the sample's augmented moment matrix.

Run as: rm_chain_ls_reference.py [2|3 ...]
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import observed_cvrm_robust_reference as ref  # noqa: E402
from observed_cvrm_robust_reference import (D10, analysed, expected_bread, fit_function, grad, inverse,  # noqa: E402
                                            mul, p, pairs, q)


def ls_group(cases, order, form, bound, moments):
    """I, s and the LS sandwich's middle M over the 2p variances and
    intercepts and the candidates at rm_chain_group's LS fit, the bound
    variances free at 0; `moments` "model" (the estimation's A), "means"
    (A with the model's means) or "sample"."""
    n = len(cases)
    m, s_, S, obs = analysed("RM", cases)
    cands, _, nf, sigma, mean = ref.rm_chain_model(order, form)
    count = nf + len(cands)

    def F(t, x):
        return fit_function("LS", sigma(t), x, [x[q + i] - mu for i, mu in enumerate(mean(t))])
    e = ref.rm_chain_group("LS", cases, order, form, bound)
    values = iter(e["theta"])
    t0 = [0.0 if a in bound else next(values) for a in range(nf)] + [0.0] * len(cands)
    w = (n - 1) / 2.0
    eye = [[float(i == j) for j in range(p)] for i in range(p)]
    B, WID = expected_bread(sigma, t0, count, eye, mean)
    I = [[w * v for v in row] for row in B]
    sc = [-w * v for v in grad(lambda t: F(t, obs), t0)]
    G = [[-2.0 * WID[x][a] for x in range(len(obs))] for a in range(count)]
    block, cross = {"model": (sigma(t0), [0.0] * p), "means": (sigma(t0), mean(t0)), "sample": (S, m)}[moments]
    A = [block[i] + [cross[i]] for i in range(p)] + [cross + [1.0]]
    idx = pairs + [(i, p) for i in range(p)]
    GN = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in idx] for i, j in idx]
    GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    # The constraints' rows over every variance and intercept (those
    # rm_chain_group forms before it drops a bound variance's column).
    rows = ref.rm_chain_group("LS", cases, order, form)["rows"]
    return I, sc, M, rows, nf, e, t0[:nf]


def released(cases, order, form, bound, moments):
    I, sc, M, rows, nf, e, theta = ls_group(cases, order, form, bound, moments)
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * nr for r in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(r[a] * sc[a] for a in range(nf)) for r in P]
    V = [[sum(r1[a] * M[a][b] * r2[b] for a in range(nf) for b in range(nf)) for r2 in P] for r1 in P]
    print("RM%d LS, A %s, T %.6f, estimates %s" % (form, moments, e["T"], " ".join("%.6f" % v for v in theta)))
    for j in range(nr):
        if V[j][j] <= 0.0:
            print("  CONSTR %d not testable (V %.6g)" % (j + 1, V[j][j]))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    if all(V[j][j] > 0.0 for j in range(nr)):
        # The forward steps: each adds the constraint that raises
        # lambda_S' V_SS^-1 lambda_S the most; one whose variance given
        # those before it is not above 1e-6 of its own (V is singular)
        # ends them.
        chosen, steps = [], []
        while len(chosen) < nr:
            best = None
            for j in range(nr):
                if j in chosen:
                    continue
                S_ = chosen + [j]
                if chosen:
                    Ci = inverse([[V[a][b] for b in chosen] for a in chosen])
                    rest = V[j][j] - sum(V[j][a] * Ci[x][y] * V[b][j] for x, a in enumerate(chosen)
                                         for y, b in enumerate(chosen))
                    if rest <= 1e-6 * V[j][j]:
                        continue
                Vi = inverse([[V[a][b] for b in S_] for a in S_])
                value = sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
                if best is None or value > best[1]:
                    best = (j, value)
            if best is None:
                break
            chosen.append(best[0])
            steps.append("CONSTR %d %.6f" % (best[0] + 1, best[1]))
        print("  steps " + ", ".join(steps))


if __name__ == "__main__":
    forms = [int(a) for a in sys.argv[1:] if a in ("2", "3")] or [2, 3]
    order = [2, 0, 1]  # D10's fitting order RM=FR computes: V3, V1, V2
    for form in forms:
        for moments in ("model", "means", "sample"):
            # By LS F2's (RM3: E2's) variance ends at its bound 0.
            released(D10, order, form, (1,), moments)
