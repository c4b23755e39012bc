#!/usr/bin/env python3
"""Offline reference of the LM test with SE=OBSERVED of the model the CV4
and RM4 commands generate in two groups sharing nothing (form4_reference.py's
S4 and S5, the information block diagonal, so each group's tests are
those of its own fit), normal theory and robust:
observed_simplex_form_reference.py's information (w times the Hessian of
the function fitted, by central differences of the analytic gradient,
steps h and 2h extrapolated) at each group's fit; the robust test with
E3,E1 held is form4_reference.py's robust_lm with that Hessian as the
bread, the middle M = w^2 G Gamma G' / (n - 1) of the gradient's
derivative in the packed moments (by LS -dS, by ML -A dS A with A =
Sigma^-1: neither moves with the moments, so G is the expected one's),
Gamma carried through the transformation. An RM analysis's robust test is
RA's (the intercepts saturate the means).

Run as: observed_simplex_groups_reference.py
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import form4_reference as f4  # noqa: E402
import observed_simplex_form_reference as obs  # noqa: E402


def with_observed(step, *args):
    """One of form4_reference.py's steps with the observed information
    taken after the fit."""
    f4.fit = obs.fit_then_observed
    try:
        return step(*args)
    finally:
        f4.fit = obs.expected_fit
        f4.score_and_information = obs.analytic


if __name__ == "__main__":
    for name, cases in (("The first group (S4)", f4.S4), ("The second group (S5)", f4.S5)):
        print(name + ", SE=OBSERVED:")
        for kind in ("CV", "RA", "RM"):
            for method in ("LS", "GLS", "ML"):
                with_observed(f4.lm, kind, method, cases, [0, 1, 2])
        for kind in ("CV", "RA"):
            for method in ("LS", "ML"):
                with_observed(f4.robust_lm, kind, method, cases, [0, 1, 2])
