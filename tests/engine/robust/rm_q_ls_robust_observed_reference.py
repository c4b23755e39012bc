#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q, RM2Q and
RM3Q generate in an RM analysis by LS,ROBUST with SE=OBSERVED, one group
(the twelve cases f30, the run's order V1, V3, V2, V4;
rm_generated_lm_zavcalc_test.cpp).

The robust tests of the expected information's scripts
(rm1q_robust_ls_gls_reference.py for RM1Q, rm23q_robust_ls_gls_reference.py
for RM2Q and RM3Q at rm_q_bounded_ls_gls_reference.py's bounded minimum)
with the bread the observed information of the normal-theory scripts
(rm1q_observed_ls_gls_reference.py's Hessian by central differences of
the analytic gradient for RM1Q, rm23q_observed_ls_gls_reference.py's
central differences of the complex-step gradient for RM2Q and RM3Q): w
times the Hessian of the LS function over all the parameters at the fit.
The middle matrix stays the expected case's: the LS gradient
-(tr((C - Sigma) Sigma_a) + 2 mu_a' (m - mu)) is linear in the raw
moments C and the means m, its derivative in them
-((2 - delta_ij) Sigma_a,ij, 2 mu_a) whatever the residuals (checked
below by differences of the gradient in C and m at the fit). The
candidates held in the robust test are those whose normal-theory test on
the Hessian is significant.
With `closed` RM2Q's and RM3Q's Hessian in closed form instead,
tr(Sigma_a Sigma_b) - tr((C - Sigma) Sigma_ab) + 2 mu_a' mu_b (the means
linear in the values, Sigma's entries at most quadratic in each: its
derivatives by central differences of step 0.5 exact, with little
rounding), the check of RM3Q's held steps that stand on variance ratios
near 1e-4 (64011.744142 as by the complex step).
Run as: rm_q_ls_robust_observed_reference.py [closed]
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import q_letter_rm_ls_gls_reference as rq  # noqa: E402
import rm1q_observed_ls_gls_reference as o1  # noqa: E402
import rm1q_robust_ls_gls_reference as r1  # noqa: E402
import rm23q_observed_ls_gls_reference as o23  # noqa: E402
import rm23q_robust_ls_gls_reference as r23  # noqa: E402
import rm_q_bounded_ls_gls_reference as bd  # noqa: E402

p = ql.p


def linear_in_moments(order):
    """The LS gradient's derivative in C and m at two points of the moments
    (the sample's and a shifted one): the same, so the middle is the
    expected one's."""
    C, m = ql.analysed("RM", ql.F30)
    mdl = ql.q_model(1, order, True)
    st = ql.starts(1, C, m, order)
    t = st + [0.1] * (mdl["count"] - len(st))
    pairs = [(i, j) for i in range(p) for j in range(i + 1)]

    def gradient(C_, m_):
        sig, mu = mdl["sigma"](t), mdl["mean"](t)
        g = []
        for a in range(len(t)):
            up, dn = t[:], t[:]
            up[a] += 1e-3
            dn[a] -= 1e-3
            A, B = mdl["sigma"](up), mdl["sigma"](dn)
            dmu = [(x - y) / 2e-3 for x, y in zip(mdl["mean"](up), mdl["mean"](dn))]
            g.append(-(sum((C_[i][j] - sig[i][j]) * (A[i][j] - B[i][j]) / 2e-3 for i in range(p) for j in range(p)) +
                       2.0 * sum(dmu[i] * (m_[i] - mu[i]) for i in range(p))))
        return g

    def derivative(C_, m_):
        out = []
        for i, j in pairs:
            up = [r[:] for r in C_]
            up[i][j] += 1.0
            if i != j:
                up[j][i] += 1.0
            out.append([x - y for x, y in zip(gradient(up, m_), gradient(C_, m_))])
        for i in range(p):
            up = m_[:]
            up[i] += 1.0
            out.append([x - y for x, y in zip(gradient(C_, up), gradient(C_, m_))])
        return out
    D0 = derivative(C, m)
    D1 = derivative([[v + 3.0 * (i == j) for j, v in enumerate(r)] for i, r in enumerate(C)], [v - 2.0 for v in m])
    print("the LS gradient's derivative in the moments, largest change between two points: %.3g" %
          max(abs(x - y) for a, b in zip(D0, D1) for x, y in zip(a, b)))


def closed_form_hessian(t, h=0.5):
    mdl = ql.q_model(r23.FORM[0], bd.ORDER, True)
    C, m = ql.analysed("RM", ql.F30)
    sigma, mean, k = mdl["sigma"], mdl["mean"], len(t)

    def at(shifts):
        u = t[:]
        for a, v in shifts:
            u[a] += v
        return sigma(u)
    S0 = sigma(t)
    R = [[C[i][j] - S0[i][j] for j in range(p)] for i in range(p)]
    Sa, ma = [], []
    for a in range(k):
        A, B = at([(a, h)]), at([(a, -h)])
        Sa.append([[(A[i][j] - B[i][j]) / (2 * h) for j in range(p)] for i in range(p)])
        up, dn = t[:], t[:]
        up[a] += 1.0
        dn[a] -= 1.0
        ma.append([(x - y) / 2.0 for x, y in zip(mean(up), mean(dn))])
    H = [[0.0] * k for _ in range(k)]
    for a in range(k):
        for b in range(a + 1):
            if a == b:
                A, B = at([(a, h)]), at([(a, -h)])
                Sab = [[(A[i][j] - 2 * S0[i][j] + B[i][j]) / h ** 2 for j in range(p)] for i in range(p)]
            else:
                P, Q = at([(a, h), (b, h)]), at([(a, h), (b, -h)])
                U, V = at([(a, -h), (b, h)]), at([(a, -h), (b, -h)])
                Sab = [[(P[i][j] - Q[i][j] - U[i][j] + V[i][j]) / (4 * h * h) for j in range(p)] for i in range(p)]
            H[a][b] = H[b][a] = (sum(Sa[a][i][j] * Sa[b][j][i] for i in range(p) for j in range(p)) -
                                 sum(R[i][j] * Sab[j][i] for i in range(p) for j in range(p)) +
                                 2.0 * sum(x * y for x, y in zip(ma[a], ma[b])))
    return H


def rm1q():
    gradient = o1.gradient_of("LS", ql.F30, rq.ORDER)
    ql.extrapolated = lambda T, t, h: o1.stepped_hessian(gradient, t)
    plain = r1.lm_q
    r1.lm_q = lambda form, method, cases, order, start, kind="CV": plain(form, method, cases, order, start, kind,
                                                                         True)
    try:
        print("RM1Q LS,ROBUST SE=OBSERVED:")
        r1.robust("LS", ql.F30, rq.ORDER)
    finally:
        r1.lm_q = plain


def rm23q():
    ql.extrapolated = o23.exact_hessian
    plain = ql.lm_q
    ql.lm_q = lambda form, method, cases, order, start, kind="CV", observed=False: plain(
        form, method, cases, order, start, kind, True)
    qm.middle = r23.rm_middle
    try:
        for form in (2, 3):
            r23.FORM[0] = form
            held, t = bd.bounded_fit(form, "LS")
            print("RM%dQ LS,ROBUST SE=OBSERVED, the held variances free:" % form)
            r23.robust_at(form, "LS", held, t, False)
            print("RM%dQ LS,ROBUST SE=OBSERVED, the held variances fixed:" % form)
            out = r23.robust_at(form, "LS", held, t, True)
            if "held" in out:
                r23.held_steps(out, 12, len(held))
    finally:
        ql.lm_q = plain


if __name__ == "__main__":
    if sys.argv[1:] == ["closed"]:
        o23.exact_hessian = lambda f, t, h: closed_form_hessian(t)
        rm23q()
    else:
        linear_in_moments(rq.ORDER)
        rm1q()
        rm23q()
