#!/usr/bin/env python3
"""The LM test of the models CV2R/RA2R (second form) and CV3R/RA3R (third
form) generate by LS, the user's order V1, V2, V3: rm12's cases as
(V2, V1, V3) in one group, with the expected information and with
SE=OBSERVED, and two groups (rm12's cases, then each as (V2, V1, V3),
nothing shared) with SE=OBSERVED, normal theory and robust.

Each group's tests are taken at the end of the bounded scoring step from
the values its regression implies (bounded_step_chain_lm_reference.py's
bounded_step: a variance the full step would take below 0 held on its
bound 0, the rest of the step taken without it). On the swapped cases a
CV analysis's full step takes F2's variance (0.500123) below 0, so it is
held there and F1's and F3's move on; the plain tests from the
regression's values over all three variances (CV3R's E3,E2 0.916667)
are not these. The groups share nothing, so the information is block
diagonal and the joint bounded step is each group's own: a group's
remaining step does not move when another group's variance stops on its
bound. Each candidate: r = s_c - I_cF d over the group's whole step d,
v = I_cc - I_cA I_AA^-1 I_Ac over its swept set A, chi-square r^2 / v,
change r / v, 0 where v / (n - 1) <= TOL = 1e-6. With ROBUST the
significant candidates held at their values, each group's multipliers
lambda = P s' (s' the score with the held variances' part of the step
taken) from its own bordered matrix over its swept variances and held
candidates, their covariance P M P' block diagonal, the univariate
robust tests and the forward steps over them all.

I, s, M: regression_letter_lm_reference.py's chain_form (the expected
information) and observed_regression_chain_reference.py's
observed_chain_form (the Hessian by central differences of F with steps h
and 2h, extrapolated; M from the gradient's derivative in the moments and
Gamma by the delta method). Run as: bounded_step_groups_reference.py
(cases/rm12.dat of ../factor).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import bounded_step_chain_lm_reference as bs  # noqa: E402
from lm_groups_reference import forward  # noqa: E402

oc, rl, ref, p = bs.oc, bs.rl, bs.ref, bs.p


def bounded_groups_test(kind, method, groups, form, observed, robust=False):
    G = len(groups)
    carried, parts = [], []
    print("%s%d %s%s%s%s:" % (kind, form, method, ",ROBUST" if robust else "", " SE=OBSERVED" if observed else "",
                              " (%d groups)" % G if G > 1 else ""))
    for x, cases in enumerate(groups):
        g = (oc.observed_chain_form if observed else rl.chain_form)(kind, method, cases, rl.order, form)
        I, s, theta = g["I"], g["s"], g["theta"]
        d, held = bs.bounded_step(I, s, theta, [0.0] * p)
        A = [i for i in range(p) if i not in held]
        print("  group %d: variances %s, step %s, held on the bound %s" % (
            x + 1, " ".join("%.6f" % v for v in theta), " ".join("%.6f" % v for v in d),
            " ".join("F%d" % (k + 1) for k in held) or "none"))
        Ai = ref.inverse([[I[i][j] for j in A] for i in A])
        for c, label in enumerate(g["names"]):
            a = p + c
            name = ("%d," % (x + 1) if G > 1 else "") + label
            r = s[a] - sum(I[a][i] * d[i] for i in range(p))
            v = I[a][a] - sum(I[a][i] * Ai[u][w] * I[j][a] for u, i in enumerate(A) for w, j in enumerate(A))
            if v / (len(cases) - 1) <= 1e-6:
                print("  NORMAL %s 0 (swept diagonal %.6f)" % (name, v))
                continue
            print("  NORMAL %s %.6f  change %.6f" % (name, r * r / v, r / v))
            if r * r / v >= 3.841459:
                carried.append((x, a, name))
        parts.append((g, d, held, A))
    if not robust or not carried:
        return
    lam, Vm = [0.0] * len(carried), [[0.0] * len(carried) for _ in carried]
    for x, (g, d, held, A) in enumerate(parts):
        mine = [k for k, c in enumerate(carried) if c[0] == x]
        if not mine:
            continue
        I, s, M = g["I"], g["s"], g["M"]
        sd = [s[k] - sum(I[k][i] * d[i] for i in held) for k in range(len(s))]
        free = A + [carried[k][1] for k in mine]
        nq, nr = len(free), len(mine)
        C = [[1.0 if b == carried[k][1] else 0.0 for b in free] for k in mine]
        Bi = ref.inverse([[I[a][b] for b in free] + [c_[k] for c_ in C] for k, a in enumerate(free)] +
                         [c_ + [0.0] * nr for c_ in C])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        for j, k in enumerate(mine):
            lam[k] = sum(P[j][u] * sd[a] for u, a in enumerate(free))
        for j1, k1 in enumerate(mine):
            for j2, k2 in enumerate(mine):
                Vm[k1][k2] = sum(P[j1][u] * M[a][b] * P[j2][w] for u, a in enumerate(free)
                                 for w, b in enumerate(free))
    for j, c in enumerate(carried):
        print("  ROBUST ADDITIONAL CONSTR %d (%s) %.6f  change %.6f" % (
            j + 1, c[2], lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))

    def robust_joint(S):
        Vi = ref.inverse([[Vm[a][b] for b in S] for a in S])
        return sum(lam[a] * Vi[u][w] * lam[b] for u, a in enumerate(S) for w, b in enumerate(S))
    forward(list(range(len(carried))), robust_joint, lambda j: "CONSTR %d" % (j + 1), False)


if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    swapped = [[r[1], r[0], r[2]] for r in cases]
    for observed in (False, True):
        for form in (2, 3):
            bounded_groups_test("CV", "LS", [swapped], form, observed)
    for robust in (False, True):
        for kind in ("CV", "RA"):
            for form in (2, 3):
                bounded_groups_test(kind, "LS", [cases, swapped], form, True, robust)
