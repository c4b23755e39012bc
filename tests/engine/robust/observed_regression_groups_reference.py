#!/usr/bin/env python3
"""The LM test of the models RA1R to RA3R and CV1R to CV3R generate (rm12,
../factor/cases/rm12.dat) with SE=OBSERVED: the first form under the
computed order (computed_order_regression_reference.py's estimates walked
along it), the first form's robust test in one group, and two groups
side by side (rm12's cases, then each as (V2, V1, V3), nothing shared),
normal theory and robust.

Each group's model is taken at the estimates its regression implies, its
information the Hessian of its own function fitted, I = (n - 1)/2 F''
(observed_regression_letter_reference.py's observed_first_form,
observed_regression_chain_reference.py's observed_chain_form: central
differences with steps h and 2h, extrapolated). The first form's robust
middle matrix w^2 G Gamma G' / (n - 1), G the gradient's own derivative in
the analysed moments in closed form (observed_first_form_reference.py's:
ML -tr(A S_a A U_r), LS and GLS -tr(U_r W S_a W)), Gamma by the delta
method. The tests, each group's constraints numbered group after group:
lm_generated and lm_chain of observed_cvrm_robust_reference.py.

Run as: observed_regression_groups_reference.py [order|robust|groups]
(all three when none is named).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import regression_letter_lm_reference as rl  # noqa: E402
import observed_regression_letter_reference as orl  # noqa: E402
import observed_regression_chain_reference as orc  # noqa: E402
import observed_first_form_reference as o1  # noqa: E402

ref = rl.ref
p, q, pairs = rl.p, rl.q, rl.pairs


def observed_robust_first_form(kind, method, cases, order_, observed=False):
    """observed_first_form with the middle matrix from the gradient's
    derivative in the moments at the same values."""
    out = orl.observed_first_form(kind, method, cases, order_)
    n = len(cases)
    m, s_, X, obs = ref.analysed(kind, cases)
    u = rl.estimates(kind, cases, 1)
    place = {v: k for k, v in enumerate(order_)}
    t0 = [u[min(place[i], place[j])] for i, j in pairs] + [0.0] * p
    Sig, D1, _ = o1.sigma_parts(t0)
    tr = lambda *Ms: ref.trace(o1.mul(*Ms))
    if method == "ML":
        A = ref.inverse(Sig)
        G = [[-tr(A, D, A, o1.unit(r)) for r in range(q)] for D in D1]
    else:
        W = ref.inverse(X) if method == "GLS" else o1.diag([1.0] * p)
        G = [[-tr(o1.unit(r), W, D, W) for r in range(q)] for D in D1]
    w = (n - 1) / 2.0
    Gt = [list(c) for c in zip(*G)]
    out["M"] = [[w * w * v / (n - 1) for v in r] for r in o1.mul(G, ref.moment_gamma(kind, cases, m, X, len(obs)), Gt)]
    return out


if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    swapped = [[r[1], r[0], r[2]] for r in cases]
    modes = sys.argv[1:] or ["order", "robust", "groups"]
    ref.generated_group = observed_robust_first_form
    ref.chain_group = orc.observed_chain_form
    if "robust" in modes:
        for kind in ("RA", "CV"):
            for method in ("ML", "LS"):
                print("SE=OBSERVED, ROBUST, the user's order:")
                ref.lm_generated(kind, method, [(cases, rl.order)], False)
    if "groups" in modes:
        for kind in ("RA", "CV"):
            for method in ("ML", "LS", "GLS"):
                print("SE=OBSERVED, two groups, the user's order:")
                try:
                    ref.lm_generated(kind, method, [(cases, rl.order), (swapped, rl.order)], False)
                except ZeroDivisionError:
                    print("  (no further step)")
                for form in (2, 3):
                    try:
                        ref.lm_chain(kind, method, [(cases, rl.order), (swapped, rl.order)], form)
                    except ZeroDivisionError:
                        print("  (no further step)")
    if "order" in modes:
        import computed_order_regression_reference as co  # noqa: E402
        for kind in ("RA", "CV"):
            for method in ("ML", "LS", "GLS"):
                print("SE=OBSERVED, the computed order:")
                ref.lm_generated(kind, method, [(cases, co.computed_order(kind, cases))], False)
