#!/usr/bin/env python3
"""Offline reference of the LM test of the model the RM1Q command
generates in an RM analysis of two groups by LS and by GLS with
SE=OBSERVED, normal theory (rm_generated_lm_zavcalc_test.cpp): the twelve
cases f30 (the order V1, V3, V2, V4) and rm1q_groups_ls_gls_reference.py's
twelve cases G2 (the order V3, V1, V2, V4, E3's variance held at 0).

The groups share nothing, and the function of several groups is the sum
of each group's, weighted by its own sample size: each group's score and
information carry the same weight, which cancels from its tests. So each
group's tests are rm1q_observed_ls_gls_reference.py's of that group alone
(w times the Hessian of its own function at its own fit, by central
differences of the analytic gradient, steps h and 2h extrapolated; the
constraints by GLS on it, by LS on the normal-theory sandwich with it as
the bread), the constraints numbered group after group, their
multipliers' variances block diagonal, and the forward steps run over the
tested ones of both groups (rm1q_groups_ls_gls_reference.py's steps).

Run as: rm1q_groups_observed_ls_gls_reference.py
"""
import os
import runpy
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
import q_letter_rm_ls_gls_reference as rq  # noqa: E402
from rm1q_observed_ls_gls_reference import gradient_of, stepped_hessian  # noqa: E402

plain = ql.lm_q


def observed_lm_q(form, method, cases, order, start, kind="CV", observed=False):
    """lm_q with the observed information of this group's own function."""
    gradient = gradient_of(method, cases, order)
    ql.extrapolated = lambda T, t, h: stepped_hessian(gradient, t)
    rq.F30, rq.ORDER = cases, order
    return plain(form, method, cases, order, start, kind, True)


if __name__ == "__main__":
    # rm1q_groups_ls_gls_reference.py's two groups with this lm_q.
    ql.lm_q = observed_lm_q
    runpy.run_path(os.path.join(here, "rm1q_groups_ls_gls_reference.py"), run_name="__main__")
