#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM1 generates in an RM
analysis with the products of RM,2 in two groups by LS and GLS with the
expected information, normal theory: hs9's first 150 cases and the other
151 (the first three tests, V4 = V1 V2, V5 = V1 V3, V6 = V2 V3 appended),
nothing shared, the fitting order F1 F5 F4 F2 F6 F3 in each.

Each group's matrices are those of one group (rm_products_gls_reference.py
for the fit, its function's quadratic form Q, the information I = (n_g -
1) J'Q J and the score s = (n_g - 1) J'Q e; rm_products_ls_reference.py
for LS's normal-theory sandwich M = (n_g - 1) J'W Gamma W J), each of its
own raw moments and means; the groups' matrices side by side (block
diagonal), each group's 18 generated constraints numbered after the
previous group's. B the inverse of I over the free values (24 a group)
bordered by the constraints' rows, P its constraint rows, lambda = P s;
a constraint's test lambda^2 / V_jj, V = P X P' (X = M by LS, I by GLS),
not tested where V_jj is not above t |V|max, t = min(0.01, TOL / 2 (the
free values) (constraints)), TOL 1e-6; each loading's test r^2 / v, r =
s_c - I_cF B s_F, v = I_cc - I_cF B I_Fc; the forward steps over the
tested constraints, significant or not (over the significant loadings
ended by the first increment of p > .05), with the run's collinearity
rule: a candidate enters when its variance given those in
is above t' of its own and none in is left with a variance inflation of
1 / t' or more, t' = max(t, TOL).
The robust test (LS,ROBUST and GLS,ROBUST): each group's middle matrix
(n_g - 1) J'Q Gamma Q J, Gamma its own raw moments' and means'
(rm_products_gls_reference.py's raw_moments_gamma), side by side; the
constraints' robust tests lambda^2 / (P M P')_jj, then the significant
loadings of both groups (normal theory) held by unit rows after the
constraints and the robust test over them all; its forward steps over
every tested row.
With SE=OBSERVED (LS, GLS): each group's information its Hessian of the
function fitted, rm_products_observed_reference.py's closed form ((n_g -
1)/2 F''), the same as I over the free values (they enter linearly), so
the constraints' tests are the expected case's; the loadings' tests on
it, 0 where their conditional Hessian is not positive; by LS,ROBUST the
robust test above with that Hessian as the bread.

Run as: rm_products_groups_reference.py (rm_generated_lm_zavcalc_test.cpp holds
its output).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import products_groups_reference as r  # noqa: E402
import rm_products_gls_reference as g  # noqa: E402
import rm_products_observed_reference as ob  # noqa: E402

p, nf, nb, q = r.p, r.nf, r.nb, r.q
K = len(r.obs)
NT = nf + p  # a group's values: Phi, the intercepts, its six loadings


def group(cases, ls, observed=False):
    """One group's T, I, s, M (LS's sandwich, else None), rows and the
    robust middle matrix."""
    n = len(cases)
    m = [sum(x[i] for x in cases) / n for i in range(p)]
    R = [[sum((x[i] - m[i]) * (x[j] - m[j]) for x in cases) / n + m[i] * m[j] for j in range(p)]
         for i in range(p)]
    obs = [R[i][j] for i, j in r.pairs] + m
    saved = r.X, r.N, r.m, r.R, r.obs, g.obs, g.n
    r.X, r.N, r.m, r.R, r.obs, g.obs, g.n = cases, n, m, R, obs, obs, n
    try:
        Q = g.quadratic(ls)
        t = g.fit(Q)
        fitted = r.model(t)
        e = [o - x for o, x in zip(obs, fitted)]
        T = (n - 1) * sum(e[a] * Q[a][b] * e[b] for a in range(K) for b in range(K))
        J = r.derivatives(t)
        QJ = r.mul(Q, J)
        I = [[(n - 1) * v for v in row] for row in r.mul(r.tp(J), QJ)]
        if observed:
            I = [[0.5 * (n - 1) * v for v in row] for row in ob.exact_hessian(Q, t)]
        s = [(n - 1) * sum(QJ[x][a] * e[x] for x in range(K)) for a in range(NT)]
        M = None
        if ls:
            S = [[0.0] * p for _ in range(p)]
            for a, (i, j) in enumerate(r.pairs):
                S[i][j] = S[j][i] = fitted[a]
            A = [S[i] + [0.0] for i in range(p)] + [[0.0] * p + [1.0]]
            idx = r.pairs + [(i, p) for i in range(p)]
            Gam = [[A[i][k] * A[j][l] + A[i][l] * A[j][k] for k, l in idx] for i, j in idx]
            M = [[(n - 1) * v for v in row] for row in r.mul(r.mul(r.tp(QJ), Gam), QJ)]
        Mr = [[(n - 1) * v for v in row] for row in r.mul(r.mul(r.tp(QJ), g.raw_moments_gamma()), QJ)]
        return T, I, s, M, r.rows(), Mr
    finally:
        r.X, r.N, r.m, r.R, r.obs, g.obs, g.n = saved


def lm(method, robust=False, observed=False):
    ls = method == "LS"
    parts = [group(r.X[:150], ls, observed), group(r.X[150:], ls, observed)]
    G = len(parts)
    size = G * NT
    I = [[0.0] * size for _ in range(size)]
    M = [[0.0] * size for _ in range(size)]
    Mr = [[0.0] * size for _ in range(size)]
    sc, crows = [0.0] * size, []
    for k, (T, Ig, sg, Mg, rows, Mrg) in enumerate(parts):
        o = k * NT
        for a in range(NT):
            sc[o + a] = sg[a]
            for b in range(NT):
                I[o + a][o + b] = Ig[a][b]
                Mr[o + a][o + b] = Mrg[a][b]
                if Mg:
                    M[o + a][o + b] = Mg[a][b]
        for row in rows:
            full = [0.0] * size
            full[o:o + nf] = row
            crows.append(full)
    print("%s%s%s: T %.6f (the groups' %s)" % (method, ",ROBUST" if robust else "", " SE=OBSERVED" if observed else "", sum(x[0] for x in parts),
                                          " ".join("%.6f" % x[0] for x in parts)))
    free = [k * NT + a for k in range(G) for a in range(nf)]
    loads = [k * NT + nf + c for k in range(G) for c in range(p)]
    nq = len(free)

    def multipliers(fr, rows):
        nr = len(rows)
        Cm = [[row[x] for x in fr] for row in rows]
        Bi = r.inverse([[I[x][y] for y in fr] + [c[k] for c in Cm] for k, x in enumerate(fr)] +
                       [c + [0.0] * nr for c in Cm])
        P = [Bi[len(fr) + j][:len(fr)] for j in range(nr)]
        lam = [sum(row[k] * sc[x] for k, x in enumerate(fr)) for row in P]
        return Bi, lam, lambda X: [[sum(r1[a] * X[x][y] * r2[b] for a, x in enumerate(fr)
                                        for b, y in enumerate(fr) if X[x][y] != 0.0) for r2 in P] for r1 in P]

    def table(name, lam, V):
        nr = len(lam)
        t = min(0.01, 0.5e-6 * nq * nr)
        top = max(abs(V[j][j]) for j in range(nr))
        tested = []
        print(name)
        for j in range(nr):
            if not V[j][j] > t * top:
                print("  CONSTR %d not tested (V %.6g, %.3g of the largest)" % (j + 1, V[j][j], V[j][j] / top))
                continue
            tested.append(j)
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
        return tested, max(t, 1e-6)

    Bi, lam, Vof = multipliers(free, crows)
    V = Vof(M if ls else I)
    tested, tol = table("NORMAL", lam, V)
    sig = []
    Vc = [[0.0] * len(loads) for _ in loads]
    res = []
    for u, x in enumerate(loads):
        res.append(sc[x] - sum(I[x][a] * Bi[i][j] * sc[b] for i, a in enumerate(free)
                               for j, b in enumerate(free) if I[x][a] != 0.0 and sc[b] != 0.0))
        for w, y in enumerate(loads):
            Vc[u][w] = I[x][y] - sum(I[x][a] * Bi[i][j] * I[b][y] for i, a in enumerate(free)
                                     for j, b in enumerate(free) if I[x][a] != 0.0 and I[b][y] != 0.0)
    for u, x in enumerate(loads):
        v, rr = Vc[u][u], res[u]
        lmv = rr * rr / v if v > 0 else 0.0
        label = "%d,V%d,F%d" % (x // NT + 1, x % NT - nf + 1, x % NT - nf + 1)
        print("  %s %.6f  change %.6f" % (label, lmv, rr / v if v > 0 else 0.0))
        if lmv >= 3.841459:
            sig.append(u)
    def steps(Vx, lam_, items, show, stop, tol):
        def joint(S_):
            *chosen, j = S_
            if chosen:
                Ci = r.inverse([[Vx[a][b] for b in chosen] for a in chosen])
                rest = Vx[j][j] - sum(Vx[j][a] * Ci[x][y] * Vx[b][j] for x, a in enumerate(chosen)
                                      for y, b in enumerate(chosen))
                if rest <= tol * Vx[j][j]:
                    return float("-inf")
            Vi_ = r.inverse([[Vx[a][b] for b in S_] for a in S_])
            if any(Vx[k][k] * Vi_[x][x] >= 1.0 / tol for x, k in enumerate(chosen)):
                return float("-inf")
            return sum(lam_[a] * Vi_[x][y] * lam_[b] for x, a in enumerate(S_) for y, b in enumerate(S_))
        chosen, cur = [], 0.0
        while True:
            gains = [(joint(chosen + [c]) - cur, c) for c in items if c not in chosen]
            best = max(gains, default=None)
            if best is None or best[0] == float("-inf") or stop and math.erfc(math.sqrt(max(best[0], 0.0) / 2)) > 0.05:
                break
            chosen.append(best[1])
            cur += best[0]
            print("STEP %d %s %.6f %.6f" % (len(chosen), show(best[1]), cur, best[0]))
    constr = lambda j: "CONSTR %d" % (j + 1)
    steps(V, lam, tested, constr, False, tol)
    print("the loadings' steps")
    steps(Vc, res, sig, lambda u: "%d,V%d,F%d" % (u // p + 1, u % p + 1, u % p + 1), True, tol)
    if not robust:
        return
    # The robust test: the middle matrix of each group's raw moments' and
    # means' Gamma; then with the significant loadings held by unit rows.
    Vm = Vof(Mr)
    tested, tol = table("ROBUST", lam, Vm)
    steps(Vm, lam, tested, constr, False, tol)
    carried = [loads[u] for u in sig]
    held = crows + [[float(y == x) for y in range(size)] for x in carried]
    _, lam, Vof = multipliers(free + carried, held)
    Vm = Vof(Mr)
    tested, tol = table("ROBUST ADDITIONAL (held %s)" % " ".join(
        "%d,V%d,F%d" % (x // NT + 1, x % NT - nf + 1, x % NT - nf + 1) for x in carried), lam, Vm)
    steps(Vm, lam, tested, constr, False, tol)


if __name__ == "__main__":
    lm("LS")
    lm("GLS")
    lm("LS", True)
    lm("GLS", True)
    lm("LS", False, True)
    lm("GLS", False, True)
    lm("LS", True, True)
