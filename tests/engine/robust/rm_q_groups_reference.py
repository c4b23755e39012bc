#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM1Q and RM2Q generate in
an RM analysis of two groups that share nothing, by ML with the expected
information (rm_generated_lm_zavcalc_test.cpp).

q_letter_reference.py fits each group's model itself, in its own fitting
order (the run's: f30's twelve cases V1, V3, V2, V4; F25's twelve as an RM
analysis V3, V2, V1, V4, E3 the order's first, its variance held at 0),
and gives its information I, score s and constraint rows. The groups'
information is block diagonal: each group's univariate tests are its own
(as the one-group run's), its constraints numbered after the first
group's; the forward steps over both take the groups' P I P' (the
constraints') and the candidates' conditional information
I_cc - I_cF B I_Fc side by side, by rm_q_exact_hessian_reference.py's
rule (the constraints' go on while one passes the tolerance test, the
candidates' take those of significant univariate test while the
increment is significant).
Run as: rm_q_groups_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def group(cases, order, form=1):
    C, m = ql.analysed("RM", cases)
    r = ql.lm_q(form, "ML", cases, order, ql.starts(form, C, m, order), "RM")
    I, s, nf, rows = r["I"], r["s"], r["nf"], r["rows"]
    nr, nc = len(rows), r["count"] - nf
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                 [x + [0.0] * nr for x in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(x[a] * s[a] for a in range(nf)) for x in P]
    V = [[sum(P[j][a] * I[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
         for j in range(nr)]
    top = max(abs(I[a][a]) for a in range(nf))
    cond = lambda a, b: sum(I[a][i] * Bi[i][j] * I[j][b] for i in range(nf) for j in range(nf))
    Vc = [[I[nf + c][nf + d] - cond(nf + c, nf + d) for d in range(nc)] for c in range(nc)]
    rc = [s[nf + c] - sum(I[nf + c][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf)) for c in range(nc)]
    return dict(released=(lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top]),
                candidates=(rc, Vc, [c for c in range(nc) if Vc[c][c] > 1e-9]), names=r["names"])


def side_by_side(parts):
    """The groups' (vector, matrix, kept) side by side, block diagonal."""
    lam, keep, at = [], [], 0
    N = sum(len(x[0]) for x in parts)
    V = [[0.0] * N for _ in range(N)]
    for x, M, k in parts:
        n = len(x)
        lam += x
        keep += [at + j for j in k]
        for j in range(n):
            for i in range(n):
                V[at + j][at + i] = M[j][i]
        at += n
    return [lam, V, keep]


def held_side_by_side(parts, nr):
    """Two groups' held tests (vector, matrix, kept; each its nr
    constraints, then its carried rows) side by side as the run numbers
    them: both groups' constraints, then the first group's carried rows,
    then the second's."""
    held = side_by_side(parts)
    k1 = len(parts[0][0])
    order = list(range(nr)) + list(range(k1, k1 + nr)) + list(range(nr, k1)) + list(range(k1 + nr, len(held[0])))
    lam = [held[0][j] for j in order]
    V = [[held[1][a][b] for b in order] for a in order]
    return [lam, V, sorted(order.index(j) for j in held[2])], order


if __name__ == "__main__":
    for form in (1, 2):
        g = [group(ql.F30, [0, 2, 1, 3], form), group(ql.F25, [2, 1, 0, 3], form)]
        nr = len(g[0]["released"][0])
        ex.steps(side_by_side([x["released"] for x in g]), ["CONSTR %d" % (j + 1) for j in range(2 * nr)], True)
        names = ["%d,%s" % (k + 1, n) for k, x in enumerate(g) for n in x["names"]]
        ex.steps(side_by_side([x["candidates"] for x in g]), names, False)
