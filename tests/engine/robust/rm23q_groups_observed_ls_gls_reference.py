#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM2Q and RM3Q generate in
an RM analysis of two groups that share nothing, by LS and by GLS with
SE=OBSERVED, normal theory (rm_generated_lm_zavcalc_test.cpp): f30's twelve
cases (the order V1, V3, V2, V4) and F25's twelve (V3, V2, V1, V4).

The function of several groups is the sum of each group's weighted by its
own sample size, its score and Hessian alike, so each group's tests are
those of its run alone: rm23q_groups_ls_gls_reference.py's bounded fit and
tests of each group (the candidates with the bound variances fixed, the
released constraints with them free, LS's on its normal-theory sandwich,
the second group's numbered after the first's, the forward steps merged
from each group's own), with rm23q_observed_ls_gls_reference.py's observed
information: w times the Hessian of the group's own function at its fit
(central differences of the complex-step gradient, h and 2h
extrapolated).

Run as: rm23q_groups_observed_ls_gls_reference.py
"""
import os
import runpy
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402
from rm23q_observed_ls_gls_reference import exact_hessian  # noqa: E402

if __name__ == "__main__":
    q.extrapolated = exact_hessian
    plain = q.lm_q
    q.lm_q = lambda form, method, cases, order, start, kind="CV", observed=False: plain(
        form, method, cases, order, start, kind, True)
    # rm23q_groups_ls_gls_reference.py's two groups with this lm_q.
    runpy.run_path(os.path.join(here, "rm23q_groups_ls_gls_reference.py"), run_name="__main__")
