#!/usr/bin/env python3
"""The normal-theory LM test of the model RA1R and CV1R generate (rm12, the
user's order V1, V2, V3) with SE=OBSERVED in one group: at the estimates
the regression implies (regression_letter_lm_reference.py's first_form),
the information the Hessian of the function fitted as the estimation
forms it (observed_first_form_reference.py's stepped_hessian: central differences of
the analytic gradient, steps h = 1e-4 max(1, |x|) and 2h, extrapolated),
I = (n - 1)/2 F''.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import regression_letter_lm_reference as rl  # noqa: E402
import observed_first_form_reference as o1  # noqa: E402

ref = rl.ref
p, pairs = rl.p, rl.pairs


def observed_first_form(kind, method, cases, order_, observed=False):
    out = rl.first_form(kind, method, cases, order_)
    m, s_, X, obs = ref.analysed(kind, cases)
    u = rl.estimates(kind, cases, 1)
    place = {v: k for k, v in enumerate(order_)}
    t0 = [u[min(place[i], place[j])] for i, j in pairs] + [0.0] * p
    w = (len(cases) - 1) / 2.0
    out["I"] = [[w * v for v in r] for r in o1.stepped_hessian(method, X, t0)]
    return out


if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    ref.generated_group = observed_first_form
    for kind in ("RA", "CV"):
        for method in ("ML", "LS", "GLS"):
            ref.lm_generated(kind, method, [(cases, rl.order)], False)
