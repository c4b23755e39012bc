#!/usr/bin/env python3
"""The normal-theory LM test of the models RA2R/CV2R (second form) and
RA3R/CV3R (third form) generate (rm12, the user's order V1, V2, V3) with
SE=OBSERVED in one group: at the estimates the regression implies
(regression_letter_lm_reference.py's chain_form), the information the
Hessian of the function fitted, I = (n - 1)/2 F'' (central differences of
F with steps h and 2h, extrapolated, as observed_chain_forms_reference.py forms it), over
the variances and every candidate; each candidate's test s_c^2 / v with
v = I_cc - I_cF I_FF^-1 I_Fc (lm_chain; the engine prints 0 where v is not
positive). With the robust test (robust_chain_form) the middle matrix
w^2 G Gamma G' / (n - 1), G the gradient's own derivative in the analysed
moments (moment_derivatives) and Gamma by the delta method, as
observed_chain_forms_reference.py forms it; then the robust test of the significant
candidates held and its forward steps (lm_chain). Last, RA2 by ML and
RA3 by GLS under the computed order (computed_order_regression_reference.py's
estimates, rm12's RA order V3, V2, V1).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import regression_letter_lm_reference as rl  # noqa: E402

ref = rl.ref
p = rl.p
expected_chain_form = rl.chain_form


def observed_chain_form(kind, method, cases, order_, form=2):
    out = expected_chain_form(kind, method, cases, order_, form)
    m, s_, S, obs = ref.analysed(kind, cases)
    if form == 2:
        cands = [(order_[k], order_[i]) for k in range(p) for i in range(k + 1)]
        sigma = lambda t: ref.unit_loadings_sigma(t, cands, p)
    else:
        cands = ref.chain_paths(order_, [v for v in range(p) if v != order_[0]])[0]
        sigma = lambda t: ref.chain_sigma(t, order_, cands, p)[0]
    Wg = ref.inverse(S)
    f = lambda t: ref.fit_function(method, sigma(t), obs, [], Wg)
    t0 = list(out["theta"]) + [0.0] * len(cands)
    w = (len(cases) - 1) / 2.0
    out["I"] = [[w * v for v in r] for r in ref.extrapolated(f, t0, 1e-4)]
    G = ref.moment_derivatives(lambda t, x: ref.fit_function(method, sigma(t), x, [], Wg), t0, obs, 1e-4)
    GG = ref.mul(ref.mul(G, ref.moment_gamma(kind, cases, m, S, len(obs))), [list(c) for c in zip(*G)])
    out["M"] = [[w * w * GG[a][b] / (len(cases) - 1) for b in range(len(t0))] for a in range(len(t0))]
    return out


if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    ref.chain_group = observed_chain_form
    for kind in ("RA", "CV"):
        for method in ("ML", "LS", "GLS"):
            for form in (2, 3):
                print("SE=OBSERVED:")
                ref.lm_chain(kind, method, [(cases, rl.order)], form)
    # The robust test (a CV or RA analysis's robust statistics by LS or ML):
    # lm_chain's robust lines of the same groups, its normal lines as above.
    for kind, method, form in (("CV", "ML", 3), ("RA", "ML", 3), ("CV", "LS", 3)):
        print("SE=OBSERVED, ROBUST:")
        ref.lm_chain(kind, method, [(cases, rl.order)], form)
    # Under the computed order (its import walks the estimates along it).
    import computed_order_regression_reference as co  # noqa: E402
    for method, form in (("ML", 2), ("GLS", 3)):
        print("SE=OBSERVED, RM=FR:")
        ref.lm_chain("RA", method, [(cases, co.computed_order("RA", cases))], form)
