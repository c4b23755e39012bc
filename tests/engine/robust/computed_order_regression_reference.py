#!/usr/bin/env python3
"""Offline reference of the R letter's estimates and LM test under a
computed fitting order (/TECHNICAL CV=FR or RM=FR), rm12's twelve 0-1
cases (../factor/cases/rm12.dat).

The block list that the run regresses along holds the chain in the fitting
order, so the model means and variation parameters walk the regression's
coefficients along that order, not by variable number: RA, value = 1, then
from the last variable of the order down value = max(value - b_v, 0) (the
first form's variances; the second and third forms' increments along the
order); CV, the running sums of b along the order (the first form's
variances; the others b_v itself). Along the order the first form's
covariances are the variance of the earlier factor, so its Phi stays a
covariance matrix (walking by variable number instead would give RA1R
cov(F3, F1) = .756 above var(F1) = .330).

The order itself (computed_order: low to high on the sums of the ranks
of the analysed matrix's row means and row standard deviations, equal
sums the higher mean first): RA (and RM) V3 V2 V1, CV V1 V2 V3, as the
run's listings print it; of the cases as (V2, V1, V3), RA V3 V1 V2 and CV
V2 V1 V3, two groups side by side. At those estimates the widened models, information, score
and middle matrix and their tests are those of
regression_letter_lm_reference.py (its first_form and chain_form, over
observed_cvrm_robust_reference.py), run at the computed order.
Run as: computed_order_regression_reference.py (cv_letters_lm_zavcalc_test.cpp
holds its output).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import regression_letter_lm_reference as rl  # noqa: E402

ref = rl.ref
p = rl.p


def computed_order(kind, cases):
    """The low-to-high order of the analysed matrix S: the ranks of its
    row means and of its row standard deviations (divisor k - 1, the
    diagonal in), summed; equal sums, the higher mean first (FR)."""
    m, _, S, _ = ref.analysed(kind, cases)
    mean = [sum(r) / p for r in S]
    sd = [(sum((v - mean[i]) ** 2 for v in r) / (p - 1)) ** 0.5 for i, r in enumerate(S)]
    rank = [0] * p
    for key in (mean, sd):
        for k, v in enumerate(sorted(range(p), key=lambda i: key[i])):
            rank[v] += k + 1
    q = sorted(range(p), key=lambda i: rank[i])
    swapped = True
    while swapped:
        swapped = False
        for k in range(1, p):
            if rank[q[k - 1]] == rank[q[k]] and m[q[k - 1]] < m[q[k]]:
                q[k - 1], q[k], swapped = q[k], q[k - 1], True
    return q


def walk(kind, b, order):
    """The regression's values along the order, by place: RA the model
    means (from the last place down), CV the running sums."""
    along = [b[v] for v in order]
    if kind == "CV":
        return [sum(along[:k + 1]) for k in range(p)]
    return rl.rm_means(along)


def estimates(kind, cases, form):
    """regression_letter_lm_reference's estimates, walked along the order
    computed from the cases (its first_form and chain_form read them by
    place)."""
    order = computed_order(kind, cases)
    b = rl.coefficients(kind, cases)
    u = walk(kind, b, order)
    if form == 1:
        return u
    if kind == "CV":
        return [b[v] for v in order]
    return [max(u[k] - (u[k - 1] if k else 0.0), 0.0) for k in range(p)]


rl.estimates = estimates


if __name__ == "__main__":
    path = os.path.join(here, "../factor/cases/rm12.dat")
    cases = [[float(v) for v in l.split()] for l in open(path) if l.strip()]
    orders = {kind: computed_order(kind, cases) for kind in ("RA", "CV")}
    for kind, order in orders.items():
        b = rl.coefficients(kind, cases)
        print("%s order %s; b %s; along the order %s" % (
            kind, " ".join("V%d" % (v + 1) for v in order), " ".join("%.6f" % v for v in b),
            " ".join("%.6f" % v for v in walk(kind, b, order))))
    for kind, order in orders.items():
        for method in ("ML", "LS"):
            ref.lm_generated(kind, method, [(cases, order)], False)
        for form in (2, 3):
            ref.lm_chain(kind, "ML", [(cases, order)], form)
    # RM1R of an RM analysis (the intercepts tied to the variances), the
    # RA order; the forward steps stop where their matrix is singular.
    try:
        ref.lm_generated("RM", "ML", [(cases, orders["RA"])], False)
    except ZeroDivisionError:
        print("  (no further step)")
    # Two groups, nothing shared: rm12, then its cases as (V2, V1, V3),
    # each group its own order.
    swapped = [[r[1], r[0], r[2]] for r in cases]
    for kind in ("RA", "CV"):
        two = [(g, computed_order(kind, g)) for g in (cases, swapped)]
        print("%s orders %s" % (kind, "; ".join(" ".join("V%d" % (v + 1) for v in o) for _, o in two)))
        ref.lm_generated(kind, "ML", two, False)
