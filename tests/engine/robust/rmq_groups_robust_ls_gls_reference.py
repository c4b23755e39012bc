#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models RM1Q, RM2Q and
RM3Q generate in an RM analysis of two groups that share nothing, by
LS,ROBUST and GLS,ROBUST with the expected information
(rm_generated_lm_zavcalc_test.cpp). The groups are those of the
normal-theory tests of two groups: RM1Q f30's twelve cases (the order V1,
V3, V2, V4) and rm1q_groups_ls_gls_reference.py's G2 (V3, V1, V2, V4);
RM2Q and RM3Q f30's and F25's twelve (V3, V2, V1, V4).

Each group is the one-group robust case of its own: RM1Q's fit, score,
information and middle matrix rm1q_robust_ls_gls_reference.py's
(q_letter_rm_ls_gls_reference.py's fit, M = w^2 G Gamma G' / (n - 1)
from the raw moments' and means' Gamma); RM2Q's and RM3Q's the bounded
minimum of rm_q_bounded_ls_gls_reference.py (set to the group's cases and
order, as rm23q_groups_ls_gls_reference.py does) and the middle matrix of
rm23q_robust_ls_gls_reference.py. Per group: the released constraints'
multipliers over the free parameters (the bound variances free), the
candidates' normal-theory tests with the bound variances held by unit
rows, the significant ones (3.841459 or more) carried as unit rows in
the held test, whose bordered inverse holds the bound variances too;
there (E_o1,E_o1)=0 and the bound variances' rows are left out (not
tested, the bound rows not printed).

The groups side by side: the multipliers one after the other, V = P M P'
block diagonal, the released table the first group's constraints then
the second's. The held test carries the significant candidates of both
groups in rank order (the largest normal-theory chi-square first), at
most min(candidates, 20) of them; its table every group's constraints
first, then each group's carried ones in the run's numbering of that
group's parameters (place). (E_o1,E_o1)=0, its row over the error's
variance alone on its bound, is left out of every group's held test (the
other rows' tests are the same with that variance and row dropped or
kept: a unit row fixes it). A row is not tested where V_jj is not above t
of the largest |V_jj| of its table, t = min(0.01, TOL/2 JLPGB nc), TOL
1e-6, JLPGB both groups' free parameters, nc the table's rows (carried
included, bound rows not); the forward steps over the tested ones are
rm1q_robust_ls_gls_reference.py's (tolerance max(t, TOL)).

Run as: rmq_groups_robust_ls_gls_reference.py
"""
import contextlib
import io
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as q  # noqa: E402
import q_letter_rm_ls_gls_reference as lsgls  # noqa: E402
import rm1q_robust_ls_gls_reference as r1  # noqa: E402
import rm23q_robust_ls_gls_reference as r23  # noqa: E402
import rm_q_bounded_ls_gls_reference as bd  # noqa: E402
from rm1q_groups_ls_gls_reference import G2  # noqa: E402
from q_letter_reference import inverse  # noqa: E402

GROUPS = {1: [(q.F30, [0, 2, 1, 3]), (G2, [2, 0, 1, 3])],
          2: [(q.F30, [0, 2, 1, 3]), (q.F25, [2, 1, 0, 3])]}
GROUPS[3] = GROUPS[2]
TOL = 1e-6


def quiet(f, *args):
    with contextlib.redirect_stdout(io.StringIO()):
        return f(*args)


def at_values(form, method, cases, order, held, t, fixed):
    """lm_q at the values t, no further fit; with fixed each held variance
    by one more unit row after the generated constraints
    (rm_q_bounded_ls_gls_reference.py's tests_at)."""
    model, grad, hessian = q.q_model, q.grad, q.hessian
    at = [v for v in range(q.p)] + [q.p + v for v in order[1:]]

    def widened(form_, order_, rm=False):
        mdl = model(form_, order_, rm)
        if fixed:
            for a in held:
                r = [0.0] * mdl["nf"]
                r[at[a]] = 1.0
                mdl["rows"].append(r)
        return mdl
    q.q_model = widened
    q.grad = lambda f, z: [0.0] * len(z)
    q.hessian = lambda f, z, h: [[float(a == b) for b in range(len(z))] for a in range(len(z))]
    try:
        return quiet(q.lm_q, form, method, cases, order, t, "RM")
    finally:
        q.q_model, q.grad, q.hessian = model, grad, hessian


def group(form, method, cases, order):
    """One group's fit, middle matrix and the two tables' multipliers."""
    C, m = q.analysed("RM", cases)
    if form == 1:
        free_st = fixed_st = quiet(q.lm_q, 1, method, cases, order, q.starts(1, C, m, order), "RM")
        M = r1.middle(method, cases, free_st, order)
        held = ()
    else:
        bd.ORDER = lsgls.ORDER = order
        bd.C, bd.M, bd.N = C, m, len(cases)
        bd.NAMES = ["F%d" % (v + 1) for v in range(q.p)] + ["E%d" % (v + 1) for v in order[1:]]
        held, t = quiet(bd.bounded_fit, form, method)
        free_st = at_values(form, method, cases, order, held, t, False)
        fixed_st = at_values(form, method, cases, order, held, t, True)
        r23.FORM[0] = form
        M = r23.rm_middle(method, cases, free_st)
    nf, count, names = free_st["nf"], free_st["count"], free_st["names"]
    generated = len(free_st["rows"])

    def multipliers(st, free, R):
        I, s = st["I"], st["s"]
        coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
        nq, nr = len(free), len(R)
        Cm = [[coef(r, x) for x in free] for r in R]
        Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                     [c + [0.0] * nr for c in Cm])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
        V = [[sum(r1_[a] * M[x][y] * r2_[b] for a, x in enumerate(free) for b, y in enumerate(free))
              for r2_ in P] for r1_ in P]
        return lam, V
    lam, V = multipliers(free_st, list(range(nf)), free_st["rows"])
    released = dict(lam=lam, V=V, labels=[None] * generated, out=set())
    # The candidates' normal-theory tests with the bound variances fixed.
    I, s, rows = fixed_st["I"], fixed_st["s"], fixed_st["rows"]
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * len(rows) for r in rows])
    significant = []
    for c in range(count - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if abs(v) > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            significant.append((r * r / v, a))

    def held_table(carried):
        """The held test with `carried` (parameter numbers) as unit rows, in
        the run's numbering of the parameters."""
        carried = sorted(carried, key=lambda a: place(form, order, names[a - nf]))
        lam, V = multipliers(fixed_st, list(range(nf)) + carried, rows + carried)
        # Drop the bound rows (after the generated ones): not in the table.
        keep = list(range(generated)) + list(range(len(rows), len(rows) + len(carried)))
        return dict(lam=[lam[j] for j in keep], V=[[V[a][b] for b in keep] for a in keep],
                    labels=[None] * generated + [names[a - nf] for a in carried],
                    out={generated - 1}, carried=len(carried), generated=generated)
    return dict(nf=nf, count=count, released=released, bound=len(held), significant=significant,
                held_table=held_table, names=names)


def place(form, order, name):
    """A candidate's place in the run's numbering of the expanded model's
    parameters: the errors' covariances (row by row), then the loadings on
    the independent factors, then those on the dependent ones, each by
    their dependent (V1 to V4, then the factors) and their factor."""
    a, b = name.split(",")
    num = lambda x: int(x[1:])
    if a.startswith("E"):
        return (0, num(a), num(b))
    dependent = form == 3 and b != "F%d" % (order[0] + 1)
    return (1 + dependent, num(a) + (4 if a.startswith("F") else 0), num(b))


def table(name, parts, JLPGB):
    """The groups' tables side by side (parts: each group's rows as they
    are numbered in the table: a list of (group, table, index))."""
    lam = [parts_t["lam"][j] for g, parts_t, j in parts]
    n = len(parts)
    V = [[0.0] * n for _ in range(n)]
    for a, (ga, ta, ja) in enumerate(parts):
        for b, (gb, tb, jb) in enumerate(parts):
            if ga == gb:
                V[a][b] = ta["V"][ja][jb]
    t = min(0.01, 0.5 * TOL * JLPGB * n)
    left = [a for a, (g, ta, j) in enumerate(parts) if j in ta["out"]]
    top = max(abs(V[a][a]) for a in range(n) if a not in left)
    print("  %s (t %.3g)" % (name, t))
    tested = []
    for a, (g, ta, j) in enumerate(parts):
        label = "CONSTR %d" % (a + 1) + ("  %d,%s" % (g + 1, ta["labels"][j]) if ta["labels"][j] else "")
        if a in left:
            print("  %s not tested (left out)" % label)
        elif V[a][a] <= t * top:
            print("  %s not tested (%.3g of the largest)" % (label, V[a][a] / top))
        else:
            tested.append(a)
            print("  %s %.6f  change %.6f  (%.3g of the largest)" % (label, lam[a] ** 2 / V[a][a],
                                                                    lam[a] / V[a][a], V[a][a] / top))
    r1.steps(lam, V, tested, t, list(range(1, n + 1)))


def two_groups(form, method):
    print("RM%dQ %s,ROBUST, two groups" % (form, method))
    gs = [group(form, method, cases, order) for cases, order in GROUPS[form]]
    JLPGB = sum(g["nf"] for g in gs)
    parts = [(k, g["released"], j) for k, g in enumerate(gs) for j in range(len(g["released"]["lam"]))]
    table("ROBUST (released)", parts, JLPGB)
    # The significant candidates of both groups in rank order (the largest
    # normal-theory chi-square first), at most min(candidates, 20) of them.
    ranked = sorted(((chi, k, a) for k, g in enumerate(gs) for chi, a in g["significant"]), key=lambda x: -x[0])
    capacity = min(sum(g["count"] - g["nf"] for g in gs), 20)
    chosen = ranked[:capacity]
    if len(ranked) > capacity:
        print("  carried the first %d of %d significant (the last %.6f, the next %.6f)" % (
            capacity, len(ranked), chosen[-1][0], ranked[capacity][0]))
    if not chosen:
        print("  no candidate significant: no held test")
        return
    tabs = [g["held_table"]([a for chi, kk, a in chosen if kk == k]) for k, g in enumerate(gs)]
    for k, h in enumerate(tabs):
        print("  group %d: %d bound variances, carried %s" % (
            k + 1, gs[k]["bound"], " ".join(x for x in h["labels"] if x) or "none"))
    parts = [(k, h, j) for k, h in enumerate(tabs) for j in range(h["generated"])]
    parts += [(k, h, h["generated"] + j) for k, h in enumerate(tabs) for j in range(h["carried"])]
    table("ROBUST ADDITIONAL", parts, JLPGB)


if __name__ == "__main__":
    forms = [int(a) for a in sys.argv[1:]] or [1, 2, 3]
    for form in forms:
        for method in ("LS", "GLS"):
            two_groups(form, method)
