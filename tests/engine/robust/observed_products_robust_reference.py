"""The robust LM test of the model CV1 and RM1 generate with the products
of CV,2 and RA,2 (hs9's first three tests) by LS,ROBUST and GLS,ROBUST
with SE=OBSERVED in one group: products_lm_reference.py's tests with the
bread the Hessian of the function fitted (observed_products_reference.py's H). The
gradient n1 D'W (c - sigma) is linear in the moments (W does not depend
on the model by LS or GLS), so the middle stays M = n1 D'W Gamma W D; the
free values enter linearly, so only the loadings' rows of H differ from
I. Each loading's test r^2 / v on H (0 where v <= 0), the significant
ones held by unit rows, their multipliers on H's bordered inverse and
the robust variances P M P'.
Then (groups) the same in two groups, hs9's first 150 cases and the other
151 (products_groups_reference.py's `groups`), each group's information its
Hessian (a negative loading's test printed here is one whose swept
diagonal is negative: 0 in the run).
Run as: observed_products_robust_reference.py [groups] (ra_robust_zavcalc_test.cpp holds
its output).
"""
import observed_products_reference as o
from products_lm_reference import q, p, inverse, forward


def run(kind, method):
    g, H = o.observed(kind, method)
    sc, M = g["s"], g["M"]
    print("%s,2 %s,ROBUST observed" % (kind, method))

    def multipliers(free, rows):
        nq, nr = len(free), len(rows)
        Cm = [[r[x] for x in free] for r in rows]
        Bi = inverse([[H[x][y] for y in free] + [cr[k] for cr in Cm] for k, x in enumerate(free)] +
                     [cr + [0.0] * nr for cr in Cm])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * sc[x] for k, x in enumerate(free)) for r in P]
        V = [[sum(r1[a] * M[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free))
              for r2 in P] for r1 in P]
        return Bi, lam, V

    def table(name, free, rows):
        Bi, lam, Vm = multipliers(free, rows)
        top = max(Vm[j][j] for j in range(len(rows)))
        small = min(0.01, 0.5e-6 * len(free) * len(rows)) * top
        tested = []
        for j in range(len(rows)):
            if Vm[j][j] <= small:
                print("  %s CONSTR %d not tested" % (name, j + 1))
                continue
            tested.append(j)
            print("  %s CONSTR %d %.6f  change %.6f" % (name, j + 1, lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))
        return Bi, lam, Vm, tested

    free = list(range(q))
    rows = [r + [0.0] * p for r in g["rows"]]
    Bi, _, _, _ = table("ROBUST", free, rows)
    carried = []
    for k in range(p):
        a = q + k
        v = H[a][a] - sum(H[a][i] * Bi[i][j] * H[j][a] for i in free for j in free)
        r = sc[a] - sum(H[a][i] * Bi[i][j] * sc[j] for i in free for j in free)
        lm = r * r / v if v > 0 else 0.0
        print("  NORMAL V%d,F%d %.6f  change %.6f  (v %.6f)" % (k + 1, k + 1, lm, r / v if v > 0 else 0.0, v))
        if lm >= 3.841459:
            carried.append(a)
    if not carried:
        return
    held = rows + [[float(x == a) for x in range(q + p)] for a in carried]
    _, lam, Vm, tested = table("ROBUST ADDITIONAL", free + carried, held)

    def joint(Aset):
        Vi = inverse([[Vm[a][b] for b in Aset] for a in Aset])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(Aset) for y, b in enumerate(Aset))
    forward(tested, joint, lambda j: "CONSTR %d" % (j + 1), False)


def groups():
    import products_lm_reference as pr
    import products_groups_reference as g2
    plain = pr.group

    def hessian_group(kind, method):
        # observed_products_reference.py's H of the group's own moments and size.
        o.N, o.r.group = pr.N, plain
        try:
            g, H = o.observed(kind, method)
        finally:
            o.r.group = hessian_group
        g = dict(g)
        g["I"] = H
        return g
    pr.group = hessian_group
    for kind, order in (("CV", [0, 3, 4, 1, 5, 2]), ("RA", [0, 4, 3, 1, 5, 2])):
        for method in ("LS", "GLS"):
            g2.lm_groups(kind, method, (order, order))
    pr.group = plain


if __name__ == "__main__":
    import sys
    if sys.argv[1:] == ["groups"]:
        groups()
        sys.exit()
    for kind in ("CV", "RA"):
        for method in ("LS", "GLS"):
            run(kind, method)
