#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q, RM2Q and
RM3Q generate in an RM analysis of two groups that share nothing, by
LS,ROBUST with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp). RM1Q: the
twelve cases f30 (the order V1, V3, V2, V4) and rm1q_groups_ls_gls_
reference.py's twelve cases G2 (the order V3, V1, V2, V4, E3's variance
held at 0); RM2Q and RM3Q: f30 and F25's twelve cases (the order V3, V2,
V1, V4), each group at its own bounded minimum (rm23q_groups_ls_gls_
reference.py's groups).

Each group as rm_q_ls_robust_observed_reference.py takes one: the robust
tests of the expected information's scripts (rm1q_robust_ls_gls_
reference.py, rm23q_robust_ls_gls_reference.py) with the bread w times
the Hessian of the group's own LS function at its own fit
(rm1q_groups_observed_ls_gls_reference.py's observed_lm_q; for RM2Q and
RM3Q rm23q_observed_ls_gls_reference.py's, the bound variances fixed by
unit rows in the held test), the middle the expected case's from the
group's raw moments' and means' Gamma (the LS gradient is linear in the
moments), the group's (E,E)=0 row left out of the held test. The
candidates carried are those whose normal-theory test on the Hessian is
significant, at most 20 over both groups: the largest (RM3Q's 23, the
second group's three smallest left), each group's the errors'
covariances first. The groups side by side (rm_q_groups_reference.py):
V block diagonal, the second group's constraints after the first's, in
the held test both groups' constraints, then the first group's carried
rows, then the second's; a row not tested where V_jj is not above t of
the largest over both groups, t = min(0.01, TOL/2 (both groups' free
parameters) (rows)), TOL 1e-6, and the forward steps over the tested
rows of both (rm1q_robust_ls_gls_reference.py's steps).

Run as: rm_q_groups_ls_robust_observed_reference.py
"""
import contextlib
import io
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import rm1q_groups_ls_gls_reference as g1  # noqa: E402
import rm1q_groups_observed_ls_gls_reference as go  # noqa: E402
import q_letter_more_reference as qm  # noqa: E402
import q_letter_reference as ql  # noqa: E402
import rm1q_robust_ls_gls_reference as r1  # noqa: E402
import rm23q_groups_ls_gls_reference as g23  # noqa: E402
import rm23q_observed_ls_gls_reference as o23  # noqa: E402
import rm23q_robust_ls_gls_reference as r23  # noqa: E402
import rm_q_robust_observed_groups_reference as rog  # noqa: E402
from cvrm_groups_reference import inverse  # noqa: E402
import rm_q_groups_reference as rg  # noqa: E402


def full(part):
    """A group's table over all its rows, a row left out zero."""
    n = part["rows"]
    lam, V = [0.0] * n, [[0.0] * n for _ in range(n)]
    for a, j in enumerate(part["kept"]):
        lam[j] = part["lam"][a]
        for b, k in enumerate(part["kept"]):
            V[j][k] = part["V"][a][b]
    return lam, V, part["kept"]


def table(part, free, names):
    """The groups' rows side by side: each tested where V_jj is above t
    of the largest, then the forward steps."""
    lam, V, kept = part
    N = len(lam)
    t = min(0.01, 0.5e-6 * free * N)
    top = max(V[j][j] for j in kept)
    tested = []
    for j in range(N):
        if j not in kept or V[j][j] <= t * top:
            print("  CONSTR %d %s not tested" % (j + 1, names[j]))
        else:
            tested.append(j)
            print("  CONSTR %d %s %.6f  change %.6f" % (j + 1, names[j], lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    r1.steps(lam, V, tested, t, list(range(1, N + 1)))


def rm23q_group(form, cases, order):
    """RM2Q's or RM3Q's robust tests of one group at its own bounded
    minimum (rm_q_ls_robust_observed_reference.py's, the group's data and
    order as rm23q_groups_ls_gls_reference.py sets them): the released
    constraints with the bound variances free; the held test with them
    fixed, their rows (after the five generated constraints) dropped and
    the group's (E,E)=0 (the fifth) left out."""
    g23.bd.ORDER = g23.lsgls.ORDER = order
    g23.bd.C, g23.bd.M = ql.analysed("RM", cases)
    g23.bd.N = len(cases)
    g23.bd.NAMES = ["F%d" % (v + 1) for v in range(ql.p)] + ["E%d" % (v + 1) for v in order[1:]]
    ql.F30 = g23.lsgls.F30 = cases
    r23.FORM[0] = form
    held, t = g23.bd.bounded_fit(form, "LS")
    released = part(*r23.robust_at(form, "LS", held, t, False)["released"])
    # The held test's parts at the fit with the bound variances fixed (their
    # unit rows after the five generated constraints).
    plain, got = qm.robust_q, {}

    def capture(form_, method, cases_, order_, start):
        got["st"] = st = ql.lm_q(form_, method, cases_, order_, start)
        got["M"] = qm.middle(method, cases_, st)
        return {}
    qm.robust_q = capture
    try:
        r23.robust_at(form, "LS", held, t, True)
    finally:
        qm.robust_q = plain
    st = got["st"]
    I, s, nf, rows, names = st["I"], st["s"], st["nf"], st["rows"], st["names"]
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * len(rows) for r in rows])
    normal = []
    for c in range(st["count"] - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if abs(v) > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            normal.append((r * r / v, a, names[c]))
    return dict(released=released, nr=5, nf=12, normal=normal, I=I, s=s, M=got["M"], free=nf, rows=rows,
                bound=len(held))


def rm23q_held(x, carried):
    """The group's held test with the carried candidates `carried` (its
    parameter numbers) as unit rows, the bound variances' rows dropped
    and (E,E)=0 (the fifth) left out."""
    name = {a: n for _, a, n in x["normal"]}
    # The run numbers the carried rows the errors' covariances first, then
    # the loadings, each by its variables' numbers.
    carried = sorted(carried, key=lambda a: (name[a][0] != "E", [int(v[1:]) for v in name[a].split(",")]))
    lam, V = rog.multipliers(x["I"], x["M"], x["s"], x["free"], x["rows"] + carried)
    keep = list(range(5)) + list(range(len(x["rows"]), len(lam)))
    lam, V = [lam[j] for j in keep], [[V[a][b] for b in keep] for a in keep]
    x["held"] = part(lam, V, [j for j in range(len(lam)) if j != 4])
    x["carried"] = [name[a] for a in carried]


def part(lam, V, kept):
    """A group's table over all its rows, compressed to the kept ones (as
    rm1q_robust_ls_gls_reference.py returns them)."""
    return dict(lam=[lam[j] for j in kept], V=[[V[a][b] for b in kept] for a in kept], kept=kept, rows=len(lam))


def rm23q():
    ql.extrapolated = o23.exact_hessian
    plain = ql.lm_q
    ql.lm_q = lambda form, method, cases, order, start, kind="CV", observed=False: plain(
        form, method, cases, order, start, kind, True)
    qm.middle = r23.rm_middle
    for form in (2, 3):
        g = [rm23q_group(form, cases, order) for cases, order in g23.GROUPS]
        # At most 20 candidates carried over both groups: the largest
        # significant normal-theory tests.
        ranked = sorted(((chi, k, a) for k, x in enumerate(g) for chi, a, _ in x["normal"]), reverse=True)[:20]
        print("RM%dQ carried %d of %d significant, the smallest %.6f" % (
            form, len(ranked), sum(len(x["normal"]) for x in g), ranked[-1][0]))
        for k, x in enumerate(g):
            rm23q_held(x, [a for _, j, a in ranked if j == k])
        report("RM%dQ" % form, g)


def report(model, g):
    free, nr = sum(x["nf"] for x in g), g[0]["nr"]
    print("%s LS,ROBUST SE=OBSERVED, two groups: released" % model)
    table(rg.side_by_side([full(x["released"]) for x in g]), free, [""] * 2 * nr)
    print("%s LS,ROBUST SE=OBSERVED, two groups: held" % model)
    held, _ = rg.held_side_by_side([full(x["held"]) for x in g], nr)
    table(held, free, [""] * 2 * nr + ["%d,%s" % (k + 1, c) for k, x in enumerate(g) for c in x["carried"]])


if __name__ == "__main__":
    r1.lm_q = go.observed_lm_q
    report("RM1Q", [r1.robust("LS", cases, order) for cases, order in g1.GROUPS])
    rm23q()
