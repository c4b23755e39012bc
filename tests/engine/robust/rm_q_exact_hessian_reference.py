#!/usr/bin/env python3
"""Offline reference of the LM test of the models RM1Q and RM2Q generate in
an RM analysis by ML with SE=OBSERVED (rm_generated_lm_zavcalc_test.cpp), one
group, the information the Hessian of the fit function in closed form.

q_letter_reference.py fits the model itself (the twelve cases F30, the
order V1, V3, V2, V4) and gives the fit t, the score s and the
constraints' rows; its observed mode takes the Hessian by second
differences of the function's values, whose rounding the bordered
inverse magnifies here: releasing (E1,E1)=0 is all but unidentified (its
multiplier's variance -5e-6), so its RM1Q and RM2Q, one model along two
parametrisations (RM2Q's factors the increments of RM1Q's, a linear map,
so the Hessians map exactly), print E3,E1 4.999845 and 4.994718. Here the
Hessian of F = ln|S| + tr(C S^-1) - ln|C| - p + e'S^-1 e (e = m - mu) is
    tr(A S_ab) - tr(A S_b A S_a) - tr(A S_ab A C) + tr(A S_b A S_a A C)
    + tr(A S_a A S_b A C) + 2 mu_a' A mu_b + 2 mu_a' A S_b A e
    + 2 mu_b' A S_a A e + e' A S_b A S_a A e + e' A S_a A S_b A e
    - e' A S_ab A e,   A = S^-1
(the means linear in the values, S quadratic: its first and second
derivatives by central differences are exact to rounding), I = (n - 1)/2
times it, then q_letter_reference.py's tests: lambda = P s, each
constraint's lambda^2 / (P I P')_jj, each candidate's r^2 / v, and the
forward steps over both (see steps).
Run as: rm_q_exact_hessian_reference.py.
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import q_letter_reference as ql  # noqa: E402
from cvrm_groups_reference import inverse, mul, trace  # noqa: E402

p = ql.p


def exact_hessian(mdl, t, C, m):
    sigma, mean, n = mdl["sigma"], mdl["mean"], len(t)
    h = 1e-3

    def at(shifts):
        u = t[:]
        for k, v in shifts:
            u[k] += v
        return sigma(u)
    S = sigma(t)
    A = inverse(S)
    D1 = []
    for a in range(n):
        up, dn = at([(a, h)]), at([(a, -h)])
        D1.append([[(up[i][j] - dn[i][j]) / (2 * h) for j in range(p)] for i in range(p)])
    D2 = [[None] * n for _ in range(n)]
    for a in range(n):
        for b in range(a + 1):
            pp, pm, mp, mm = (at([(a, x), (b, y)]) for x, y in ((h, h), (h, -h), (-h, h), (-h, -h)))
            D2[a][b] = D2[b][a] = [[(pp[i][j] - pm[i][j] - mp[i][j] + mm[i][j]) / (4 * h * h) for j in range(p)]
                                   for i in range(p)]
    M1 = []
    for a in range(n):
        up, dn = t[:], t[:]
        up[a] += h
        dn[a] -= h
        M1.append([(x - y) / (2 * h) for x, y in zip(mean(up), mean(dn))])
    e = [x - y for x, y in zip(m, mean(t))]
    def tr(*Ms):
        X = Ms[0]
        for M in Ms[1:]:
            X = mul(X, M)
        return trace(X)
    col = lambda v: [[x] for x in v]
    row = lambda v: [list(v)]
    quad = lambda u, X, v: mul(mul(row(u), X), col(v))[0][0]
    H = [[0.0] * n for _ in range(n)]
    for a in range(n):
        AaA = mul(mul(A, D1[a]), A)
        for b in range(a + 1):
            AbA = mul(mul(A, D1[b]), A)
            Sab = D2[a][b]
            v = (tr(A, Sab) - tr(A, D1[b], A, D1[a]) - tr(A, Sab, A, C) + tr(AbA, D1[a], A, C) +
                 tr(AaA, D1[b], A, C) + 2 * quad(M1[a], A, M1[b]) + 2 * quad(M1[a], AbA, e) +
                 2 * quad(M1[b], AaA, e))
            v += quad(e, mul(mul(AbA, D1[a]), A), e) + quad(e, mul(mul(AaA, D1[b]), A), e)
            v -= quad(e, mul(mul(A, Sab), A), e)
            H[a][b] = H[b][a] = v
    return H


def tests(form, order):
    C, m = ql.analysed("RM", ql.F30)
    r = ql.lm_q(form, "ML", ql.F30, order, ql.starts(form, C, m, order), "RM", observed=True)
    mdl = ql.q_model(form, order, True)
    t, s, nf, rows, names = r["t"], r["s"], r["nf"], r["rows"], r["names"]
    w = (len(ql.F30) - 1) / 2.0
    I = [[w * v for v in x] for x in exact_hessian(mdl, t, C, m)]
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [x[a] for x in rows] for a in range(nf)] +
                 [x + [0.0] * nr for x in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(x[a] * s[a] for a in range(nf)) for x in P]
    top = max(abs(I[a][a]) for a in range(nf))
    print("RM%dQ ML exact Hessian LM" % form)
    for j in range(nr):
        V = sum(P[j][a] * I[a][b] * P[j][b] for a in range(nf) for b in range(nf))
        if V <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (j + 1, V))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V, lam[j] / V))
    VP = [[sum(P[j][a] * I[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
          for j in range(nr)]
    steps([lam, VP, [j for j in range(nr) if VP[j][j] > 1e-9 * top]], ["CONSTR %d" % (j + 1) for j in range(nr)],
          True)
    nc = len(names)
    Vc = [[I[nf + c][nf + d] - sum(I[nf + c][i] * Bi[i][j] * I[j][nf + d] for i in range(nf) for j in range(nf))
           for d in range(nc)] for c in range(nc)]
    rc = [s[nf + c] - sum(I[nf + c][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf)) for c in range(nc)]
    for c, name in enumerate(names):
        print("  %-6s %.6f  change %.6f  (v %.6g)" % (name, rc[c] ** 2 / Vc[c][c], rc[c] / Vc[c][c], Vc[c][c]))
    steps([rc, Vc, [c for c in range(nc) if Vc[c][c] > 1e-9]], names, False)


def steps(lvk, names, constraints):
    """The forward steps: each step the largest increment given those
    taken (equal ones: the later), the swept variance the conditional
    one. The constraints' steps go on while one passes the tolerance test
    (its variance given those taken above t of its own, and none taken
    falling to t of its own with it; t = 1e-4 here, the refused ratios
    far below, the taken far above); the candidates' enter among those of
    significant univariate test while the increment is significant at
    0.05 (3.841459 on one degree of freedom)."""
    lam, V, keep = lvk
    if not constraints:
        keep = [c for c in keep if lam[c] ** 2 / V[c][c] > 3.841459]
    taken, total, t = [], 0.0, 1e-4
    cond = lambda S, j: 1.0 / inverse([[V[a][b] for b in S] for a in S])[S.index(j)][S.index(j)] / V[j][j]
    while True:
        best, refused = None, []
        for j in keep:
            if j in taken:
                continue
            S = taken + [j]
            worst = min(cond(S, k) for k in S)
            if worst <= t:
                refused.append("%s %.3g" % (names[j], worst))
                continue
            Si = inverse([[V[a][b] for b in S] for a in S])
            chi = sum(lam[a] * Si[x][y] * lam[b] for x, a in enumerate(S) for y, b in enumerate(S))
            if best is None or chi >= best[1]:
                best = (j, chi, worst)
        if best is None or (not constraints and best[1] - total < 3.841459):
            if refused:
                print("  refused: " + ", ".join(refused))
            break
        taken.append(best[0])
        print("  step %s %.6f  increment %.6f  (smallest ratio %.3g)" % (names[best[0]], best[1], best[1] - total,
                                                                      best[2]))
        total = best[1]


if __name__ == "__main__":
    for form in (1, 2):
        tests(form, [0, 2, 1, 3])
