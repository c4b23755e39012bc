"""The LM test of the model RM1 generates with the products of RA,2 by LS
with SE=OBSERVED beyond one group without the robust test: by LS,ROBUST
in one group (hs9's first three tests), by LS and LS,ROBUST in two (its
first 150 cases and the other 151, nothing shared, the fitting order F1
F5 F4 F2 F6 F3 the run prints in each).
Each group's fit, score, Hessian H (the bread), middle matrix M and
normal-theory sandwich MN are observed_products_reference.py's (the
group's own products_lm_reference.py fit, Gamma and order), the groups'
matrices side by side (block diagonal), each group's 18 generated
constraints numbered after the previous group's:
  B the inverse of H over the free values bordered by the constraints'
      rows, P its constraint rows, lambda = P s; a constraint's test
      lambda^2 / V_jj, V = P X P' (X = MN by LS, M robust), not tested
      where V_jj is not above t |V|max, |V|max the largest absolute
      diagonal entry, t = min(0.01, TOL / 2 (parameters) (constraints)),
      TOL 1e-6, the parameters the run's free ones (21 a group);
  each loading's test r^2 / v on H (0 where v <= 0); the robust test
      with the significant ones held by unit rows.
The held loadings' robust covariance V is nearly singular (their
multipliers' changes are of the order 1e-6), so the stepwise sweep's
collinearity rule decides where the forward steps end: a candidate c
enters only when its variance given the rows already in is above
t' V_cc and every row j already in keeps its variance given the others
and c above t' V_jj, t' = max(t, TOL); of those the largest increment
enters (the later among equal ones). Each refused candidate is printed
with the ratio that refused it.
By LS the normal-theory sandwich's variances are negative (-3.3e6 to
-3.9e4) or zero to round-off (three of 1e-11 to 1e-9, where their terms
run to 1e8): none is tested.
Run as: observed_products_ls_steps_reference.py (ra_robust_zavcalc_test.cpp holds its
output).
"""
import observed_products_reference as o
import products_lm_reference as pr
from products_lm_reference import q, p, inverse

K = q + p  # each group's values: Phi (21), then its six loadings


def group_matrices(cases, order):
    n = len(cases)
    mg = [sum(r[i] for r in cases) / n for i in range(p)]
    saved = pr.X, pr.N, pr.m, pr.s, pr.order, o.N
    pr.X, pr.N, pr.m, pr.order, o.N = cases, n, mg, order, n
    pr.s = [[sum((r[i] - mg[i]) * (r[j] - mg[j]) for r in cases) / n for j in range(p)] for i in range(p)]
    try:
        return o.observed("RA", "LS")
    finally:
        pr.X, pr.N, pr.m, pr.s, pr.order, o.N = saved


def lm(parts, robust):
    G = len(parts)
    size = G * K
    H = [[0.0] * size for _ in range(size)]
    M = [[0.0] * size for _ in range(size)]
    MN = [[0.0] * size for _ in range(size)]
    sc, crows = [0.0] * size, []
    for g, (d, Hg) in enumerate(parts):
        o_ = g * K
        for a in range(K):
            sc[o_ + a] = d["s"][a]
            for b in range(K):
                H[o_ + a][o_ + b] = Hg[a][b]
                M[o_ + a][o_ + b] = d["M"][a][b]
                MN[o_ + a][o_ + b] = d["MN"][a][b]
        for r in d["rows"]:
            row = [0.0] * size
            row[o_:o_ + q] = r
            crows.append(row)
    free = [g * K + a for g in range(G) for a in range(q)]
    loads = [g * K + q + k for g in range(G) for k in range(p)]
    label = (lambda x: "V%d,F%d" % (x - q + 1, x - q + 1)) if G == 1 else \
        (lambda x: "%d,V%d,F%d" % (x // K + 1, x % K - q + 1, x % K - q + 1))
    nmodel = q * G  # the run's free parameters

    def multipliers(fr, rows):
        nf, nr = len(fr), len(rows)
        Cm = [[r[x] for x in fr] for r in rows]
        Bi = inverse([[H[x][y] for y in fr] + [cr[k] for cr in Cm] for k, x in enumerate(fr)] +
                     [cr + [0.0] * nr for cr in Cm])
        P = [Bi[nf + j][:nf] for j in range(nr)]
        lam = [sum(r[k] * sc[x] for k, x in enumerate(fr)) for r in P]
        V = lambda X: [[sum(r1[a] * X[x][y] * r2[b] for a, x in enumerate(fr) for b, y in enumerate(fr)
                            if X[x][y] != 0.0) for r2 in P] for r1 in P]
        return Bi, lam, V

    def table(name, lam, V):
        nr = len(lam)
        t = min(0.01, 0.5e-6 * nmodel * nr)
        top = max(abs(V[j][j]) for j in range(nr))
        tested = []
        for j in range(nr):
            if not V[j][j] > t * top:
                print("  %s CONSTR %d not tested (V %.6g)" % (name, j + 1, V[j][j]))
                continue
            tested.append(j)
            print("  %s CONSTR %d %.6f  change %.6f" % (name, j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
        return tested, max(t, 1e-6)

    print("RA,2 %s observed, %d group%s" % ("LS,ROBUST" if robust else "LS", G, "s" if G > 1 else ""))
    Bi, lam, V = multipliers(free, crows)
    table("ROBUST" if robust else "NORMAL SANDWICH", lam, V(M if robust else MN))
    carried = []
    for x in loads:
        v = H[x][x] - sum(H[x][a] * Bi[i][j] * H[b][x] for i, a in enumerate(free) for j, b in enumerate(free))
        r = sc[x] - sum(H[x][a] * Bi[i][j] * sc[b] for i, a in enumerate(free) for j, b in enumerate(free))
        lmv = r * r / v if v > 0 else 0.0
        print("  NORMAL %s %.6f  change %.6f" % (label(x), lmv, r / v if v > 0 else 0.0))
        if lmv >= 3.841459:
            carried.append(x)
    if not robust or not carried:
        return
    held = crows + [[float(y == x) for y in range(size)] for x in carried]
    _, lam, Vf = multipliers(free + carried, held)
    Vm = Vf(M)
    tested, tol = table("ROBUST ADDITIONAL", lam, Vm)

    def joint(S):
        Vi = inverse([[Vm[a][b] for b in S] for a in S])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(S) for y, b in enumerate(S))

    def ratio(S, j):
        if not S:
            return 1.0
        Vi = inverse([[Vm[a][b] for b in S] for a in S])
        return (Vm[j][j] - sum(Vm[j][a] * Vi[x][y] * Vm[b][j] for x, a in enumerate(S)
                               for y, b in enumerate(S))) / Vm[j][j]
    A, cur = [], 0.0
    print("  steps, t %.6g" % tol)
    while True:
        best, refused = None, []
        for c in tested:
            if c in A:
                continue
            own = ratio(A, c)
            if not own > tol:
                refused.append("CONSTR %d (its own %.3g)" % (c + 1, own))
                continue
            low = [(ratio([y for y in A + [c] if y != j], j), j) for j in A]
            low = [(rj, j) for rj, j in low if not rj > tol]
            if low:
                refused.append("CONSTR %d (CONSTR %d's %.3g)" % (c + 1, low[0][1] + 1, low[0][0]))
                continue
            gain = joint(A + [c]) - cur
            if gain >= (best[0] if best else 0.0):
                best = (gain, c)
        if refused:
            print("    refused: " + ", ".join(refused))
        if best is None:
            break
        A.append(best[1])
        cur += best[0]
        print("STEP %d CONSTR %d %.6f %.6f" % (len(A), best[1] + 1, cur, best[0]))


if __name__ == "__main__":
    lm([o.observed("RA", "LS")], True)
    order = [0, 4, 3, 1, 5, 2]  # F1, F5, F4, F2, F6, F3
    halves = [group_matrices(pr.X[:150], order), group_matrices(pr.X[150:], order)]
    lm(halves, False)
    lm(halves, True)
