#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM2Q and RM3Q generate in
an RM analysis by LS and by GLS with SE=OBSERVED, normal theory, one group
(the twelve cases f30 in the run's order V1, V3, V2, V4;
rm_generated_lm_zavcalc_test.cpp).

The fit is rm_q_bounded_ls_gls_reference.py's bounded minimum and the tests
that script's (the candidates with the bound variances fixed, the released
constraints with them free, LS's on its normal-theory sandwich), with
q_letter_reference.py's observed information: w times the Hessian of the
fit function over all the parameters at the fit, here by central
differences (steps h and 2h extrapolated) of the complex-step gradient,
exact to rounding (second differences of the function's values lose too
many digits where T is large: by LS V4,F1 10218.091 against 10218.060).
The free values enter the model linearly, so over them the Hessian is the
expected information and the released constraints' tests are the expected
case's; the loadings' rows carry the residuals' second derivatives.
Run as: rm23q_observed_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402
import rm_q_bounded_ls_gls_reference as bd  # noqa: E402

def exact_hessian(f, t, h):
    """The Hessian by central differences (steps h and 2h extrapolated) of
    the complex-step gradient (exact to rounding: f is a polynomial of the
    values by LS and GLS)."""
    k = len(t)
    def grad(u):
        return [f([u[b] + (1e-30j if b == a else 0.0) for b in range(k)]).imag / 1e-30 for a in range(k)]
    H = []
    for a in range(k):
        def d(s):
            up = [t[b] + (s if b == a else 0.0) for b in range(k)]
            dn = [t[b] - (s if b == a else 0.0) for b in range(k)]
            return [(x - y) / (2 * s) for x, y in zip(grad(up), grad(dn))]
        d1, d2 = d(1e-3), d(2e-3)
        H.append([(4 * x - y) / 3 for x, y in zip(d1, d2)])
    return [[0.5 * (H[a][b] + H[b][a]) for b in range(k)] for a in range(k)]


if __name__ == "__main__":
    q.extrapolated = exact_hessian
    plain = q.lm_q
    q.lm_q = lambda form, method, cases, order, start, kind="CV", observed=False: plain(
        form, method, cases, order, start, kind, True)
    for form in (2, 3):
        for method in ("LS", "GLS"):
            held, t = bd.bounded_fit(form, method)
            if held:
                print("tests, the held variances free:")
                bd.tests_at(form, method, held, t, False)
            print("tests, the held variances fixed:" if held else "tests:")
            bd.tests_at(form, method, held, t, True)
