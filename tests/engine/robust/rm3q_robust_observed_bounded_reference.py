#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model RM3Q generates in
an RM analysis by ML,ROBUST with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp),
one group, at its bounded minimum.

rm_q_chain_reference.py's bounded fit of the twelve cases f30 (the order
V1, V3, V2, V4; T 46.173795, E3's and E4's variances on their bound 0);
there the bread is (n - 1)/2 times the closed-form Hessian of the fit
function (rm_q_exact_hessian_reference.py's exact_hessian over every
parameter, the bound variances among them, as
rm3q_observed_bounded_reference.py's normal-theory test takes it), the
middle rm_q_robust_observed_reference.py's observed_middle (the raw
moments' and means' Gamma, the gradient's derivative in its observed
form, the mean rows with the mean residuals' part). The released
constraints' robust tests with the bound variances free (P the
constraint rows of the bordered inverse, lambda = P s, lambda^2 / (P M
P')_jj); the candidates of significant normal-theory test on the Hessian
with the bound variances fixed held by unit rows after the constraints
and the bound variances' own unit rows (fixed: not printed, not tested),
(E1,E1)=0 left out of the held test. The forward steps by
rm_q_exact_hessian_reference.py's rule over the constraints the run
tests (V_jj above t d_max, t = min(0.01, 0.5 TOL JLPGB nc), TOL 1e-6,
JLPGB the free parameters, nc the constraints printed).
Run as: rm3q_robust_observed_bounded_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_chain_reference as ch  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
import rm_q_robust_observed_reference as ro  # noqa: E402
import rm_q_robust_reference as rr  # noqa: E402
import rm3q_observed_bounded_reference as ob  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def sandwich(I, M, s, nf, R):
    """lambda and P M P' of the rows R: lists over the first nf
    parameters, or a candidate's number (a unit row)."""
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


def report(lam, V, shown, names, nf, leave=()):
    """The univariate tests of the rows `shown` (by the run's rule, V_jj
    above t d_max over them), then the forward steps over those tested."""
    t = min(0.01, 0.5e-6 * nf * len(shown))
    top = max(abs(V[j][j]) for j in shown)
    kept = []
    for j in shown:
        if j in leave or V[j][j] <= t * top:
            print("  ROBUST %s not tested (V %.3g, %.3g of the largest)" % (names[j], V[j][j], V[j][j] / top))
        else:
            print("  ROBUST %s %.6f  change %.6f  (V %.6g)" % (names[j], lam[j] ** 2 / V[j][j], lam[j] / V[j][j],
                                                            V[j][j]))
            kept.append(j)
    ex.steps([lam, V, kept], names, True)


if __name__ == "__main__":
    best = ch.bounded_fit()
    t, bound = best[2], best[1]
    print("minimum T %.6f, held %s" % (best[0], ",".join("E%d" % (v + 1) for v in bound)))
    st = ob.score_at(t)
    w = (len(ql.F30) - 1) / 2.0
    I = [[w * v for v in r] for r in ex.exact_hessian(ql.q_model(3, ch.ORDER, True), st["t"], st["C"], st["m"])]
    rr.RM_FORM[0] = 3
    M = ro.observed_middle(ql.F30, st, 3)
    s, nf, rows, count = st["s"], st["nf"], st["rows"], st["count"]
    nr = len(rows)
    units = []
    for v in bound:
        r = [0.0] * nf
        r[ql.p + v] = 1.0
        units.append(r)
    print("RM3Q ML,ROBUST observed, the released constraints (the bound variances free):")
    lam, V = sandwich(I, M, s, nf, rows)
    names = ["CONSTR %d" % (j + 1) for j in range(nr)]
    report(lam, V, list(range(nr)), names, nf)
    # The candidates' normal-theory tests on the Hessian, the bound
    # variances fixed.
    fixed = rows + units
    nb = len(fixed)
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in fixed] for a in range(nf)] +
                 [x + [0.0] * nb for x in fixed])
    carried = []
    for c in range(count - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if v > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            carried.append(a)
    print("  held: %s" % " ".join(st["names"][a - nf] for a in carried))
    lam, V = sandwich(I, M, s, nf, fixed + carried)
    names = (["CONSTR %d" % (j + 1) for j in range(nr)] + ["bound E%d" % (v + 1) for v in bound] +
             ["CONSTR %d %s" % (nr + k + 1, st["names"][a - nf]) for k, a in enumerate(carried)])
    shown = list(range(nr)) + list(range(nb, nb + len(carried)))
    print("  held test, (E1,E1)=0 (CONSTR %d) not tested:" % nr)
    report(lam, V, shown, names, nf, (nr - 1,))
