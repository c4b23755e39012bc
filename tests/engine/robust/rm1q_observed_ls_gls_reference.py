#!/usr/bin/env python3
"""Offline reference of the LM test of the model the RM1Q command
generates in an RM analysis by LS and by GLS with SE=OBSERVED, one group,
normal theory (the twelve cases f30, the order V1, V3, V2, V4;
rm_generated_lm_zavcalc_test.cpp).

q_letter_rm_ls_gls_reference.py's fit, score, candidates and constraints
(lm_q and released) with the observed information: w = (n - 1)/2 times
the Hessian of the function fitted at the fit over the free parameters
and the candidates, by central differences of its analytic gradient
-(tr(W (C - Sigma) W Sigma_a) + 2 mu_a' W e) (W = I by LS, the sample's
raw moments' inverse by GLS, held; e the mean residuals), steps h = 1e-4
max(1, |x|) and 2h extrapolated, as observed_first_form_reference.py's
stepped_hessian. The candidates' tests r^2 / v on it; the constraints' by
GLS on it, by LS on the multipliers' normal-theory sandwich with it as
the bread (the LS gradient is linear in the moments, so the middle is the
expected one's).

Run as: rm1q_observed_ls_gls_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_rm_ls_gls_reference as rq  # noqa: E402
import observed_first_form_reference as off  # noqa: E402
import q_letter_reference as ql  # noqa: E402
from q_letter_reference import F30, analysed, inverse, lm_q, mul, p, q_model, starts, trace  # noqa: E402


def gradient_of(method, cases, order):
    C, m = analysed("RM", cases)
    mdl = q_model(1, order, True)
    sigma, mean = mdl["sigma"], mdl["mean"]
    W = inverse(C) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]

    def gradient(t):
        sig, mu = sigma(t), mean(t)
        R = [[C[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
        e = [a - b for a, b in zip(m, mu)]
        WRW = mul(mul(W, R), W)
        g = []
        # Sigma and the means are at most quadratic along one parameter:
        # the central difference is their derivative.
        for a in range(len(t)):
            up, dn = t[:], t[:]
            up[a] += 1e-3
            dn[a] -= 1e-3
            A, B = sigma(up), sigma(dn)
            d = [[(A[i][j] - B[i][j]) / 2e-3 for j in range(p)] for i in range(p)]
            dm = [(x - y) / 2e-3 for x, y in zip(mean(up), mean(dn))]
            g.append(-(trace(mul(WRW, d)) + 2.0 * sum(dm[i] * W[i][j] * e[j] for i in range(p) for j in range(p))))
        return g
    return gradient


def stepped_hessian(gradient, t):
    """observed_first_form_reference.py's stepped_hessian on this gradient."""
    off.gradient = lambda method, X, u: gradient(u)
    return off.stepped_hessian(None, None, t)


if __name__ == "__main__":
    C, m = analysed("RM", F30)
    for method in ("LS", "GLS"):
        gradient = gradient_of(method, F30, rq.ORDER)
        # lm_q's observed information: this Hessian (the function it passes
        # is the one whose gradient is above).
        ql.extrapolated = lambda T, t, h: stepped_hessian(gradient, t)
        rq.released(lm_q(1, method, F30, rq.ORDER, starts(1, C, m, rq.ORDER), "RM", observed=True), method)
