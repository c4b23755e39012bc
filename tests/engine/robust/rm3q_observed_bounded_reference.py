#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM3Q generates in an RM
analysis by ML with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp), one group,
normal theory, at its bounded minimum.

rm_q_chain_reference.py's bounded fit of the twelve cases f30 (the order
V1, V3, V2, V4; T 46.173795, E3's and E4's variances on their bound 0);
there the information is (n - 1)/2 times the Hessian of the fit function
in closed form (rm_q_exact_hessian_reference.py's exact_hessian, over the
free parameters and the candidates, the bound variances among them, as
the numerical Hessian of the analytic gradient takes them), the score
q_letter_reference.py's. The released constraints are tested with the
bound variances free, the candidates with each held by one more unit row
(fixed), as the expected information's test; printed both ways.
Run as: rm3q_observed_bounded_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import rm_q_chain_reference as ch  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402


def score_at(t):
    """q_letter_reference.py's score of the widened model at t (no fit)."""
    grad, hessian = ql.grad, ql.hessian
    ql.grad = lambda f, z: [0.0] * len(z)
    ql.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    try:
        return ql.lm_q(3, "ML", ql.F30, ch.ORDER, t, "RM")
    finally:
        ql.grad, ql.hessian = grad, hessian


def tests(st, I, rows):
    s, nf, names = st["s"], st["nf"], st["names"]
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                 [x + [0.0] * nr for x in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(x[a] * s[a] for a in range(nf)) for x in P]
    top = max(abs(I[a][a]) for a in range(nf))
    VP = [[sum(P[j][a] * I[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
          for j in range(nr)]
    for j in range(nr):
        if VP[j][j] <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (j + 1, VP[j][j]))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / VP[j][j], lam[j] / VP[j][j]))
    ex.steps([lam, VP, [j for j in range(nr) if VP[j][j] > 1e-9 * top]], ["CONSTR %d" % (j + 1) for j in range(nr)],
             True)
    nc = len(names)
    Vc = [[I[nf + c][nf + d] - sum(I[nf + c][i] * Bi[i][j] * I[j][nf + d] for i in range(nf) for j in range(nf))
           for d in range(nc)] for c in range(nc)]
    rc = [s[nf + c] - sum(I[nf + c][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf)) for c in range(nc)]
    for c, name in enumerate(names):
        print("  %-6s %.6f  change %.6f  (v %.6g)" % (name, rc[c] ** 2 / Vc[c][c], rc[c] / Vc[c][c], Vc[c][c]))
    ex.steps([rc, Vc, [c for c in range(nc) if Vc[c][c] > 1e-9]], names, False)


if __name__ == "__main__":
    best = ch.bounded_fit()
    t, held = best[2], best[1]
    print("minimum T %.6f, held %s" % (best[0], ",".join("E%d" % (v + 1) for v in held)))
    st = score_at(t)
    w = (len(ql.F30) - 1) / 2.0
    I = [[w * v for v in r] for r in ex.exact_hessian(ql.q_model(3, ch.ORDER, True), st["t"], st["C"], st["m"])]
    units = []
    for v in held:
        r = [0.0] * st["nf"]
        r[ql.p + v] = 1.0
        units.append(r)
    print("observed, the bound variances free:")
    tests(st, I, st["rows"])
    print("observed, the bound variances fixed:")
    tests(st, I, st["rows"] + units)
