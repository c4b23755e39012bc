#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM1Q and RM2Q generate in
an RM analysis of two groups that share nothing, by ML with SE=OBSERVED,
normal theory (rm_generated_lm_zavcalc_test.cpp).

q_letter_reference.py fits each group's model itself, in its own fitting
order (f30's twelve cases V1, V3, V2, V4; F25's as an RM analysis V3, V2,
V1, V4, E3 the order's first, its variance held at 0), and gives its
score s and constraint rows; rm_q_exact_hessian_reference.py's closed
form gives its Hessian H of the fit function there. The function of the
groups is the sum of theirs weighed by (n_g - 1) / (N - G), the tests'
multiplier N - G, so each group's block of the information is
(n_g - 1) / 2 times its own Hessian, as its run alone takes it, and the
information is block diagonal: each group's univariate tests are those of
its run alone (lambda = P s, lambda^2 / (P I P')_jj; r = s_c - I_cF B s_F,
r^2 / v, v = I_cc - I_cF B I_Fc; a candidate of negative v prints 0),
its constraints numbered after the first group's, the forward steps over
both groups side by side (rm_q_groups_reference.py) by
rm_q_exact_hessian_reference.py's rule.
With `short` the second group is F25's first ten cases (its order V3,
V1, V2, V4), so that the groups' weights (n_g - 1) / (N - G) and n_g / N
differ.
Run as: rm_q_groups_observed_reference.py [short].
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402
from rm_q_groups_reference import side_by_side  # noqa: E402


def group(cases, order, form, first):
    C, m = ql.analysed("RM", cases)
    r = ql.lm_q(form, "ML", cases, order, ql.starts(form, C, m, order), "RM")
    t, s, nf, rows = r["t"], r["s"], r["nf"], r["rows"]
    w = (len(cases) - 1) / 2.0
    I = [[w * v for v in x] for x in ex.exact_hessian(ql.q_model(form, order, True), t, C, m)]
    nr, nc = len(rows), r["count"] - nf
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                 [x + [0.0] * nr for x in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(x[a] * s[a] for a in range(nf)) for x in P]
    V = [[sum(P[j][a] * I[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
         for j in range(nr)]
    top = max(abs(I[a][a]) for a in range(nf))
    print("  observed, group of %d cases" % len(cases))
    for j in range(nr):
        if V[j][j] <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (first + j, V[j][j]))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (first + j, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    cond = lambda a, b: sum(I[a][i] * Bi[i][j] * I[j][b] for i in range(nf) for j in range(nf))
    Vc = [[I[nf + c][nf + d] - cond(nf + c, nf + d) for d in range(nc)] for c in range(nc)]
    rc = [s[nf + c] - sum(I[nf + c][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf)) for c in range(nc)]
    for c, name in enumerate(r["names"]):
        print("  %-6s %.6f  change %.6f  (v %.6g)" % (name, rc[c] ** 2 / Vc[c][c], rc[c] / Vc[c][c], Vc[c][c]))
    return dict(released=(lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top]),
                candidates=(rc, Vc, [c for c in range(nc) if Vc[c][c] > 1e-9]), names=r["names"])


if __name__ == "__main__":
    # F25's first ten cases' order is V3, V1, V2, V4 (the run's ranking).
    short = sys.argv[1:] == ["short"]
    second, order = (ql.F25[:10], [2, 0, 1, 3]) if short else (ql.F25, [2, 1, 0, 3])
    for form in (1, 2):
        first = group(ql.F30, [0, 2, 1, 3], form, 1)
        nr = len(first["released"][0])
        g = [first, group(second, order, form, nr + 1)]
        print("RM%dQ ML observed, two groups: the steps" % form)
        ex.steps(side_by_side([x["released"] for x in g]), ["CONSTR %d" % (j + 1) for j in range(2 * nr)], True)
        names = ["%d,%s" % (k + 1, n) for k, x in enumerate(g) for n in x["names"]]
        ex.steps(side_by_side([x["candidates"] for x in g]), names, False)
