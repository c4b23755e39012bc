#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q and RM2Q
generate in an RM analysis by ML,ROBUST with SE=OBSERVED
(rm_generated_lm_zavcalc_test.cpp), one group: the constraints' multipliers'
robust variances P M P' with the bread the Hessian of the fit function.

q_letter_reference.py's RM fit of the twelve cases f30 (the order V1,
V3, V2, V4), I = (n - 1)/2 times rm_q_exact_hessian_reference.py's
closed-form Hessian, P the constraint rows of the bordered inverse of I
over the free parameters, M rm_q_robust_reference.py's middle matrix
(the raw moments' and means' Gamma, the gradient's derivative in its
observed form, as the estimation's robust statistics take it with the
observed information: the mean rows gain -2 A S_a A e, e the mean
residuals); lambda = P s, each constraint's lambda^2 / (P M P')_jj, the
forward steps by rm_q_robust_reference.py's tested_steps; then the
candidates of significant normal-theory test (on the Hessian) held by
unit rows after the constraints, their tests and steps the same way.
Run as: rm_q_robust_observed_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402
import q_letter_more_reference as qm  # noqa: E402
from cvrm_groups_reference import inverse, mul  # noqa: E402

p = ql.p


def observed_middle(cases, st, form):
    """rm_q_robust_reference.py's rm_middle with the mean residuals' term
    of the gradient's derivative in the sample means."""
    n = len(cases)
    C, m, t = st["C"], st["m"], st["t"]
    A = inverse(st["sig"])
    mean = ql.q_model(form, rr.RM_ORDER, True)["mean"]
    e = [a - b for a, b in zip(m, mean(t))]
    G = []
    for a in range(st["count"]):
        X = mul(mul(A, st["d"][a]), A)
        up, dn = t[:], t[:]
        up[a] += 1e-6
        dn[a] -= 1e-6
        mu = [(x - y) / 2e-6 for x, y in zip(mean(up), mean(dn))]
        gm = [-2.0 * sum(A[i][j] * mu[j] + X[i][j] * e[j] for j in range(p)) for i in range(p)]
        G.append([-(2.0 - (i == j)) * X[i][j] for i, j in qm.pairs] + gm)
    K = len(qm.pairs) + p
    GG = mul(mul(G, qm.ocr.moment_gamma("RM", cases, m, C, K)), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    return [[w * w * v / (n - 1) for v in r] for r in GG]


def robust(I, M, s, nf, R, names, top, leave=()):
    """R: rows over the first nf parameters, or a carried parameter's
    number (a unit row); those in `leave` not tested."""
    coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
    free = list(range(nf)) + [r for r in R if isinstance(r, int)]
    nq, nr = len(free), len(R)
    Cm = [[coef(r, x) for x in free] for r in R]
    Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                 [c + [0.0] * nr for c in Cm])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
    V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
         for r1 in P]
    for j in range(nr):
        if V[j][j] <= 1e-9 * top:
            print("  ROBUST %s not tested (V %.3g)" % (names[j], V[j][j]))
        else:
            print("  ROBUST %s %.6f  change %.6f  (V %.6g)" % (names[j], lam[j] ** 2 / V[j][j], lam[j] / V[j][j],
                                                            V[j][j]))
    rr.tested_steps([lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top]], names, leave)

if __name__ == "__main__":
    C, m = ql.analysed("RM", ql.F30)
    for form in (1, 2):
        rr.RM_FORM[0] = form
        st = ql.lm_q(form, "ML", ql.F30, rr.RM_ORDER, ql.starts(form, C, m, rr.RM_ORDER), "RM")
        w = (len(ql.F30) - 1) / 2.0
        I = [[w * v for v in r] for r in ex.exact_hessian(ql.q_model(form, rr.RM_ORDER, True), st["t"], C, m)]
        M = observed_middle(ql.F30, st, form)
        s, nf, rows, count = st["s"], st["nf"], st["rows"], st["count"]
        top = max(M[a][a] for a in range(nf))
        print("RM%dQ ML,ROBUST observed" % form)
        names = ["CONSTR %d" % (j + 1) for j in range(len(rows))]
        robust(I, M, s, nf, rows, names, top)
        nr = len(rows)
        Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                     [x + [0.0] * nr for x in rows])
        carried = []
        for c in range(count - nf):
            a = nf + c
            v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
            r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
            if v > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
                carried.append(a)
        print("  held: %s" % " ".join(st["names"][a - nf] for a in carried))
        held = names + [st["names"][a - nf] for a in carried]
        robust(I, M, s, nf, rows + carried, held, top)
        # As with the expected information: (E1,E1)=0, the last generated
        # row, over E1's variance alone on its bound, left out.
        print("  held: CONSTR %d not tested" % nr)
        robust(I, M, s, nf, rows + carried, held, top, (nr - 1,))
