#!/usr/bin/env python3
"""Offline reference of the LM test with SE=OBSERVED of the models the CV2
and RM2 (second form) and the CV3 and RM3 (third form) commands generate
in CV and RA analyses (ra_robust_zavcalc_test.cpp), by LS, GLS and ML,
plain and robust, one group and several.

The models, their candidates, their fits and the tests are those of
observed_cvrm_robust_reference.py's chain_group and lm_chain (beside this
file), whose information is the expected one. Here the information of the
widened model is the observed one: w times the Hessian of the fit function
F (LS, ML, or GLS with the weight the inverse of the sample's analysed
matrix, held) at the estimates, by central differences with steps h and 2h
Richardson-extrapolated (extrapolated), over the variances and every
candidate; the score s = -w dF / dtheta; the robust middle matrix w^2 G
Gamma G' / (n - 1) with G the gradient's own derivative in the analysed
moments (central cross differences, moment_derivatives) and Gamma by the
delta method; w = (n - 1) / 2. Each candidate's normal-theory test s_c^2 /
v with v = I_cc - I_cF I_FF^-1 I_Fc (printed, the engine prints 0 where v
is not positive), then the robust test of the significant ones held by
unit rows of the bordered inverse, its forward steps (lm_chain). Each
table follows a line "SE=OBSERVED:"; its heading, lm_chain's own, names
the expected information, which is not the one these numbers take.

Then, of RA3 by LS in two groups, the held test's robust variances and
their ratios to the largest (held_variances), and the first group's held
test alone.

Run as: observed_chain_forms_reference.py [2|3 ...] (both forms when none is named),
or with "pairwise" of pairwise-present cases (MISSING=PAIR).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import observed_cvrm_robust_reference as ref  # noqa: E402
from observed_cvrm_robust_reference import (D10, GROUP2, analysed, chain_paths, chain_sigma, extrapolated,  # noqa: E402
                                            fit_function, grad, inverse, moment_derivatives, moment_gamma, mul,
                                            p, unit_loadings_sigma)

expected_chain_group = ref.chain_group


def observed_chain_group(kind, method, cases, order, form=2):
    """chain_group's model and fit with the observed information of the
    widened model and the gradient's own derivative in the moments."""
    n = len(cases)
    m, s_, S, obs = analysed(kind, cases)
    K = len(obs)
    if form == 2:
        cands = [(order[k], order[i]) for k in range(p) for i in range(k + 1)]
    else:
        cands = chain_paths(order, [v for v in range(p) if v != order[0]])[0]
    count = p + len(cands)

    def sigma(t):
        if form == 2:
            return unit_loadings_sigma(t, cands, p)
        return chain_sigma(t, order, cands, p)[0]
    Wg = inverse(S)

    def F(t, x):
        return fit_function(method, sigma(t), x, [], Wg)
    # The fit and the names as with the expected information (the
    # estimates do not depend on the information).
    e = expected_chain_group(kind, method, cases, order, form)
    t0 = list(e["theta"]) + [0.0] * len(cands)
    h = 1e-5 if kind == "CV" else 1e-3
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    B = extrapolated(f, t0, h)
    I = [[w * v for v in row_] for row_ in B]
    sc = [-w * v for v in grad(f, t0)]
    G = moment_derivatives(F, t0, obs, h)
    GG = mul(mul(G, moment_gamma(kind, cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    return {"T": e["T"], "theta": e["theta"], "names": e["names"], "I": I, "s": sc, "M": M}


def lm_chain_observed(kind, method, groups, form):
    """lm_chain with observed_chain_group's groups."""
    print("SE=OBSERVED:")
    ref.chain_group = observed_chain_group
    try:
        ref.lm_chain(kind, method, groups, form)
    finally:
        ref.chain_group = expected_chain_group


def held_variances(kind, method, groups, form):
    """The held test's robust variances V_jj = (P M P')_jj of the
    significant candidates, group by group (block diagonal), and each one's
    ratio to the largest: the phase leaves untested a constraint whose V_jj
    is below min(0.01, 0.5 TOL q r) of the largest (TOL 1e-6, q the free
    parameters of all groups, r the constraints)."""
    rows = []
    for x, (cases, order) in enumerate(groups):
        g = observed_chain_group(kind, method, cases, order, form)
        I, sc, M = g["I"], g["s"], g["M"]
        Ii = inverse([r[:p] for r in I[:p]])
        cond = lambda a, u: u[a] - sum(I[a][i] * Ii[i][j] * u[j] for i in range(p) for j in range(p))
        carried = [p + c for c in range(len(g["names"]))
                   if cond(p + c, sc) ** 2 / cond(p + c, [I[k][p + c] for k in range(len(I))]) >= 3.841459]
        free = list(range(p)) + carried
        nq, nr = len(free), len(carried)
        C = [[1.0 if b == k else 0.0 for b in free] for k in carried]
        Bi = inverse([[I[a][b] for b in free] + [c_[k] for c_ in C] for k, a in enumerate(free)] +
                     [c_ + [0.0] * nr for c_ in C])
        for j, k in enumerate(carried):
            P = Bi[nq + j][:nq]
            V = sum(P[u] * M[a][b] * P[v] for u, a in enumerate(free) for v, b in enumerate(free))
            rows.append(("%d,%s" % (x + 1, g["names"][k - p]), V))
    top = max(v for _, v in rows)
    limit = min(0.01, 0.5 * 1e-6 * p * len(groups) * len(rows))
    for name, v in rows:
        print("  HELD V %s %.6f  (%.3g of the largest%s)" % (name, v, v / top, ", not tested" if v / top <= limit
                                                            else ""))


if __name__ == "__main__" and sys.argv[1:] == ["pairwise"]:
    # pairwise_moments.py's cases under MISSING=PAIR (analysed and
    # moment_gamma take them as theirs): CV2 by ML, RA3 by LS.
    from pairwise_moments import PAIRWISE
    lm_chain_observed("CV", "ML", [(PAIRWISE, [1, 0, 2])], 2)
    lm_chain_observed("RA", "LS", [(PAIRWISE, [2, 0, 1])], 3)
elif __name__ == "__main__":
    forms = [int(a) for a in sys.argv[1:]] or [2, 3]
    # D10's fitting orders: CV (V2, V1, V3), RA (V3, V1, V2).
    orders = (("RA", [2, 0, 1]), ("CV", [1, 0, 2]))
    for form in forms:
        for kind, order in orders:
            for method in ("ML", "LS", "GLS"):
                lm_chain_observed(kind, method, [(D10, order)], form)
        # Two groups, the twenty cases and D10, in the same orders.
        for kind, order in orders:
            for method in ("ML", "LS", "GLS"):
                lm_chain_observed(kind, method, [(D10 + GROUP2, order), (D10, order)], form)
    if 3 in forms:
        # RA3 by LS of the two groups: D10's E2,E1 is left untested, so
        # the run's first steps are those of the twenty cases alone.
        held_variances("RA", "LS", [(D10 + GROUP2, [2, 0, 1]), (D10, [2, 0, 1])], 3)
        lm_chain_observed("RA", "LS", [(D10 + GROUP2, [2, 0, 1])], 3)
