#!/usr/bin/env python3
"""Offline reference of the LM test with SE=OBSERVED of the model the CV4
and RM4 commands generate (form4_reference.py's model, fit and test,
beside this file): the information w times the Hessian of the function
fitted to the transformed matrix at the estimates, by central differences
of the analytic gradient with steps h = 1e-4 max(1, |x|) and 2h,
Richardson-extrapolated, over the free parameters and the candidates.

Run as: observed_simplex_form_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import form4_reference as f4  # noqa: E402

analytic = f4.score_and_information
expected_fit = f4.fit


def observed(method, model, t, Y, Wg, m=()):
    g, _, G = analytic(method, model, t, Y, Wg, m)
    n = len(t)

    def d(a, h):
        up = list(t)
        dn = list(t)
        up[a] += h
        dn[a] -= h
        gu = analytic(method, model, up, Y, Wg, m)[0]
        gd = analytic(method, model, dn, Y, Wg, m)[0]
        return [(gu[b] - gd[b]) / (2.0 * h) for b in range(n)]
    cols = []
    for a in range(n):
        h = 1e-4 * max(1.0, abs(t[a]))
        d1, d2 = d(a, h), d(a, 2.0 * h)
        cols.append([(4.0 * d1[b] - d2[b]) / 3.0 for b in range(n)])
    H = [[0.5 * (cols[a][b] + cols[b][a]) for b in range(n)] for a in range(n)]
    return g, H, G


def fit_then_observed(*args):
    t = expected_fit(*args)
    f4.score_and_information = observed
    return t


if __name__ == "__main__":
    f4.fit = fit_then_observed
    for kind in ("CV", "RA", "RM"):
        for method in ("LS", "ML", "GLS"):
            print("SE=OBSERVED:")
            f4.lm(kind, method, f4.S4, [0, 1, 2])
            f4.score_and_information = analytic
