#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model RM3Q generates in
an RM analysis by ML,ROBUST (rm_generated_lm_zavcalc_test.cpp), one group, the
expected information, at its bounded minimum.

rm_q_chain_reference.py's bounded fit of the twelve cases f30 (the order
V1, V3, V2, V4; T 46.173795, E3's and E4's variances on their bound 0),
then q_letter_more_reference.py's robust_q there (no further fit) with
rm_q_robust_reference.py's middle matrix (the raw moments' and means'
Gamma, the gradient's derivative in its expected form), printed twice:
with the bound variances free (as at an interior point) and with each
held by one more unit row after the generated constraints (fixed).
Run as: rm3q_robust_bounded_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import rm_q_chain_reference as ch  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402


def robust_at(t, held, fixed):
    model, grad, hessian, fit = ql.q_model, ql.grad, ql.hessian, ql.lm_q

    def widened(form, order, rm=False):
        mdl = model(form, order, rm)
        if fixed:
            for v in held:
                r = [0.0] * mdl["nf"]
                r[ql.p + v] = 1.0
                mdl["rows"].append(r)
        return mdl
    ql.q_model = widened
    ql.grad = lambda f, z: [0.0] * len(z)
    ql.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    ql.lm_q = lambda form, method, cases, order, start: fit(form, method, cases, order, start, "RM")
    qm.middle = rr.rm_middle
    rr.RM_FORM[0] = 3
    try:
        out = qm.robust_q(3, "ML", ql.F30, ch.ORDER, t)
    finally:
        ql.q_model, ql.grad, ql.hessian, ql.lm_q = model, grad, hessian, fit
    names = ["CONSTR %d" % (j + 1) for j in range(len(out["released"][0]))]
    rr.tested_steps(out["released"], names)
    if "held" in out:
        names = ["CONSTR %d" % (j + 1) for j in range(len(out["held"][0]))]
        rr.tested_steps(out["held"], names)
    return out


if __name__ == "__main__":
    best = ch.bounded_fit()
    print("minimum T %.6f, held %s" % (best[0], ",".join("E%d" % (v + 1) for v in best[1])))
    print("robust, the bound variances free:")
    robust_at(best[2], best[1], False)
    print("robust, the bound variances fixed:")
    robust_at(best[2], best[1], True)
