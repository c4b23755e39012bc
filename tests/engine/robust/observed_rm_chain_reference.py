#!/usr/bin/env python3
"""Offline reference of the LM test with SE=OBSERVED of the models the RM2
and RM3 commands generate in an RM analysis (the raw moments and the
means, V999 last; rm_generated_lm_zavcalc_test.cpp), by LS, GLS and ML, plain
and robust, one group and several.

The models, their fits and their candidates are those of
observed_cvrm_robust_reference.py's rm_chain_group (beside this file),
whose information is the expected one: RM2 V_{o_k} = g_{o_k} V999 +
F_{o_1} + ... + F_{o_k}, the intercepts tied to the sums of the factors'
variances along the order o; RM3 V_{o_k} = g_{o_k} V999 + V_{o_{k-1}} +
E_{o_k}, the means A g, each intercept tied to its error's variance. Here
the information of the widened model is the observed one: w times the
Hessian of the fit function F of the raw moments and the means (LS, ML,
or GLS with the weight the inverse of the sample's raw moments, held) at
the estimates, by central differences with steps h and 2h
Richardson-extrapolated (extrapolated, h = 1e-3 of each value), over the
variances, the intercepts and every candidate; the score s = -w dF /
dtheta; the robust middle matrix w^2 G Gamma G' / (n - 1) with G the
gradient's own derivative in the raw moments and the means (central cross
differences, moment_derivatives: ML's gains the mean residuals' part, LS's
is the identity's weight) and Gamma the raw moments' and means' by the
delta method (moment_gamma), w = (n - 1) / 2. Then lm_generated: the
generated constraints' tests released (normal theory lambda^2 / (P I
P')_jj, robust lambda^2 / (P M P')_jj), each candidate's normal-theory
test s_c^2 / v (v = I_cc - I_cF B_FF I_Fc over the bordered inverse B;
the engine prints 0 where v is not positive), and the robust test of the
constraints with the significant candidates held by unit rows, its
forward steps.

A variance the LS fit leaves at its lower bound 0 (`bound`): the
candidates' and the held test's matrices hold it fixed (its row and
column those of a parameter apart from the others, no coefficient in the
constraints' rows); the test of releasing the constraints takes it free
at 0 (the estimation's final matrices, whose last sweep pivots it with
the bounds set aside), printed as "released, the bound variance free".
Several groups stand side by side, nothing shared, each with its own
bounds. The held test's forward steps leave out the constraints the
phase does not test (forward_tested).

Run as: observed_rm_chain_reference.py [2|3 ...] [--groups] (both forms of one
group when none is named; --groups: the twenty cases and D10 as two
groups sharing nothing).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import observed_cvrm_robust_reference as ref  # noqa: E402
from observed_cvrm_robust_reference import (D10, GROUP2, analysed, extrapolated, fit_function, grad,  # noqa: E402
                                            inverse, moment_derivatives, moment_gamma, mul, p, q)

expected_rm_chain_group = ref.rm_chain_group
# Whether the groups' matrices keep a bound variance free (at its value 0).
FREE_BOUND = False


def observed_rm_chain_group(method, cases, order, form=2, bound=()):
    """rm_chain_group's model and fit with the observed information of the
    widened model and the gradient's own derivative in the moments."""
    n = len(cases)
    m, s_, S, obs = analysed("RM", cases)
    K = len(obs)
    cands, _, nf, sigma, mean = ref.rm_chain_model(order, form)
    count = nf + len(cands)
    Wg = inverse(S)

    def F(t, x):
        return fit_function(method, sigma(t), x, [x[q + i] - mu for i, mu in enumerate(mean(t))], Wg)
    # The fit, the names and the constraints' rows as with the expected
    # information (the estimates do not depend on the information).
    e = expected_rm_chain_group(method, cases, order, form, bound)
    values = iter(e["theta"])
    t0 = [0.0 if a in bound else next(values) for a in range(nf)] + [0.0] * len(cands)
    h = 1e-3
    w = (n - 1) / 2.0
    f = lambda t: F(t, obs)
    B = extrapolated(f, t0, h)
    I = [[w * v for v in row_] for row_ in B]
    sc = [-w * v for v in grad(f, t0)]
    G = moment_derivatives(F, t0, obs, h)
    GG = mul(mul(G, moment_gamma("RM", cases, m, S, K)), [list(c) for c in zip(*G)])
    M = [[w * w * GG[a][b] / (n - 1) for b in range(count)] for a in range(count)]
    # A variance held at its bound: its row and column of I and M those of
    # a parameter apart from the others (a unit information, no score, no
    # covariance, no coefficient in the constraints), which is the same
    # test as without it; each group keeps its 2p variances and
    # intercepts, so that groups of different bounds stand side by side.
    if FREE_BOUND and bound:
        # The rows over every variance and intercept (those rm_chain_group
        # forms before it drops a bound variance's column).
        rows = expected_rm_chain_group(method, cases, order, form)["rows"]
    else:
        rows = []
        for r in e["rows"]:
            kept = iter(r)
            rows.append([0.0 if a in bound else next(kept) for a in range(nf)])
        for a in bound:
            for b in range(count):
                I[a][b] = I[b][a] = M[a][b] = M[b][a] = 0.0
            I[a][a] = 1.0
            sc[a] = 0.0
    return dict(I=I, s=sc, M=M, MN=None, T=e["T"], rows=rows, nf=nf, theta=t0[:nf], names=e["names"])


def forward_tested(items, joint_of, show, stop=True):
    """The held test's forward steps over the constraints the phase
    tests: one whose robust variance V_jj is not above t d_max (d_max the
    largest, t = min(0.01, 0.5 TOL JLPGB nc), TOL 1e-6, JLPGB the run's
    free parameters, nc the constraints) is left out, as its row prints
    "NOT TESTED" (V from lm_generated's robust_joint)."""
    V = dict(zip(joint_of.__code__.co_freevars, (c.cell_contents for c in joint_of.__closure__)))["Vm"]
    top = max(abs(V[j][j]) for j in items)
    t = min(0.01, 0.5 * 1e-6 * JLPGB * len(items))
    left = [j for j in items if V[j][j] <= t * top]
    if left:
        print("  (left out of the steps, not tested: %s; t %.3g)" % (" ".join(show(j) for j in left), t))
    expected_forward([j for j in items if j not in left], joint_of, show, stop)


expected_forward = ref.forward
# The run's free parameters (every group's variances and intercepts).
JLPGB = 0


def lm_observed(method, groups, form, bound=()):
    """lm_generated with observed_rm_chain_group's groups; `bound` the
    variances at their bound in every group (by group: a list of tuples)."""
    global FREE_BOUND, JLPGB
    ref.rm_chain_group = observed_rm_chain_group
    ref.forward = forward_tested
    JLPGB = 2 * p * len(groups)
    try:
        bounds = bound if isinstance(bound, list) else [bound] * len(groups)
        print("SE=OBSERVED:")
        run(method, groups, form, bounds)
        if any(bounds):
            print("SE=OBSERVED, released, the bound variance free (only the constraints' tests):")
            FREE_BOUND = True
            try:
                run(method, groups, form, bounds)
            finally:
                FREE_BOUND = False
    finally:
        ref.rm_chain_group = expected_rm_chain_group
        ref.forward = expected_forward


def run(method, groups, form, bounds):
    """lm_generated over groups whose bounds differ."""
    if len(set(bounds)) == 1:
        ref.lm_generated("RM", method, groups, True, form, bounds[0])
        return
    # lm_generated passes one `bound` to every group: wrap the groups'
    # own.
    own = dict(zip(range(len(groups)), bounds))
    calls = iter(range(len(groups)))
    inner = ref.rm_chain_group

    def per_group(method_, cases, order, form_=2, bound_=()):
        return inner(method_, cases, order, form_, own[next(calls)])
    ref.rm_chain_group = per_group
    try:
        ref.lm_generated("RM", method, groups, True, form, ())
    finally:
        ref.rm_chain_group = inner


if __name__ == "__main__":
    args = sys.argv[1:]
    two = "--groups" in args
    forms = [int(a) for a in args if a in ("2", "3")] or [2, 3]
    order = [2, 0, 1]  # D10's fitting order RM=FR computes: V3, V1, V2
    for form in forms:
        for method in ("ML", "LS", "GLS"):
            if not two:
                # By LS F2's (RM3: E2's) variance ends at its bound 0.
                lm_observed(method, [(D10, order)], form, (1,) if method == "LS" else ())
            else:
                lm_observed(method, [(D10 + GROUP2, order), (D10, order)], form,
                            [(0, 1), (1,)] if method == "LS" else [(), ()])
