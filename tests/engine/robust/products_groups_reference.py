#!/usr/bin/env python3
"""Offline reference of the LM test of the model RM1 generates in an RM
analysis with product variables (ANALYSIS=RM,2, RM1 V1 TO V3), by LS with
the expected information: hs9's first three tests (N = 301) with the
products V4 = V1 V2, V5 = V1 V3 and V6 = V2 V3 appended to each case.

The matrix analysed is the raw moments R = s + m m' of the six (divisor-N
covariances s, means m) and the means m. The model: V_i = g_i V999 + F_i
for the three base variables, V_i = F_i for the products (no intercept:
their model means are 0), the factors' (co)variances Phi free (21
values), the loadings fixed at 1 (the candidates: Sigma = L Phi L, L =
diag(1 + c)), so the model's moments are Sigma and its means g (0 for the
products). The generated constraints as the run prints them, along the
fitting order o (F1, F5, F4, F2, F6, F3): g_v = phi_vv of each base
variable, then the chain phi_{o_b o_b} = phi_{o_b o_b+1} and phi_{o_b
o_c-1} = phi_{o_b o_c} (+1 at the left term, -1 at the right): each
value is u_k, k the earlier place of its two factors in o (g_v that of
v's place), the LS fit in closed form over those six values.
LS's function F = sum over the pairs of w_ij (r_ij - sigma_ij)^2 (w 1/2
at a variance, 1 off it) + sum_i (m_i - mu_i)^2; I = (n - 1)/2 times its
Hessian, the score s = -(n - 1)/2 its gradient at the fit; B the inverse
of I over the 24 free values bordered by the constraints' rows, P its
constraint rows, lambda = P s, each constraint's test lambda^2 / V_jj,
change lambda / V_jj, V = P I P' (not tested where V_jj is not above
min(0.01, TOL / 2 (parameters) (constraints)) of the largest, TOL 1e-6);
each loading's test r^2 / v, change r / v, v = I_cc - I_c. B I_.c, r =
s_c - I_c. B s; the forward steps over the tested constraints.
Then (groups, lm_groups) the LM test of the model CV1 (RM1) generates
in a CV (RA) analysis with the products of CV,2 (RA,2) in two groups,
hs9's first 150 cases and the other 151 (the first three tests and their
products), nothing shared: each group's matrices of
products_lm_reference.py's `group` (its own fit, fitting order and
Gamma), side by side, each group's generated constraints its own rows
numbered after the previous group's, the loadings' tests and the robust
test with the significant ones held as there.
Then (blocks, lm_blocks) the LM test of the model the L letter generates
(RM2L and CV2L V1 TO V4) in two groups, nothing shared: rm30's thirty
cases of four 0-1 items, then the same cases with the items in the order
V3, V4, V1, V2 (its block scores, of the odd and the even items, the
same): each group's numbers block_scores_lm_reference.py's of its own
data (its own fit, Gamma and held variance), the robust test with both
groups' significant candidates held each group's own (I and M block
diagonal), and its forward steps the merge of the groups' own (the
increment of a candidate depends only on its group's held ones, so at
each step the larger of the two groups' next increments).
Run as: products_groups_reference.py [groups | blocks] (ra_robust_zavcalc_test.cpp and rm_generated_lm_zavcalc_test.cpp
holds its output).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../tests"))
# The bordered matrix is indefinite: Gauss-Jordan with partial pivoting.
from lm_groups_reference import forward, inv as inverse  # noqa: E402
from products_lm_reference import hs9_three, mul, tp  # noqa: E402


def hs9_products():
    return [r + [r[0] * r[1], r[0] * r[2], r[1] * r[2]] for r in hs9_three()]


X = hs9_products()
N, p, nb = len(X), 6, 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)
at = {pr: a for a, pr in enumerate(pairs)}
ph = lambda i, j: at[(max(i, j), min(i, j))]
m = [sum(r[i] for r in X) / N for i in range(p)]
R = [[sum((r[i] - m[i]) * (r[j] - m[j]) for r in X) / N + m[i] * m[j] for j in range(p)] for i in range(p)]
order = [0, 4, 3, 1, 5, 2]  # F1, F5, F4, F2, F6, F3
place = {v: k for k, v in enumerate(order)}
nf, nc = q + nb, p  # the free values (Phi, then g), the loadings


def rows():
    out = []

    def row(plus, minus):
        r = [0.0] * nf
        r[plus] += 1.0
        r[minus] -= 1.0
        out.append(r)
    for v in range(nb):
        row(q + v, ph(v, v))
    for b in range(p - 1):
        v = order[b]
        row(ph(v, v), ph(v, order[b + 1]))
        for c in range(b + 2, p):
            row(ph(v, order[c - 1]), ph(v, order[c]))
    return out


def model(t):
    """The model's moments (packed), then its means, at t (Phi, g, loadings)."""
    L = [1.0 + v for v in t[nf:]]
    return [L[i] * t[ph(i, j)] * L[j] for i, j in pairs] + t[q:nf] + [0.0] * (p - nb)


w = [0.5 if i == j else 1.0 for i, j in pairs] + [1.0] * p
obs = [R[i][j] for i, j in pairs] + m


def F(t):
    return sum(wk * (o - x) ** 2 for wk, o, x in zip(w, obs, model(t)))


def derivatives(t):
    """Jacobian of the moments and means in t (central differences; the
    model is bilinear in Phi and the loadings, so exact to round-off)."""
    cols = []
    for k in range(len(t)):
        h = 1e-6 * max(1.0, abs(t[k]))
        up, dn = t[:], t[:]
        up[k] += h
        dn[k] -= h
        cols.append([(a - b) / (2 * h) for a, b in zip(model(up), model(dn))])
    return tp(cols)


def fit():
    # Each moment and mean is one of the six values u: the closed-form LS
    # solution, the weighted mean of the moments each value stands for.
    num, den = [0.0] * p, [0.0] * p
    for a, (i, j) in enumerate(pairs):
        k = min(place[i], place[j])
        num[k] += w[a] * obs[a]
        den[k] += w[a]
    for v in range(nb):
        num[place[v]] += m[v]
        den[place[v]] += 1.0
    u = [a / b for a, b in zip(num, den)]
    return [u[min(place[i], place[j])] for i, j in pairs] + [u[place[v]] for v in range(nb)] + [0.0] * nc


def main():
    t = fit()
    print("RM,2 LS: Phi diagonal %s, intercepts %s, T %.6f" % (
        " ".join("%.6f" % t[ph(i, i)] for i in range(p)), " ".join("%.6f" % v for v in t[q:nf]),
        (N - 1) * F(t)))
    J = derivatives(t)
    K = len(t)
    e = [o - x for o, x in zip(obs, model(t))]
    WJ = [[w[x] * J[x][a] for a in range(K)] for x in range(len(w))]
    I = [[(N - 1) * v for v in r] for r in mul(tp(J), WJ)]
    s = [(N - 1) * sum(WJ[x][a] * e[x] for x in range(len(w))) for a in range(K)]
    C = rows()
    nr = len(C)
    Bi = inverse([[I[x][y] for y in range(nf)] + [c[x] for c in C] for x in range(nf)] +
                 [c + [0.0] * nr for c in C])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(r[x] * s[x] for x in range(nf)) for r in P]
    V = [[sum(r1[x] * I[x][y] * r2[y] for x in range(nf) for y in range(nf)) for r2 in P] for r1 in P]
    top = max(V[j][j] for j in range(nr))
    small = min(0.01, 0.5e-6 * nf * nr) * top
    tested = []
    for j in range(nr):
        if V[j][j] <= small:
            print("  CONSTR %d not tested (V %.3g of the largest)" % (j + 1, V[j][j] / top))
            continue
        tested.append(j)
        print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    for k in range(nc):
        a = nf + k
        v = I[a][a] - sum(I[a][x] * Bi[x][y] * I[y][a] for x in range(nf) for y in range(nf))
        r = s[a] - sum(I[a][x] * Bi[x][y] * s[y] for x in range(nf) for y in range(nf))
        print("  V%d,F%d %.6f  change %.6f" % (k + 1, k + 1, r * r / v, r / v))

    def joint(A):
        Vi = inverse([[V[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(tested, joint, lambda j: "CONSTR %d" % (j + 1))
    # The structure is linear in the 24 values and LS's function quadratic,
    # so each constraint's test is exactly the drop of (n - 1) F when it
    # alone is released: the refit (the bordered normal equations) says so.
    H = [[2.0 * sum(w[x] * J[x][a] * J[x][b] for x in range(len(w))) for b in range(nf)] for a in range(nf)]
    g = [2.0 * sum(w[x] * J[x][a] * obs[x] for x in range(len(w))) for a in range(nf)]

    def refit(kept):
        k = len(kept)
        A = inverse([H[a] + [c[a] for c in kept] for a in range(nf)] + [c + [0.0] * k for c in kept])
        x = [sum(A[i][j] * v for j, v in enumerate(g + [0.0] * k)) for i in range(nf)]
        return (N - 1) * F(x + [0.0] * nc)
    T0 = refit(C)
    for j in (0, 3, 12):
        print("  CONSTR %d released: T falls by %.6f" % (j + 1, T0 - refit(C[:j] + C[j + 1:])))


def lm_groups(kind, method, orders):
    """The LM test of the two groups (see above), `orders` each group's
    fitting order as the run prints it."""
    import products_lm_reference as pr
    gs = []
    for (lo, hi), o in zip(((0, 150), (150, N)), orders):
        cases = X[lo:hi]
        n = len(cases)
        mg = [sum(r[i] for r in cases) / n for i in range(p)]
        pr.X, pr.N, pr.m, pr.order = cases, n, mg, o
        pr.s = [[sum((r[i] - mg[i]) * (r[j] - mg[j]) for r in cases) / n for j in range(p)] for i in range(p)]
        gs.append(pr.group(kind, method))
    G, nq = len(gs), pr.q
    print("%s,2 %s two groups: estimates %s" % (kind, method, "; ".join(" ".join("%.6f" % v for v in g["u"])
                                                                           for g in gs)))
    free = [(g, a) for g in range(G) for a in range(nq)]
    rows = [(g, r) for g in range(G) for r in gs[g]["rows"]]
    at_ = lambda k, x, y: gs[x[0]][k][x[1]][y[1]] if x[0] == y[0] else 0.0
    sc = lambda x: gs[x[0]]["s"][x[1]]

    def multipliers(free, rows):
        def coef(r, x):
            if isinstance(r[1], tuple):
                return 1.0 if x == r[1] else 0.0
            return r[1][x[1]] if x[0] == r[0] and x[1] < nq else 0.0
        nf_, nr = len(free), len(rows)
        Cm = [[coef(r, x) for x in free] for r in rows]
        Bi = inverse([[at_("I", x, y) for y in free] + [c[k] for c in Cm] for k, x in enumerate(free)] +
                     [c + [0.0] * nr for c in Cm])
        P = [Bi[nf_ + j][:nf_] for j in range(nr)]
        lam = [sum(r[k] * sc(x) for k, x in enumerate(free)) for r in P]
        V = lambda K: [[sum(r1[a] * at_(K, x, y) * r2[b] for a, x in enumerate(free) for b, y in enumerate(free)
                            if x[0] == y[0]) for r2 in P] for r1 in P]
        return Bi, lam, V

    def table(name, lam, Vx, nfree):
        top = max(Vx[j][j] for j in range(len(lam)))
        small = min(0.01, 0.5e-6 * nfree * len(lam)) * top
        tested = [j for j in range(len(lam)) if Vx[j][j] > small]
        print("  %s CONSTR %s" % (name, " ".join("%.6f/%.6f" % (lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j])
                                                  if j in tested else "none" for j in range(len(lam)))))
        return tested
    Bi, lam, V = multipliers(free, rows)
    for name, K in (("NORMAL", "I"), ("ROBUST", "M")) + ((("NORMAL SANDWICH", "MN"),) if method == "LS" else ()):
        table(name, lam, V(K), len(free))
    carried = []
    for g in range(G):
        I, sg, o = gs[g]["I"], gs[g]["s"], g * nq
        for k in range(p):
            a = nq + k
            v = I[a][a] - sum(I[a][i] * Bi[o + i][o + j] * I[j][a] for i in range(nq) for j in range(nq))
            r = sg[a] - sum(I[a][i] * Bi[o + i][o + j] * sg[j] for i in range(nq) for j in range(nq))
            print("  NORMAL %d,V%d,F%d %.6f  change %.6f" % (g + 1, k + 1, k + 1, r * r / v, r / v))
            if r * r / v >= 3.841459:
                carried.append((g, a))
    held = rows + [(x[0], x) for x in carried]
    Bi, lam, V = multipliers(free + carried, held)
    Vm = V("M")
    tested = table("ROBUST ADDITIONAL", lam, Vm, len(free + carried))

    def joint(A):
        Vi = inverse([[Vm[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(tested, joint, lambda j: "CONSTR %d" % (j + 1), False)


def lm_blocks(kind, method, hold):
    import contextlib
    import io
    import tempfile
    import block_scores_lm_reference as bs
    rm30 = os.path.join(here, "../factor/cases/rm30.dat")
    cases = [l.split() for l in open(rm30) if l.strip()]
    with tempfile.NamedTemporaryFile("w", suffix=".dat", delete=False) as t:
        t.write("".join("%s %s %s %s\n" % (r[2], r[3], r[0], r[1]) for r in cases))
    groups = []
    for path in (rm30, t.name):
        bs.PATH = path
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            bs.lm(kind, method, hold, True)
        groups.append(out.getvalue().splitlines())
    os.unlink(t.name)
    print("%s2L %s two groups (rm30, its items as V3 V4 V1 V2)" % (kind, method))
    for g, lines in enumerate(groups):
        for l in lines:
            if l.startswith("  NORMAL "):
                print("  NORMAL %d,%s" % (g + 1, l[9:]))
        for l in lines:
            if l.startswith("  ROBUST ADDITIONAL"):
                print("  %d,%s" % (g + 1, l[2:]))
    inc = [[float(l.split()[-1]) for l in lines if l.startswith("STEP")] for lines in groups]
    at, total = [0, 0], 0.0
    while any(at[g] < len(inc[g]) for g in range(2)):
        g = max((g for g in range(2) if at[g] < len(inc[g])), key=lambda g: inc[g][at[g]])
        total += inc[g][at[g]]
        at[g] += 1
        print("STEP %d group %d %.6f %.6f" % (sum(at), g + 1, total, inc[g][at[g] - 1]))


if __name__ == "__main__":
    if sys.argv[1:] == ["blocks"]:
        sys.path.insert(0, here)
        # The variance each fit holds at its bound 0 (see
        # block_scores_lm_reference.py).
        for kind, method, hold in (("RA", "ML", "psi"), ("CV", "ML", "theta1"), ("RA", "LS", "psi"),
                                   ("CV", "GLS", "psi")):
            lm_blocks(kind, method, hold)
    elif sys.argv[1:] == ["groups"]:
        sys.path.insert(0, here)
        # The fitting orders the runs print: CV F1 F4 F5 F2 F6 F3 in both
        # groups, RA F1 F5 F4 F2 F6 F3.
        for kind, o in (("CV", [0, 3, 4, 1, 5, 2]), ("RA", [0, 4, 3, 1, 5, 2])):
            for method in ("LS", "GLS"):
                lm_groups(kind, method, (o, o))
    else:
        main()
