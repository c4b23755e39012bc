#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM2Q and RM3Q generate in
an RM analysis of two groups that share nothing, by LS and by GLS with the
expected information, normal theory (rm_generated_lm_zavcalc_test.cpp).

Each group's fit is its own bounded minimum, rm_q_bounded_ls_gls_reference.py's
(the function quadratic in the seven variances, every set held at 0
tried), in its own fitting order (the run's: f30's twelve cases V1, V3,
V2, V4; F25's twelve V3, V2, V1, V4), and its tests that script's: the
candidates with the bound variances fixed, the released constraints with
them free (LS on its normal-theory sandwich). The first group's are the
one-group run's; the second group's constraints are numbered after the
first's. The groups' constraint matrices are block diagonal, so the joint
test of constraints of both is the sum of each group's, and a forward
step's increment depends only on its own group's steps before it: the
steps over both take, each step, the larger of the two groups' next own
increments (merged from each group's own steps).
Run as: rm23q_groups_ls_gls_reference.py
"""
import contextlib
import io
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402
import q_letter_rm_ls_gls_reference as lsgls  # noqa: E402
import rm_q_bounded_ls_gls_reference as bd  # noqa: E402

GROUPS = [(q.F30, [0, 2, 1, 3]), (q.F25, [2, 1, 0, 3])]


def group(cases, order, form, method, number, offset):
    """The group's fit and tests (printed), and its constraints' steps'
    increments."""
    bd.ORDER = lsgls.ORDER = order
    bd.C, bd.M = q.analysed("RM", cases)
    bd.N = len(cases)
    bd.NAMES = ["F%d" % (v + 1) for v in range(q.p)] + ["E%d" % (v + 1) for v in order[1:]]
    q.F30 = lsgls.F30 = cases
    print("group %d" % number)
    held, t = bd.bounded_fit(form, method)
    print("  the candidates (the held variances fixed):")
    bd.tests_at(form, method, held, t, True)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        bd.tests_at(form, method, held, t, False)
    text = out.getvalue()
    print("  the released constraints (the held variances free; numbered after the first group's):")
    steps = []
    part = text.split("the constraints on the")[1]
    for line in part.splitlines():
        m = re.match(r"  CONSTR (\d+) (.*)", line)
        if m:
            print("  CONSTR %d %s" % (int(m.group(1)) + offset, m.group(2)))
        m = re.match(r"  STEP \d+ CONSTR (\d+) \S+ increment (\S+)", line)
        if m:
            steps.append((int(m.group(1)) + offset, float(m.group(2))))
    return steps


if __name__ == "__main__":
    first = (q.F30, lsgls.ORDER)
    for form in (2, 3):
        for method in ("LS", "GLS"):
            print("RM%dQ %s, two groups" % (form, method))
            a = group(GROUPS[0][0], GROUPS[0][1], form, method, 1, 0)
            b = group(GROUPS[1][0], GROUPS[1][1], form, method, 2, 5)
            total = 0.0
            while a or b:
                take = a if a and (not b or a[0][1] >= b[0][1]) else b
                j, x = take.pop(0)
                total += x
                print("  STEP CONSTR %d %.6f increment %.6f" % (j, total, x))
