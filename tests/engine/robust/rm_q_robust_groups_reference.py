#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q and RM2Q
generate in an RM analysis of two groups that share nothing, by
ML,ROBUST with the expected information (rm_generated_lm_zavcalc_test.cpp).

Each group as rm_q_robust_reference.py takes one: q_letter_reference.py
fits its model in its own order (f30's twelve cases V1, V3, V2, V4;
F25's twelve V3, V2, V1, V4, E3 the order's first, its variance held at
0), q_letter_more_reference.py's robust_q forms its released
constraints' robust tests and, with its candidates of significant
normal-theory test carried as unit rows, the held test, the middle matrix
from the group's own raw moments' and means' Gamma (rm_q_robust_
reference.py's rm_middle). The groups' multipliers side by side, their
variances block diagonal (rm_q_groups_reference.py's side_by_side): the
second group's rows numbered after the first's (in the held test each
group's constraints, then its carried rows, the second group's after the
first's), each group's (E,E)=0 left out of the held test (its row over
the error's variance alone, on its bound), the forward steps over both by
rm_q_exact_hessian_reference.py's rule.
Run as: rm_q_robust_groups_reference.py.
"""
import io
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402


class Tee(io.StringIO):
    """Prints as it keeps: robust_q names its carried candidates only in
    its output."""

    def write(self, text):
        sys.__stdout__.write(text)
        return super().write(text)


def group(form, cases, order):
    """One group's robust tests: its released constraints, and the held
    test with its carried rows in the run's order of the parameters (by
    variable, then factor), the (E,E)=0 row left out (the error's
    variance held on its bound)."""
    rr.RM_FORM[0], rr.RM_ORDER[:] = form, order
    C, m = ql.analysed("RM", cases)
    sys.stdout = tee = Tee()
    try:
        out = qm.robust_q(form, "ML", cases, order, ql.starts(form, C, m, order))
    finally:
        sys.stdout = sys.__stdout__
    carried = [x for x in tee.getvalue().splitlines() if x.startswith("  carried ")][0].split()[1:]
    nr = len(out["released"][0])
    lam, V, tested = out["held"]
    key = lambda name: [int(x[1:]) for x in name.split(",")]
    perm = list(range(nr)) + [nr + c for c in sorted(range(len(carried)), key=lambda c: key(carried[c]))]
    lam = [lam[j] for j in perm]
    V = [[V[a][b] for b in perm] for a in perm]
    tested = [perm.index(j) for j in tested if j != nr - 1]
    names = ["CONSTR %d" % (j + 1) for j in range(nr)] + [carried[j - nr] for j in perm[nr:]]
    return dict(nr=nr, released=out["released"], held=(lam, V, sorted(tested)), names=names)


def table(part, names):
    lam, V, tested = part
    for j in range(len(lam)):
        print("  %s %s" % (names[j], "%.6f change %.6f" % (lam[j] ** 2 / V[j][j], lam[j] / V[j][j])
                           if j in tested else "not tested"))
    ex.steps(part, names, True)


if __name__ == "__main__":
    fit = ql.lm_q
    ql.lm_q = lambda form, method, cases, order, start: fit(form, method, cases, order, start, "RM")
    qm.middle = rr.rm_middle
    for form in (1, 2):
        print("RM%dQ ML,ROBUST, two groups" % form)
        g = [group(form, ql.F30, [0, 2, 1, 3]), group(form, ql.F25, [2, 1, 0, 3])]
        nr = g[0]["nr"]
        print(" released, both groups")
        table(rg.side_by_side([x["released"] for x in g]), ["CONSTR %d" % (j + 1) for j in range(2 * nr)])
        # The held test as the run numbers it: both groups' constraints,
        # then the first group's carried rows, then the second's.
        held, order = rg.held_side_by_side([x["held"] for x in g], nr)
        labels = [x for gr in g for x in gr["names"]]
        print(" held, both groups (carried %s)" % " ".join(labels[j] for j in order[2 * nr:]))
        table(held, ["CONSTR %d" % (j + 1) for j in range(len(held[0]))])
