#!/usr/bin/env python3
"""Offline reference of the LM test of the models the CV1Q, CV2Q and CV3Q
commands generate with SE=OBSERVED (cv_letters_lm_zavcalc_test.cpp) in two
groups that share nothing, and robust.

q_letter_reference.py fits each group's model itself and, in its observed
mode, forms I = w times the Hessian of the fit function over the free
parameters and the candidates at the fit (central differences, steps
1e-5 and 2e-5 extrapolated), w = (n - 1)/2, the score as with the
expected information. The groups: the twelve cases F25 (the order V4,
V1, V2, V3) and F30's twelve as a CV analysis (the order V2, V1, V4, V3).

groups mode: each group's normal-theory tests are its own (the
information block diagonal; the first group's are those of
q_letter_more_reference.py observed), printed for each; the
released constraints' forward steps over both groups (ML and GLS: V =
P I P' of each group side by side, the second group's rows numbered
after the first's; q_letter_more_reference.py's two_groups).
robust mode: the robust test of the first group alone, the bread the
observed information, the middle matrix that of the expected one's
(q_letter_more_reference.py's middle: w^2 G Gamma G' / (n - 1), G the
derivative of the fit function's gradient in the coefficients of
variation, which by ML and LS is linear in them, so that the expected G
is the gradient's own derivative; Gamma their delta-method covariance),
q_letter_more_reference.py's robust_q on lm_q's observed mode: the
constraints' robust tests and forward steps, then the candidates of
significant normal-theory (observed) test held; robust groups: also the
second group's, and the forward steps over both (two_groups).
Run as: q_letter_observed_reference.py groups | robust [groups].
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "../tests"))
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402

GROUPS = ((ql.F25, [3, 0, 1, 2]), (ql.F30, [1, 0, 3, 2]))


def fitted(form, method, cases, order, observed=True):
    C = ql.analysed("CV", cases)[0]
    return ql.lm_q(form, method, cases, order, ql.starts(form, C), observed=observed)


def released(st, X=None):
    """The constraints' multipliers lambda = P s and V = P X P' (X = I
    by default), P the constraint rows of the bordered inverse of I over
    the free parameters; the testable ones (V_jj above 1e-9 of X's
    largest diagonal)."""
    I, s, nf, rows = st["I"], st["s"], st["nf"], st["rows"]
    X = X or I
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * nr for r in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(r[a] * s[a] for a in range(nf)) for r in P]
    V = [[sum(r1[a] * X[a][b] * r2[b] for a in range(nf) for b in range(nf)) for r2 in P] for r1 in P]
    top = max(abs(X[a][a]) for a in range(nf))
    return lam, V, [j for j in range(nr) if V[j][j] > 1e-9 * top]


def groups():
    for form in (1, 2, 3):
        for method in ("ML", "LS", "GLS"):
            first = fitted(form, method, *GROUPS[0])
            second = fitted(form, method, *GROUPS[1])
            if form == 1 and method != "LS":
                # The steps over both groups (printed for "released" and
                # again for "held": there is nothing held here).
                qm.two_groups({"released": released(first)}, {"released": released(second)})


def robust_observed(form, method, cases, order):
    """q_letter_more_reference.py's robust_q with lm_q in its observed
    mode (the bread and the normal-theory tests the Hessian's)."""
    plain = ql.lm_q
    ql.lm_q = lambda *a, **k: plain(*a, observed=True, **k)
    try:
        C = ql.analysed("CV", cases)[0]
        return qm.robust_q(form, method, cases, order, ql.starts(form, C))
    finally:
        ql.lm_q = plain


def robust(both):
    for form in (1, 2, 3):
        for method in ("ML", "LS"):
            first = robust_observed(form, method, *GROUPS[0])
            if both:
                qm.two_groups(first, robust_observed(form, method, *GROUPS[1]))


if __name__ == "__main__" and sys.argv[1:] == ["groups"]:
    groups()
elif __name__ == "__main__" and sys.argv[1:2] == ["robust"]:
    robust(sys.argv[2:] == ["groups"])
else:
    print(__doc__)
