#!/usr/bin/env python3
"""Offline reference of the robust LM test of the models the CV1Q, CV2Q
and CV3Q commands generate (cv_letters_lm_zavcalc_test.cpp and rm_generated_lm_zavcalc_test.cpp), one group of
four variables, with the expected information.

q_letter_reference.py fits the model and gives the information I and
the score s of the widened model at the fit, the generated constraints'
rows over the free parameters. Beside them the middle matrix M = w^2 G
Gamma G' / (n - 1), w = (n - 1)/2: G the expected derivative of the fit
function's gradient in the analysed moments (packed pairs),
G_a,ij = -(2 - delta_ij) (A Sigma_a A)_ij with A = Sigma^-1 (ML), the
sample matrix's inverse (GLS, held) or I (LS); Gamma the delta-method
covariance of the coefficients of variation (observed_cvrm_robust_
reference.py's moment_gamma, taken for four variables). The constraints'
robust tests lambda^2 / (P M P')_jj (P the constraint rows of the
bordered inverse of I over the free parameters; not tested where
(P M P')_jj is 1e-9 of the largest diagonal of M or less, as the normal
ones where I's is); then the robust test of the constraints with the
candidates of significant normal-theory test (chi-square 3.841459 or
more) carried as unit rows: the bordered inverse over the free
parameters and the carried ones, every multiplier's lambda and V =
P M P', the univariate tests and the forward steps over the testable
ones; and the carried candidates' own robust test, the block of V of
their rows.
observed mode (observed_q): the normal-theory test with SE=OBSERVED.
Run as: q_letter_more_reference.py, or q_letter_more_reference.py observed.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "../tests"))
import observed_cvrm_robust_reference as ocr  # noqa: E402
import q_letter_reference as ql  # noqa: E402
from cvrm_groups_reference import inverse, mul  # noqa: E402
from lm_groups_reference import forward  # noqa: E402

p = ql.p
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
# moment_gamma reads its module's size: four variables here.
ocr.p, ocr.pairs, ocr.q = p, pairs, len(pairs)


def middle(method, cases, st):
    n = len(cases)
    C = st["C"]
    m = [sum(x[i] for x in cases) / n for i in range(p)]
    V = st["sig"] if method == "ML" else C if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                      for i in range(p)]
    A = inverse(V)
    G = []
    for a in range(st["count"]):
        X = mul(mul(A, st["d"][a]), A)
        G.append([-(2.0 - (i == j)) * X[i][j] for i, j in pairs])
    GG = mul(mul(G, ocr.moment_gamma("CV", cases, m, C, len(pairs))), [list(c) for c in zip(*G)])
    w = (n - 1) / 2.0
    return [[w * w * v / (n - 1) for v in r] for r in GG]


def robust_q(form, method, cases, order, start):
    st = ql.lm_q(form, method, cases, order, start)
    M = middle(method, cases, st)
    I, s, nf, rows, count = st["I"], st["s"], st["nf"], st["rows"], st["count"]
    top = max(M[a][a] for a in range(count))

    def multipliers(free, R):
        """R: rows over the first nf parameters, or a carried parameter's
        number (a unit row)."""
        coef = lambda r, x: (1.0 if x == r else 0.0) if isinstance(r, int) else (r[x] if x < nf else 0.0)
        nq, nr = len(free), len(R)
        Cm = [[coef(r, x) for x in free] for r in R]
        Bi = inverse([[I[x][y] for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                     [c + [0.0] * nr for c in Cm])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * s[x] for k, x in enumerate(free)) for r in P]
        V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)) for r2 in P]
             for r1 in P]
        return lam, V
    lam, V = multipliers(list(range(nf)), rows)
    for j in range(len(rows)):
        if V[j][j] <= 1e-9 * top:
            print("  ROBUST CONSTR %d not tested (V %.3g)" % (j + 1, V[j][j]))
        else:
            print("  ROBUST CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))

    def joint_of(lam, V):
        def joint(Aa):
            Vi = inverse([[V[a][b] for b in Aa] for a in Aa])
            return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(Aa) for y, b in enumerate(Aa))
        return joint
    forward([j for j in range(len(rows)) if V[j][j] > 1e-9 * top], joint_of(lam, V),
            lambda j: "CONSTR %d" % (j + 1), False)
    # The candidates' normal-theory tests (as lm_q prints them).
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * len(rows) for r in rows])
    carried = []
    for c in range(count - nf):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if abs(v) > 1e-9 * max(1.0, abs(I[a][a])) and r * r / v >= 3.841459:
            carried.append(a)
    print("  carried %s" % " ".join(st["names"][a - nf] for a in carried))
    out = dict(released=(lam, V, [j for j in range(len(rows)) if V[j][j] > 1e-9 * top]))
    if not carried:
        return out
    R = rows + carried
    lam, V = multipliers(list(range(nf)) + carried, R)
    vmax = max(V[j][j] for j in range(len(R)))
    tested = []
    for j in range(len(R)):
        name = "CONSTR %d" % (j + 1) if j < len(rows) else st["names"][R[j] - nf]
        if V[j][j] <= 1e-9 * top:
            print("  ROBUST ADDITIONAL %s not tested (V %.3g, %.3g of the largest)" % (name, V[j][j], V[j][j] / vmax))
        else:
            tested.append(j)
            print("  ROBUST ADDITIONAL %s %.6f  change %.6f" % (name, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    joint = joint_of(lam, V)
    forward(tested, joint, lambda j: "CONSTR %d" % (j + 1), False)
    # The carried candidates' own robust test: their block of V.
    k = len(rows)
    for j in range(k, len(R)):
        print("  ROBUST CARRIED %s %.6f" % (st["names"][R[j] - nf], lam[j] ** 2 / V[j][j]))
    forward(list(range(k, len(R))), joint, lambda j: st["names"][R[j] - nf], True)
    out["held"] = (lam, V, tested)
    return out


def two_groups(first, second):
    """The robust tests of two groups that share nothing side by side: the
    multipliers one after the other, V block diagonal (each group's own
    middle matrix and information), the second group's rows numbered
    after the first's; the forward steps over the testable ones of both
    (each group's carried rows after its constraints)."""
    for kind in ("released", "held"):
        parts = [g.get(kind, g["released"]) for g in (first, second)]
        lam, tested, at = [], [], 0
        blocks = []
        for lm, V, t in parts:
            blocks.append((at, V))
            tested += [at + j for j in t]
            lam += lm
            at += len(lm)
        Vb = [[0.0] * at for _ in range(at)]
        for o, V in blocks:
            for a in range(len(V)):
                for b in range(len(V)):
                    Vb[o + a][o + b] = V[a][b]

        def joint(Aa):
            Vi = inverse([[Vb[a][b] for b in Aa] for a in Aa])
            return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(Aa) for y, b in enumerate(Aa))
        print("  TWO GROUPS %s" % kind)
        forward(tested, joint, lambda j: "CONSTR %d" % (j + 1), False)


def observed_q(form, method, cases, order, start):
    """The normal-theory test with the observed information (lm_q's
    observed mode): I = w times the Hessian of the fit function over the
    free parameters and the candidates at the fit (central differences,
    steps 1e-5 and 2e-5 extrapolated), the score as with the expected; by
    LS the constraints on the multipliers' normal-theory sandwich, G as
    with the expected (LS's gradient is linear in the moments)."""
    ql.lm_q(form, method, cases, order, start, observed=True)


if __name__ == "__main__" and sys.argv[1:] == ["observed"]:
    C = ql.analysed("CV", ql.F25)[0]
    for form in (1, 2, 3):
        for method in ("ML", "LS", "GLS"):
            observed_q(form, method, ql.F25, [3, 0, 1, 2], ql.starts(form, C))
elif __name__ == "__main__":
    C = ql.analysed("CV", ql.F25)[0]
    ones = {}
    for form in (1, 2, 3):
        for method in ("ML", "LS", "GLS"):
            if form == 1 or method == "ML":
                ones[form, method] = robust_q(form, method, ql.F25, [3, 0, 1, 2], ql.starts(form, C))
    # Two groups: these cases, then F30's twelve as a CV analysis (its
    # order V2, V1, V4, V3), each group's fit its own; the normal-theory
    # tests are each group's alone (the information block diagonal).
    C = ql.analysed("CV", ql.F30)[0]
    for form in (1, 2, 3):
        for method in ("ML", "LS"):
            second = robust_q(form, method, ql.F30, [1, 0, 3, 2], ql.starts(form, C))
            if (form, method) in ones and form == 1 and method == "ML":
                two_groups(ones[form, method], second)
