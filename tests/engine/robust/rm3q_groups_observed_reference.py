#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM3Q generates in an RM
analysis of two groups that share nothing, by ML with SE=OBSERVED,
normal theory (rm_generated_lm_zavcalc_test.cpp).

Each group at its own bounded minimum (rm3q_groups_bounded_reference.py:
f30's twelve cases in the order V1, V3, V2, V4, F25's twelve in the order
V3, V2, V1, V4); there the information is (n - 1)/2 times the Hessian of
the fit function in closed form (rm_q_exact_hessian_reference.py's
exact_hessian, over the free parameters and the candidates, the bound
variances among them), the score q_letter_reference.py's, as
rm3q_observed_bounded_reference.py forms them in one group. The released
constraints tested with the bound variances free, the candidates with
each held by one more unit row (fixed); the groups side by side (the
Hessians block diagonal), a constraint tested when its variance passes
t d_max over both groups' constraints, t = min(0.01, TOL/2 JLPGB nc),
the forward steps by rm_q_exact_hessian_reference.py's rule.
Run as: rm3q_groups_observed_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm3q_groups_bounded_reference as gb  # noqa: E402
import rm3q_groups_robust_reference as gr  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402


def hessian(cases, order, r):
    w = (len(cases) - 1) / 2.0
    H = ex.exact_hessian(ql.q_model(3, order, True), r["t"], r["C"], r["m"])
    return [[w * v for v in row] for row in H]


if __name__ == "__main__":
    g = [gb.group(ql.F30, [0, 2, 1, 3], hessian), gb.group(ql.F25, [2, 1, 0, 3], hessian)]
    J = [len(x["released"][0]) for x in g]
    print("observed, the released constraints over both groups:")
    gr.table(*gr.side_by_side([x["released"][:2] for x in g], J), ["CONSTR %d" % (j + 1) for j in range(sum(J))],
             24)
    print("the candidates' steps:")
    names = ["%d,%s" % (k + 1, n) for k, x in enumerate(g) for n in x["names"]]
    ex.steps(rg.side_by_side([x["candidates"] for x in g]), names, False)
