#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM2Q and RM3Q
generate in an RM analysis by LS,ROBUST and GLS,ROBUST (the twelve cases
f30 in the run's order V1, V3, V2, V4, one group, the expected
information; rm_generated_lm_zavcalc_test.cpp).

The fit is rm_q_bounded_ls_gls_reference.py's bounded minimum (the
function quadratic in the seven variances, every set held at 0 tried).
At it q_letter_more_reference.py's robust_q with the middle matrix
M = w^2 G Gamma G' / (n - 1), w = (n - 1)/2, over the analysed moments of
an RM analysis: the packed raw moments C = s + m m' and the means m,
Gamma their delta-method covariance (observed_cvrm_robust_reference.py's
moment_gamma "RM"), G the derivative of the gradient in them in its
expected form, G_a,ij = -(2 - delta_ij) (W Sigma_a W)_ij,
G_a,m = -2 W mu_a, W = I (LS) or the analysed raw moments' inverse
(GLS, held). The variances on their bound as the normal-theory test
treats them: with `fixed` each held by one more unit row after the
generated constraints (the candidates' tests), else free (the released
constraints').
Run as: rm23q_robust_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import rm_q_bounded_ls_gls_reference as bd  # noqa: E402
from cvrm_groups_reference import inverse, mul  # noqa: E402

p = ql.p
ocr = qm.ocr
FORM = [2]


def rm_middle(method, cases, st):
    n = len(cases)
    C, m, t = st["C"], st["m"], st["t"]
    W = inverse(C) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]
    mean = ql.q_model(FORM[0], bd.ORDER, True)["mean"]
    G = []
    for a in range(st["count"]):
        X = mul(mul(W, st["d"][a]), W)
        up, dn = t[:], t[:]
        up[a] += 1e-6
        dn[a] -= 1e-6
        mu = [(x - y) / 2e-6 for x, y in zip(mean(up), mean(dn))]
        gm = [-2.0 * sum(W[i][j] * mu[j] for j in range(p)) for i in range(p)]
        G.append([-(2.0 - (i == j)) * X[i][j] for i, j in qm.pairs] + gm)
    K = len(qm.pairs) + p
    GG = mul(mul(G, ocr.moment_gamma("RM", cases, m, C, K)), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    return [[w * w * v / (n - 1) for v in r] for r in GG]


def robust_at(form, method, held, t, fixed):
    """robust_q at the values t (no further fit); with fixed, each held
    variance by one more unit row after the generated constraints."""
    model, grad, hessian, lm_q = ql.q_model, ql.grad, ql.hessian, ql.lm_q
    at = [v for v in range(p)] + [p + v for v in bd.ORDER[1:]]

    def widened(form_, order, rm=False):
        mdl = model(form_, order, rm)
        if fixed:
            for a in held:
                r = [0.0] * mdl["nf"]
                r[at[a]] = 1.0
                mdl["rows"].append(r)
        return mdl
    ql.q_model = widened
    ql.grad = lambda f, z: [0.0] * len(z)
    ql.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    ql.lm_q = lambda form_, method_, cases, order, start: lm_q(form_, method_, cases, order, start, "RM")
    try:
        return qm.robust_q(form, method, ql.F30, bd.ORDER, t)
    finally:
        ql.q_model, ql.grad, ql.hessian, ql.lm_q = model, grad, hessian, lm_q


def held_steps(out, nf, bound):
    """The held test as the run forms it: the bound variances' rows
    (after the five generated constraints) and (E1,E1)=0 (the fifth, over
    E1's variance alone, on its bound) not tested; a row tested where V_jj
    is above t d_max, t = min(0.01, 0.5 TOL nf nc), TOL 1e-6, nf the free
    parameters; the forward steps over those."""
    lam, V, items = out["held"]
    leave = [4] + [5 + k for k in range(bound)]
    top = max(V[j][j] for j in items)
    t = min(0.01, 0.5e-6 * nf * (len(V) - bound))
    for j in range(len(V)):
        print("  V %d %.6g of the largest%s" % (j + 1, V[j][j] / top, " (left out)" if j in leave else ""))
    kept = [j for j in items if V[j][j] > t * top and j not in leave]
    names = ["CONSTR %d" % (j + 1) for j in range(len(V))]
    print("  held tested: %s" % " ".join(names[j] for j in kept))
    constraint_steps(lam, V, kept, names, t)


def constraint_steps(lam, V, keep, names, t):
    """rm_q_exact_hessian_reference.py's constraints' steps with the run's
    tolerance t: each step the largest joint test of those taken and one
    more whose variance given the others, and each taken one's, stays
    above t of its own."""
    taken, total = [], 0.0
    cond = lambda S, j: 1.0 / inverse([[V[a][b] for b in S] for a in S])[S.index(j)][S.index(j)] / V[j][j]
    while True:
        best = None
        for j in keep:
            if j in taken:
                continue
            S = taken + [j]
            worst = min(cond(S, k) for k in S)
            if worst <= t:
                continue
            Si = inverse([[V[a][b] for b in S] for a in S])
            chi = sum(lam[a] * Si[x][y] * lam[b] for x, a in enumerate(S) for y, b in enumerate(S))
            if best is None or chi >= best[1]:
                best = (j, chi, worst)
        if best is None:
            break
        taken.append(best[0])
        print("  step %s %.6f  increment %.6f  (smallest ratio %.3g)" % (names[best[0]], best[1], best[1] - total,
                                                                      best[2]))
        total = best[1]


if __name__ == "__main__":
    qm.middle = rm_middle
    for form in (2, 3):
        FORM[0] = form
        for method in ("LS", "GLS"):
            held, t = bd.bounded_fit(form, method)
            print("RM%dQ %s,ROBUST, the held variances free:" % (form, method))
            robust_at(form, method, held, t, False)
            if held:
                print("RM%dQ %s,ROBUST, the held variances fixed:" % (form, method))
                out = robust_at(form, method, held, t, True)
            else:
                out = robust_at(form, method, held, t, False)
            if "held" in out:
                held_steps(out, 12, len(held))
