#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q and RM2Q
generate in an RM analysis of two groups that share nothing, by
ML,ROBUST with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp).

Each group as rm_q_robust_observed_reference.py takes one: q_letter_
reference.py fits its model in its own order (f30's twelve cases V1, V3,
V2, V4; F25's twelve V3, V2, V1, V4, or its first ten V3, V1, V2, V4
(RM2Q), E3 the order's first, its variance held at 0; RM2Q the first
form's model along the order), the bread I (n - 1)/2 times
rm_q_exact_hessian_reference.py's closed-form Hessian of the group's fit
function, the middle matrix M
from the group's own raw moments' and means' Gamma with the gradient's
own derivative (observed_middle: the mean rows with the mean residuals'
part), P the constraint rows of the bordered inverse of I, lambda = P s,
V = P M P'; the held test with the group's candidates of significant
normal-theory test on the Hessian carried as unit rows (in the run's
order of the parameters: the errors' covariances, then the loadings),
each group's (E,E)=0 row (over the error's variance alone, on its bound)
not tested there. The groups side by side (rm_q_robust_groups_
reference.py): V block diagonal, the second group's constraints after the
first's, then the first group's carried rows, then the second's; the
forward steps over both by rm_q_exact_hessian_reference.py's rule, over
the rows whose V_jj is above t times the largest, t = min(0.01, 0.5 TOL
JLPGB nc) with TOL 1e-6, JLPGB the 36 free parameters of both groups,
nc the rows (rm_q_robust_reference.py's tested_steps).
Run as: rm_q_robust_observed_groups_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402
import rm_q_robust_observed_reference as ro  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def multipliers(I, M, s, nf, R):
    """lambda = P s and V = P M P' of the rows R (over the first nf
    parameters, or a carried parameter's number: a unit row)."""
    coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
    free = list(range(nf)) + [r for r in R if isinstance(r, int)]
    nq, nr = len(free), len(R)
    Cm = [[coef(r, x) for x in free] for r in R]
    Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                 [c + [0.0] * nr for c in Cm])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
    V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
         for r1 in P]
    return lam, V


def group(cases, order, form=1):
    rr.RM_ORDER[:] = order
    C, m = ql.analysed("RM", cases)
    st = ql.lm_q(form, "ML", cases, order, ql.starts(form, C, m, order), "RM")
    w = (len(cases) - 1) / 2.0
    mdl = ql.q_model(form, order, True)
    I = [[w * v for v in r] for r in ex.exact_hessian(mdl, st["t"], C, m)]
    M = ro.observed_middle(cases, st, form)
    s, nf, rows, count, names = st["s"], st["nf"], st["rows"], st["count"], st["names"]
    top = max(M[a][a] for a in range(nf))
    nr = len(rows)
    lam, V = multipliers(I, M, s, nf, rows)
    released = (lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top])
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                 [x + [0.0] * nr for x in rows])
    carried = []
    for c in range(count - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        print("  normal %s %.6f  change %.6f" % (names[c], r * r / v if v > 0 else 0.0, r / v))
        if v > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            carried.append(a)
    key = lambda a: (names[a - nf][0] != "E", [int(x[1:]) for x in names[a - nf].split(",")])
    carried.sort(key=key)
    lam, V = multipliers(I, M, s, nf, rows + carried)
    held = (lam, V, [j for j in range(len(lam)) if V[j][j] > 1e-9 * top and j != nr - 1])
    return dict(nr=nr, released=released, held=held, carried=[names[a - nf] for a in carried])


def table(part, names, free):
    lam, V, tested = part
    for j in range(len(lam)):
        print("  %s %s" % (names[j], "%.6f change %.6f" % (lam[j] ** 2 / V[j][j], lam[j] / V[j][j])
                           if j in tested else "not tested"))
    top = max(V[j][j] for j in tested)
    t = min(0.01, 0.5e-6 * free * len(lam))
    kept = [j for j in tested if V[j][j] > t * top]
    print("  tested (V_jj / d_max above %.3g): %s" % (t, " ".join(names[j] for j in kept)))
    ex.steps([lam, V, kept], names, True)


if __name__ == "__main__":
    # RM1Q and RM2Q of f30 and F25's twelve cases; RM2Q of f30 and F25's
    # first ten (the order V3, V1, V2, V4) too.
    pairs = [(1, ql.F25, [2, 1, 0, 3], "F25"), (2, ql.F25, [2, 1, 0, 3], "F25"),
             (2, ql.F25[:10], [2, 0, 1, 3], "F25's first ten")]
    for form, second, order2, label in pairs:
        g = [group(ql.F30, [0, 2, 1, 3], form), group(second, order2, form)]
        nr = g[0]["nr"]
        print("RM%dQ ML,ROBUST observed, two groups (f30, %s): released" % (form, label))
        table(rg.side_by_side([x["released"] for x in g]), ["CONSTR %d" % (j + 1) for j in range(2 * nr)], 36)
        held, _ = rg.held_side_by_side([x["held"] for x in g], nr)
        print("RM%dQ ML,ROBUST observed, two groups (f30, %s): held (carried %s)" % (form, label, " ".join(
            "%d,%s" % (k + 1, c) for k, x in enumerate(g) for c in x["carried"])))
        table(held, ["CONSTR %d" % (j + 1) for j in range(len(held[0]))], 36)
