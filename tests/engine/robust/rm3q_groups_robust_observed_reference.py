#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model RM3Q generates in
an RM analysis of two groups that share nothing, by ML,ROBUST with
SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp).

As rm3q_groups_robust_reference.py's test with the expected information
(each group at its own bounded minimum, f30's twelve cases in the order
V1, V3, V2, V4, F25's twelve in the order V3, V2, V1, V4; the variances
at 0 in that fit on their bound, each group's (E,E)=0 row over one of
them alone not tested), with each group's bread (n - 1)/2 times the
closed-form Hessian of its fit function over every free parameter
(rm3q_groups_observed_reference.py's, the bound variances among them,
the candidates of significant normal-theory test on it carried) and its
middle rm_q_robust_observed_reference.py's observed_middle (the raw
moments' and means' Gamma, the gradient's derivative in its observed
form, the mean rows with the mean residuals' part). The groups side by
side, the rows group after group, a row tested when V_jj passes t d_max
over all rows (t = min(0.01, TOL/2 JLPGB nc)), the forward steps by
rm_q_exact_hessian_reference.py's rule.
Run as: rm3q_groups_robust_observed_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm3q_groups_observed_reference as go  # noqa: E402
import rm3q_groups_robust_reference as gr  # noqa: E402
import rm_q_robust_observed_reference as ro  # noqa: E402

if __name__ == "__main__":
    middle = lambda cases, st: ro.observed_middle(cases, st, 3)
    g = [gr.robust_group(ql.F30, [0, 2, 1, 3], go.hessian, middle),
         gr.robust_group(ql.F25, [2, 1, 0, 3], go.hessian, middle)]
    J = [x["J"] for x in g]
    names = ["CONSTR %d" % (j + 1) for j in range(sum(J))]
    print("robust observed, the released constraints:")
    gr.table(*gr.side_by_side([x["released"] for x in g], J), names, 24)
    carried = ["%d,%s" % (k + 1, c) for k, x in enumerate(g) for c in x["carried"]]
    print("robust observed, the held test (carried %s):" % " ".join(carried))
    gr.table(*gr.side_by_side([x["held"] for x in g], J), names + carried, 24)
