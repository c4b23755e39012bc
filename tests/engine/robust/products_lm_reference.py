#!/usr/bin/env python3
"""Offline reference of the LM test of the model CV1 (RM1) generates in a
CV (RA) analysis with product variables (ANALYSIS=CV,2 and RA,2, CV1 or
RM1 V1 TO V3), by LS, GLS and ML with the expected information, robust
too: hs9's first three tests (N = 301) with the products V4 = V1 V2,
V5 = V1 V3 and V6 = V2 V3 appended to each case.

Plain python (no numpy). The matrix analysed is C, c_ij = s_ij /
(m_i m_j) (CV), or R = s + m m' (RA), of the six (divisor-N covariances
s, means m). The model: V_i = F_i, the factors' (co)variances Phi free
(21 values, packed), the six loadings fixed at 1 (the candidates: Sigma
= L Phi L, L = diag(1 + c)). The generated constraints along the fitting
order o (F1, F4, F5, F2, F6, F3, which the run prints): the order is
taken in blocks of sizes 3, 2, 1 (a base variable and its products); at
the start of a block its entries are sorted ascending and so are the
positions after it; at each position b, when its factor is a product's,
(Fa,Fa)=(Fb,Fb) with a the block's base factor, then the chain
(Fb,Fb)=(Fb,Fc) for the next position c and (Fb,Fc-1)=(Fb,Fc) for the
later ones (+1 at the left term, -1 at the right). The fit is over the
values the constraints leave (the classes of the equalities: three), by
LS and GLS (W the weight of I or of C^-1) in closed form, by ML by
Fisher scoring from the GLS solution.
  I = (n - 1) D'W D, s = (n - 1) D'W e (e = c - sigma), W the normal
      weight 1/2 D'(A x A) D (with 1/2 at a variance, A = Sigma^-1 for ML,
      C^-1 for GLS, I for LS), D the derivatives of sigma in the 21
      values and the six loadings at the fit (a loading's: phi_ij at the
      elements of its row and column, doubled on the diagonal);
  M = (n - 1) D'W Gamma W D, Gamma the delta method's of the 21 analysed
      moments (J of CVWGT or RMWGT at the sample moments, the divisor-N
      covariance of the cases' deviation products and deviations), and
      LS's normal-theory sandwich with Gamma at the model under normality,
      sigma_ik sigma_jl + sigma_il sigma_jk;
  B the inverse of I over the 21 values bordered by the constraints'
      rows, P its constraint rows, lambda = P s, each constraint's test
      lambda^2 / (P X P')_jj, change lambda / (P X P')_jj, X = I (normal),
      M (robust) or LS's sandwich; each loading's test r^2 / v, change
      r / v, v = I_cc - I_c. B I_.c, r = s_c - I_c. B s; the robust test
      with the significant loadings held by unit rows and its forward
      steps over them all.
Run as: products_lm_reference.py (ra_robust_zavcalc_test.cpp holds its
output).
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../tests"))
# The bordered matrices are indefinite: Gauss-Jordan with partial pivoting.
from lm_groups_reference import forward, inv as inverse  # noqa: E402


def mul(A, B):
    return [[sum(a * b for a, b in zip(r, c)) for c in zip(*B)] for r in A]


def tp(A):
    return [list(c) for c in zip(*A)]


def hs9_three():
    path = os.path.join(here, "../../data/reference/hs9.dat")
    return [list(map(float, l.split()[:3])) for l in open(path) if l.strip()]


base = 3
X = [r + [r[0] * r[1], r[0] * r[2], r[1] * r[2]] for r in hs9_three()]
N, p = len(X), 6
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)
at = {pr: a for a, pr in enumerate(pairs)}
ph = lambda i, j: at[(max(i, j), min(i, j))]
m = [sum(r[i] for r in X) / N for i in range(p)]
dev = [[r[i] - m[i] for i in range(p)] for r in X]
s = [[sum(d[i] * d[j] for d in dev) / N for j in range(p)] for i in range(p)]
order = [0, 3, 4, 1, 5, 2]  # F1, F4, F5, F2, F6, F3


def delta_gamma(kind, cases, c):
    """Gamma of the analysed moments c (packed) of the cases' variables by
    the delta method: J Q J', Q the divisor-N covariance of the cases'
    deviation products and deviations, J CVWGT's (CV) or RMWGT's (RA)
    Jacobian at the sample moments."""
    n, r = len(cases), len(cases[0])
    prs = [(i, j) for i in range(r) for j in range(i + 1)]
    nq, K = len(prs), len(prs) + r
    mu = [sum(x[i] for x in cases) / n for i in range(r)]
    d = [[x[i] - mu[i] for i in range(r)] for x in cases]
    u = [[v[i] * v[j] for i, j in prs] + v for v in d]
    ub = [sum(v[k] for v in u) / n for k in range(K)]
    Q = [[sum((v[k] - ub[k]) * (v[l] - ub[l]) for v in u) / n for l in range(K)] for k in range(K)]
    J = [[0.0] * K for _ in range(nq)]
    for k, (i, j) in enumerate(prs):
        if kind == "CV":
            J[k][k] = 1 / (mu[i] * mu[j])
            J[k][nq + i] -= c[k] / mu[i]
            J[k][nq + j] -= c[k] / mu[j]
        else:
            J[k][k] = 1.0
            J[k][nq + i] += mu[j]
            J[k][nq + j] += mu[i]
    return mul(mul(J, Q), tp(J))


def constraints():
    """The generated constraints' (plus, minus) pairs of Phi and their
    statements."""
    out, at_, start, size, lead = [], order[:], 0, base, 0
    for b in range(p):
        if b == start:
            at_[b:] = order[b:]
            end = min(p, b + size)
            at_[b:end] = sorted(at_[b:end])
            at_[end:] = sorted(at_[end:])
            lead = at_[b]
            start += size
            size = max(size - 1, 1)
        v = at_[b]
        if v >= base:
            out.append(((lead, lead), (v, v)))
        for c in range(b + 1, p):
            left = at_[b] if c == b + 1 else at_[c - 1]
            out.append(((v, left), (v, at_[c])))
    return out


def weight(A):
    W = [[0.0] * q for _ in range(q)]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            W[a][b] = (A[i][k] * A[j][l] + A[i][l] * A[j][k]) * (0.5 if i == j else 1.0) * (0.5 if k == l else 1.0)
    return W


def quad(x, A, y):
    return sum(x[a] * A[a][b] * y[b] for a in range(len(x)) for b in range(len(y)))


def full(v):
    F = [[0.0] * p for _ in range(p)]
    for k, (i, j) in enumerate(pairs):
        F[i][j] = F[j][i] = v[k]
    return F


def group(kind, method):
    C = [[s[i][j] / (m[i] * m[j]) if kind == "CV" else s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    c = [C[i][j] for i, j in pairs]
    rows = constraints()
    # The classes of the equalities: the values the constraints leave.
    cls = list(range(q))

    def root(a):
        while cls[a] != a:
            a = cls[a]
        return a
    for (x, y) in rows:
        a, b = root(ph(*x)), root(ph(*y))
        cls[max(a, b)] = min(a, b)
    roots = sorted(set(root(a) for a in range(q)))
    Dm = [[1.0 if root(a) == r else 0.0 for r in roots] for a in range(q)]
    r_ = len(roots)

    def wls(W):
        WD = mul(W, Dm)
        Hi = inverse(mul(tp(Dm), WD))
        g = [sum(WD[k][u] * c[k] for k in range(q)) for u in range(r_)]
        return [sum(Hi[u][v] * g[v] for v in range(r_)) for u in range(r_)]
    eye = [[float(i == j) for j in range(p)] for i in range(p)]
    u = wls(weight(inverse(C) if method != "LS" else eye))
    if method == "ML":
        for _ in range(200):
            sig = [sum(Dm[k][x] * u[x] for x in range(r_)) for k in range(q)]
            W = weight(inverse(full(sig)))
            WD = mul(W, Dm)
            Hi = inverse(mul(tp(Dm), WD))
            e = [c[k] - sig[k] for k in range(q)]
            g = [sum(WD[k][x] * e[k] for k in range(q)) for x in range(r_)]
            u = [u[x] + sum(Hi[x][y] * g[y] for y in range(r_)) for x in range(r_)]
    sig = [sum(Dm[k][x] * u[x] for x in range(r_)) for k in range(q)]
    S = full(sig)
    A = inverse(S) if method == "ML" else inverse(C) if method == "GLS" else eye
    W = weight(A)
    # The derivatives in the 21 values, then the six loadings at c = 0.
    D = [[float(a == b) for b in range(q)] + [S[i][j] * ((k == i) + (k == j)) for k in range(p)]
         for a, (i, j) in enumerate(pairs)]
    WD = mul(W, D)
    n1 = N - 1
    e = [c[k] - sig[k] for k in range(q)]
    I = [[n1 * v for v in r] for r in mul(tp(D), WD)]
    sc = [n1 * sum(WD[k][a] * e[k] for k in range(q)) for a in range(q + p)]
    M = [[n1 * v for v in r] for r in mul(mul(tp(WD), delta_gamma(kind, X, c)), WD)]
    GN = [[S[i][k] * S[j][l] + S[i][l] * S[j][k] for k, l in pairs] for i, j in pairs]
    MN = [[n1 * v for v in r] for r in mul(mul(tp(WD), GN), WD)]
    crow = []
    for x, y in rows:
        r = [0.0] * q
        r[ph(*x)] += 1.0
        r[ph(*y)] -= 1.0
        crow.append(r)
    return dict(I=I, s=sc, M=M, MN=MN, rows=crow, u=u, stmts=rows)


def lm(kind, method):
    g = group(kind, method)
    I, sc, M = g["I"], g["s"], g["M"]
    lab = lambda v: "F%d" % (v + 1)
    print("%s,2 %s: estimates %s" % (kind, method, " ".join("%.6f" % v for v in g["u"])))
    print("  constraints " + " ".join("(%s,%s)=(%s,%s)" % (lab(x[0]), lab(x[1]), lab(y[0]), lab(y[1]))
                                      for x, y in g["stmts"]))

    def multipliers(free, rows):
        nq, nr = len(free), len(rows)
        Cm = [[r[x] for x in free] for r in rows]
        Bi = inverse([[I[x][y] for y in free] + [cr[k] for cr in Cm] for k, x in enumerate(free)] +
                     [cr + [0.0] * nr for cr in Cm])
        P = [Bi[nq + j][:nq] for j in range(nr)]
        lam = [sum(r[k] * sc[x] for k, x in enumerate(free)) for r in P]
        V = lambda X: [[sum(r1[a] * X[x][y] * r2[b] for a, x in enumerate(free) for b, y in enumerate(free))
                        for r2 in P] for r1 in P]
        return Bi, lam, V
    free = list(range(q))
    rows = [r + [0.0] * p for r in g["rows"]]
    Bi, lam, V = multipliers(free, rows)
    tables = (("NORMAL", I), ("ROBUST", M)) + ((("NORMAL SANDWICH", g["MN"]),) if method == "LS" else ())
    for name, Xm in tables:
        Vx = V(Xm)
        top = max(Vx[j][j] for j in range(len(rows)))
        small = min(0.01, 0.5e-6 * len(free) * len(rows)) * top
        print("  %s CONSTR %s" % (name, " ".join("%.6f/%.6f" % (lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j])
                                                  if Vx[j][j] > small else "none" for j in range(len(rows)))))
    carried = []
    for k in range(p):
        a = q + k
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in free for j in free)
        r = sc[a] - sum(I[a][i] * Bi[i][j] * sc[j] for i in free for j in free)
        print("  NORMAL V%d,F%d %.6f  change %.6f" % (k + 1, k + 1, r * r / v, r / v))
        if r * r / v >= 3.841459:
            carried.append(a)
    held = rows + [[float(x == a) for x in range(q + p)] for a in carried]
    Bi, lam, V = multipliers(free + carried, held)
    Vm = V(M)
    # The phase leaves untested a constraint whose variance is not above
    # min(0.01, TOL / 2 (parameters) (constraints)) of the largest (TOL
    # 1e-6), and steps over the others.
    top = max(Vm[j][j] for j in range(len(held)))
    small = min(0.01, 0.5e-6 * len(free + carried) * len(held)) * top
    tested = []
    for j in range(len(held)):
        if Vm[j][j] <= small:
            print("  ROBUST ADDITIONAL CONSTR %d not tested (V %.3g of the largest)" % (j + 1, Vm[j][j] / top))
            continue
        tested.append(j)
        print("  ROBUST ADDITIONAL CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))

    def joint(Aset):
        Vi = inverse([[Vm[a][b] for b in Aset] for a in Aset])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(Aset) for y, b in enumerate(Aset))
    forward(tested, joint, lambda j: "CONSTR %d" % (j + 1), False)


if __name__ == "__main__":
    for kind in ("CV", "RA"):
        for method in ("LS", "GLS"):
            lm(kind, method)
