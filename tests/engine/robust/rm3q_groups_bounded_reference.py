#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM3Q generates in an RM
analysis of two groups that share nothing, by ML with the expected
information, normal theory (rm_generated_lm_zavcalc_test.cpp).

Each group is fitted on its own by rm_q_chain_reference.py's bounded fit
(every set of the chain's errors held at 0, the lowest minimum whose held
variances' gradients point inward), in its own fitting order: f30's
twelve cases V1, V3, V2, V4; F25's twelve V3, V2, V1, V4, E3 the order's
first, its variance held at 0 by the generated constraint. At each
group's minimum q_letter_reference.py's information and score (no
further fit): the released constraints tested with the bound variances
free, the candidates with each held by one more unit row (fixed). The
groups' information is block diagonal, so each group's univariate tests
are its own; the forward steps run over both, rm_q_groups_reference.py's
side by side with rm_q_exact_hessian_reference.py's rule.
Run as: rm3q_groups_bounded_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_chain_reference as ch  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def bounded(cases, order):
    """rm_q_chain_reference.py's bounded fit of these cases in this order."""
    ch.ORDER = order
    ch.C, ch.M = ql.analysed("RM", cases)
    ch.MODEL = ql.q_model(3, order, True)
    ch.N = len(cases)
    return ch.bounded_fit()


def at_minimum(cases, order, t):
    """q_letter_reference.py's information and score at t (no fit)."""
    grad, hessian = ql.grad, ql.hessian
    ql.grad = lambda f, z: [0.0] * len(z)
    ql.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    try:
        return ql.lm_q(3, "ML", cases, order, t, "RM")
    finally:
        ql.grad, ql.hessian = grad, hessian


def group(cases, order, information=None):
    """The tests at the group's bounded minimum; `information` (of the
    cases, the order and at_minimum's result) in place of the expected
    information when given."""
    T, held, t = bounded(cases, order)
    print("minimum T %.6f, held %s" % (T, ",".join("E%d" % (v + 1) for v in held)))
    r = at_minimum(cases, order, t)
    I, s, nf, rows, names = r["I"], r["s"], r["nf"], r["rows"], r["names"]
    if information is not None:
        I = information(cases, order, r)
    top = max(abs(I[a][a]) for a in range(nf))

    def bordered(rw):
        n = len(rw)
        return inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rw] for a in range(nf)] +
                       [x + [0.0] * n for x in rw])
    # The released constraints, the bound variances free.
    nr = len(rows)
    Bi = bordered(rows)
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(x[a] * s[a] for a in range(nf)) for x in P]
    V = [[sum(P[j][a] * I[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
         for j in range(nr)]
    for j in range(nr):
        if V[j][j] <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (j + 1, V[j][j]))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    # The candidates, the bound variances fixed by unit rows.
    units = []
    for v in held:
        u = [0.0] * nf
        u[ql.p + v] = 1.0
        units.append(u)
    Bf = bordered(rows + units)
    nc = r["count"] - nf
    cond = lambda a, b: sum(I[a][i] * Bf[i][j] * I[j][b] for i in range(nf) for j in range(nf))
    Vc = [[I[nf + c][nf + d] - cond(nf + c, nf + d) for d in range(nc)] for c in range(nc)]
    rc = [s[nf + c] - sum(I[nf + c][i] * Bf[i][j] * s[j] for i in range(nf) for j in range(nf)) for c in range(nc)]
    for c, name in enumerate(names):
        if Vc[c][c] <= 1e-9:
            print("  %-6s not tested (v %.6g, r %.6g)" % (name, Vc[c][c], rc[c]))
        else:
            print("  %-6s %.6f  change %.6f" % (name, rc[c] ** 2 / Vc[c][c], rc[c] / Vc[c][c]))
    return dict(T=T, t=t, held=held, released=(lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top]),
                candidates=(rc, Vc, [c for c in range(nc) if Vc[c][c] > 1e-9]), names=names)


if __name__ == "__main__":
    g = [group(ql.F30, [0, 2, 1, 3]), group(ql.F25, [2, 1, 0, 3])]
    print("T %.6f" % sum(x["T"] for x in g))
    nr = [len(x["released"][0]) for x in g]
    print("the constraints' steps:")
    ex.steps(rg.side_by_side([x["released"] for x in g]), ["CONSTR %d" % (j + 1) for j in range(sum(nr))], True)
    print("the candidates' steps:")
    names = ["%d,%s" % (k + 1, n) for k, x in enumerate(g) for n in x["names"]]
    ex.steps(rg.side_by_side([x["candidates"] for x in g]), names, False)
