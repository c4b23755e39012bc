#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model RM3Q generates in
an RM analysis of two groups that share nothing, by ML,ROBUST with the
expected information (rm_generated_lm_zavcalc_test.cpp);
rm3q_groups_observed_reference.py takes its fits.

Each group at its own bounded minimum (rm3q_groups_bounded_reference.py:
f30's twelve cases in the order V1, V3, V2, V4, F25's twelve in the order
V3, V2, V1, V4), there q_letter_reference.py's information and score and
rm_q_robust_reference.py's middle matrix M (the raw moments' and means'
Gamma, the gradient's derivative in its expected form). The released
constraints' robust tests with every free parameter free: the
multipliers' covariance V = P M P'. The held test: the candidates of
significant normal-theory test (with the bound variances fixed) held by
unit rows over the parameters off their bounds and the held ones. Which
variances are on their bound comes from this fit itself: every error
variance whose fitted value is 0 (of f30 E1's, E3's and E4's; of F25 all
four), whether its bound holds it there alone or its generated (E,E)=0
constraint too (the order's first error; its gradient points inward, so
the constraint is what stops it, and it stays on its bound under it).
Such a variance is left out, so a generated row over it alone constrains
nothing (V 0, not tested), as in each group's run alone. The groups side
by side: V block diagonal, the rows numbered group after group (the held
test's carried rows after all the constraints), a row tested when V_jj
passes t d_max over all rows, t = min(0.01, TOL/2 JLPGB nc), TOL 1e-6,
JLPGB the two groups' 24 free parameters, nc the rows; the forward steps
by rm_q_exact_hessian_reference.py's rule.
Run as: rm3q_groups_robust_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm3q_groups_bounded_reference as gb  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def multipliers(I, s, M, nf, free, R):
    """The multipliers and their robust covariance of the rows R over the
    parameters `free` (a row over the first nf, or a carried parameter's
    number: a unit row)."""
    coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
    nq, nr = len(free), len(R)
    Cm = [[coef(r, x) for x in free] for r in R]
    Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                 [c + [0.0] * nr for c in Cm])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
    V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
         for r1 in P]
    return lam, V


def robust_group(cases, order, information=None, middle=None):
    """One group's robust tests; `information` (of the cases, the order and
    the state at the minimum) the bread and `middle` (of the cases and the
    state) the middle matrix when given, else the expected ones."""
    g = gb.group(cases, order, information)
    t = g["t"]
    st = gb.at_minimum(cases, order, t)
    rr.RM_FORM[0], rr.RM_ORDER = 3, order
    M = middle(cases, st) if middle is not None else rr.rm_middle("ML", cases, st)
    I = information(cases, order, st) if information is not None else st["I"]
    s, nf, rows = st["s"], st["nf"], st["rows"]
    released = multipliers(I, s, M, nf, list(range(nf)), rows)
    rc, Vc, _ = g["candidates"]
    carried = [nf + c for c in range(len(rc)) if Vc[c][c] > 1e-9 and rc[c] ** 2 / Vc[c][c] >= 3.841459]
    # The variances at their bound 0 in this fit, by their fitted values.
    bound = [ql.p + v for v in range(ql.p) if abs(t[ql.p + v]) <= 1e-12]
    print("  on their bound: %s" % ",".join("E%d" % (a - ql.p + 1) for a in bound))
    free = [a for a in range(nf) if a not in bound] + carried
    kept = [j for j, r in enumerate(rows) if any(r[a] != 0.0 for a in free if a < nf)]
    lam_k, V_k = multipliers(I, s, M, nf, free, [rows[j] for j in kept] + carried)
    n = len(rows) + len(carried)
    at = kept + list(range(len(rows), n))
    lam, V = [0.0] * n, [[0.0] * n for _ in range(n)]
    for x, a in enumerate(at):
        lam[a] = lam_k[x]
        for y, b in enumerate(at):
            V[a][b] = V_k[x][y]
    return dict(released=released, held=(lam, V), J=len(rows), carried=[st["names"][a - nf] for a in carried])


def side_by_side(parts, J):
    """The groups' (lam, V) block diagonal, each group's first J[k] rows
    (its constraints) first, then each group's other rows."""
    place, lam, at = [], [], 0
    for k, (lm, V) in enumerate(parts):
        place.append(list(range(at, at + J[k])))
        at += J[k]
    for k, (lm, V) in enumerate(parts):
        place[k] += list(range(at, at + len(lm) - J[k]))
        at += len(lm) - J[k]
    lam, Vb = [0.0] * at, [[0.0] * at for _ in range(at)]
    for k, (lm, V) in enumerate(parts):
        for x, a in enumerate(place[k]):
            lam[a] = lm[x]
            for y, b in enumerate(place[k]):
                Vb[a][b] = V[x][y]
    return lam, Vb


def table(lam, V, names, jlpgb):
    nc = len(lam)
    t = min(0.01, 0.5e-6 * jlpgb * nc)
    top = max(abs(V[j][j]) for j in range(nc))
    kept = []
    for j in range(nc):
        if V[j][j] > t * top:
            kept.append(j)
            print("  %-9s %.6f  change %.6f" % (names[j], lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
        else:
            print("  %-9s not tested (V_jj / d_max %.3g, t %.3g)" % (names[j], V[j][j] / top, t))
    ex.steps([lam, V, kept], names, True)


if __name__ == "__main__":
    g = [robust_group(ql.F30, [0, 2, 1, 3]), robust_group(ql.F25, [2, 1, 0, 3])]
    J = [x["J"] for x in g]
    names = ["CONSTR %d" % (j + 1) for j in range(sum(J))]
    print("robust, the released constraints:")
    table(*side_by_side([x["released"] for x in g], J), names, 24)
    carried = ["%d,%s" % (k + 1, c) for k, x in enumerate(g) for c in x["carried"]]
    print("robust, the held test (carried %s):" % " ".join(carried))
    table(*side_by_side([x["held"] for x in g], J), names + carried, 24)
