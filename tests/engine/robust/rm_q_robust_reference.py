#!/usr/bin/env python3
"""Offline reference of the robust LM test of the model RM1Q generates in
an RM analysis by ML,ROBUST (rm_generated_lm_zavcalc_test.cpp), one group, the
expected information.

q_letter_more_reference.py's robust_q on q_letter_reference.py's RM fit
(the twelve cases F30, the order V1, V3, V2, V4), its middle matrix
M = w^2 G Gamma G' / (n - 1), w = (n - 1)/2, over the analysed moments of
an RM analysis: the packed raw moments C = s + m m' and the means m, Gamma
their delta-method covariance (observed_cvrm_robust_reference.py's
moment_gamma "RM"), G the derivative of ML's gradient in them,
G_a,ij = -(2 - delta_ij) (A S_a A)_ij, G_a,m = -2 A mu_a (A = S^-1) in
its expected form, as the expected information is: the term -2 A S_a A e
of the mean residuals e = m - mu, whose expectation is 0, left out (with
it CONSTR 1 would be 1.354501, not 0.824970).
Run as: rm_q_robust_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import rm_q_exact_hessian_reference as ex  # noqa: E402
from cvrm_groups_reference import inverse, mul  # noqa: E402

p = ql.p
ocr = qm.ocr


def rm_middle(method, cases, st):
    n = len(cases)
    C, m, t = st["C"], st["m"], st["t"]
    A = inverse(st["sig"])
    mdl = ql.q_model(RM_FORM[0], RM_ORDER, True)
    mean = mdl["mean"]
    G = []
    for a in range(st["count"]):
        X = mul(mul(A, st["d"][a]), A)
        up, dn = t[:], t[:]
        up[a] += 1e-6
        dn[a] -= 1e-6
        mu = [(x - y) / 2e-6 for x, y in zip(mean(up), mean(dn))]
        gm = [-2.0 * sum(A[i][j] * mu[j] for j in range(p)) for i in range(p)]
        G.append([-(2.0 - (i == j)) * X[i][j] for i, j in qm.pairs] + gm)
    K = len(qm.pairs) + p
    GG = mul(mul(G, ocr.moment_gamma("RM", cases, m, C, K)), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    return [[w * w * v / (n - 1) for v in r] for r in GG]


RM_FORM, RM_ORDER = [1], [0, 2, 1, 3]

def tested_steps(part, names, leave=()):
    """The forward steps over the constraints the run tests (V_jj above
    t d_max, t = min(0.01, 0.5 TOL JLPGB nc), TOL 1e-6, JLPGB the 18 free
    parameters; those in `leave` left out), by
    rm_q_exact_hessian_reference.py's rule."""
    lam, V, items = part
    top = max(V[j][j] for j in items)
    t = min(0.01, 0.5e-6 * 18 * len(V))
    kept = [j for j in items if V[j][j] > t * top and j not in leave]
    print("  tested (V_jj / d_max above %.3g): %s" % (t, " ".join(names[j] for j in kept)))
    ex.steps([lam, V, kept], names, True)


if __name__ == "__main__":
    fit = ql.lm_q
    ql.lm_q = lambda form, method, cases, order, start: fit(form, method, cases, order, start, "RM")
    qm.middle = rm_middle
    C, m = ql.analysed("RM", ql.F30)
    for form in (1, 2):
        RM_FORM[0] = form
        print("RM%dQ ML,ROBUST" % form)
        out = qm.robust_q(form, "ML", ql.F30, RM_ORDER, ql.starts(form, C, m, RM_ORDER))
        names = ["CONSTR %d" % (j + 1) for j in range(len(out["held"][1]))]
        tested_steps(out["released"], names)
        # The held test: (E1,E1)=0, the last generated row, is over E1's
        # variance alone, which sits on its bound 0: the run leaves it out
        # (not tested); with E1 out of the sweep the others' multipliers
        # are those with E1 free under its constraint.
        last = len(out["released"][0]) - 1
        print("  held: CONSTR %d not tested" % (last + 1))
        tested_steps(out["held"], names, (last,))
