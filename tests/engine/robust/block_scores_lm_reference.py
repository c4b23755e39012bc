#!/usr/bin/env python3
"""Offline reference of the LM test of the model the L letter generates
(RM2L and CV2L V1 TO V4 of ../factor/cases/rm30.dat, thirty cases of four
0-1 items, in RA and CV analyses by LS, GLS and ML with the expected
information, robust too; by ML also with a /DEFINE section's blocks,
B1 = V4, V1 and B2 = V2, V3).

Plain python (no numpy). The two generated variables are the block
scores of the odd and the even items (the share of the cases with fewer
ones in the block; CV: its odds), V5 and V6 after the items; the matrix
analysed of the six is their raw moments (RA) or coefficients of
variation (CV). The model: the items' moment matrix Phi free, F1 =
b'x + D1, V5 = F1 + E5, V6 = lam F1 + E6; its ML fit is
../factor/rm_regressions_reference.py's generated (the free optimum has a
negative variance: RA holds D1's at 0, CV E5's), Phi the items' block of
the matrix, polished by Fisher scoring; LS and GLS from there by
Gauss-Newton steps, W the weight of I or of the sample's matrix held (the
variance held at 0 the one whose free optimum is negative). Widened by the candidates the paths V5 <- V_j and V6 <- V_j
(g5, g6), V5's fixed loading on F1 beyond its 1 (c) and with SET=PEE the
errors' covariance E6,E5 (e):
  Sigma: x Phi; V5 a5'x + (1 + c) D1 + E5, a5 = (1 + c) b + g5; V6 a6'x
  + lam D1 + E6, a6 = lam b + g6; Cov(V5, V6) a5'Phi a6 + (1 + c) lam psi
  + e;
  I = (n - 1) D'W D, s = (n - 1) D'W e (W = 1/2 D'(A x A) D, A =
  Sigma^-1; D by central differences), M = (n - 1) D'W Gamma W D, Gamma
  the delta method's of the 21 analysed moments (RMWGT's or CVWGT's
  Jacobian at the sample moments; the divisor-N covariance of the six
  variables' deviation products and deviations, the scores' columns as
  the run forms them); the held variance fixed at 0 (not a free
  parameter);
  each candidate's test r^2 / v, change r / v, v = I_cc - I_cF I_FF^-1
  I_Fc, r = s_c - I_cF I_FF^-1 s_F; the robust test of the significant
  ones held by unit rows (lambda = P s, V = P M P', lambda^2 / V_jj) and
  its forward steps.
Run as: block_scores_lm_reference.py (ra_robust_zavcalc_test.cpp holds
its output).
"""
import contextlib
import io
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../factor"))
sys.path.insert(0, os.path.join(here, "../tests"))
sys.path.insert(0, here)
from lm_groups_reference import forward, inv as inverse  # noqa: E402
from products_lm_reference import delta_gamma  # noqa: E402
from rm_regressions_reference import generated, shares  # noqa: E402

PATH = os.path.join(here, "../factor/cases/rm30.dat")
k, p = 4, 6
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)


def mul(A, B):
    return [[sum(a * b for a, b in zip(r, c)) for c in zip(*B)] for r in A]


def tp(A):
    return [list(c) for c in zip(*A)]


def fit(cv, hold, blocks):
    """generated's S and estimates (b1..b4, lam, psi, theta1, theta2)."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        generated(PATH, cv, hold, blocks)
    lines = out.getvalue().splitlines()
    S = [float(v) for v in next(l for l in lines if l.startswith("S ")).split()[1:]]
    est = next(l for l in lines if l.startswith("b1 ")).split()
    return S, dict(zip(est[0::2], map(float, est[1::2])))


def weight(A):
    return [[(A[i][kk] * A[j][l] + A[i][l] * A[j][kk]) * (0.5 if i == j else 1.0) * (0.5 if kk == l else 1.0)
             for kk, l in pairs] for i, j in pairs]


def lm(kind, method, hold, pee, free_only=False, blocks=None, observed=False):
    cv = kind == "CV"
    Sp, e = fit(cv, hold if blocks else "psi" if kind == "RA" else "theta1", blocks)
    S = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(pairs):
        S[i][j] = S[j][i] = Sp[a]
    X = [[float(v) for v in l.split()] for l in open(PATH) if l.strip()]
    n = len(X)
    scores = [shares(X, block) for block in (blocks or [range(g, k, 2) for g in (0, 1)])]
    if cv:
        scores = [[v / (1 - v) for v in y] for y in scores]
    Z = [r + [scores[0][c], scores[1][c]] for c, r in enumerate(X)]
    # The free parameters: Phi's ten values, b, lam and the free ones of
    # psi, theta1, theta2; then the candidates.
    names = ["phi%d%d" % (i + 1, j + 1) for i in range(k) for j in range(i + 1)] + ["b1", "b2", "b3", "b4", "lam"]
    names += [v for v in ("psi", "theta1", "theta2") if v != hold]
    nf = len(names)
    cands = ["V5,V%d" % (j + 1) for j in range(k)] + ["V6,V%d" % (j + 1) for j in range(k)] + ["V5,F1"]
    cands += ["E6,E5"] if pee else []
    base = {"phi%d%d" % (i + 1, j + 1): S[i][j] for i in range(k) for j in range(i + 1)}
    base.update(e)
    if hold:
        base[hold] = 0.0
    t0 = [base[v] for v in names] + [0.0] * len(cands)

    def sigma(t):
        v = dict(zip(names + cands, t))
        if hold:
            v[hold] = 0.0
        Phi = [[v["phi%d%d" % (max(i, j) + 1, min(i, j) + 1)] for j in range(k)] for i in range(k)]
        b = [v["b%d" % (j + 1)] for j in range(k)]
        c, lam, psi = v["V5,F1"], v["lam"], v["psi"]
        a5 = [(1 + c) * b[j] + v["V5,V%d" % (j + 1)] for j in range(k)]
        a6 = [lam * b[j] + v["V6,V%d" % (j + 1)] for j in range(k)]
        Pa5 = [sum(Phi[i][j] * a5[j] for j in range(k)) for i in range(k)]
        Pa6 = [sum(Phi[i][j] * a6[j] for j in range(k)) for i in range(k)]
        out = [[Phi[i][j] if i < k and j < k else 0.0 for j in range(p)] for i in range(p)]
        for i in range(k):
            out[4][i] = out[i][4] = Pa5[i]
            out[5][i] = out[i][5] = Pa6[i]
        out[4][4] = sum(x * y for x, y in zip(a5, Pa5)) + (1 + c) ** 2 * psi + v["theta1"]
        out[5][5] = sum(x * y for x, y in zip(a6, Pa6)) + lam * lam * psi + v["theta2"]
        out[4][5] = out[5][4] = sum(x * y for x, y in zip(a5, Pa6)) + (1 + c) * lam * psi + v.get("E6,E5", 0.0)
        return [out[i][j] for i, j in pairs]
    count = len(t0)
    n1 = n - 1

    eye = [[float(i == j) for j in range(p)] for i in range(p)]

    def information(t):
        h = 1e-6
        D = [[0.0] * count for _ in range(q)]
        for a in range(count):
            up, dn = t[:], t[:]
            up[a] += h
            dn[a] -= h
            su, sd = sigma(up), sigma(dn)
            for r in range(q):
                D[r][a] = (su[r] - sd[r]) / (2 * h)
        sg = sigma(t)
        Sig = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            Sig[i][j] = Sig[j][i] = sg[a]
        WD = mul(weight(inverse(Sig) if method == "ML" else inverse(S) if method == "GLS" else eye), D)
        res = [Sp[r] - sg[r] for r in range(q)]
        I = [[n1 * v for v in r] for r in mul(tp(D), WD)]
        return D, WD, I, [n1 * sum(WD[r][a] * res[r] for r in range(q)) for a in range(count)]
    # From the ML estimates (printed to six decimals): Fisher scoring (ML)
    # or Gauss-Newton steps (LS, GLS: the weight held) over the free
    # parameters (theta2 of RA by ML is 0.000178: its rounding moves the
    # gradient).
    for _ in range(400):
        D, WD, I, sc = information(t0)
        if max(abs(v) for v in sc[:nf]) < 1e-8:
            break
        step = [sum(r[b] * sc[b] for b in range(nf)) for r in inverse([r[:nf] for r in I[:nf]])]
        t0 = [t0[a] + step[a] for a in range(nf)] + t0[nf:]
    D, WD, I, sc = information(t0)
    M = [[n1 * v for v in r] for r in mul(mul(tp(WD), delta_gamma(kind, Z, Sp)), WD)]
    if observed:
        # SE=OBSERVED: I = (n - 1)/2 F'' at the estimates, the central
        # differences of the score s = -(n - 1)/2 F' (steps h and 2h,
        # extrapolated; the model matrix is near singular, so F's own
        # differences would step past it), symmetrized; the middle matrix
        # stays M (by LS and ML the gradient's derivative in the analysed
        # moments, -dSigma and -A dSigma A, does not move with them).
        def score_step(b, d):
            t = t0[:]
            t[b] += d
            return information(t)[3]
        cols = []
        for b in range(count):
            h = 1e-5
            one = [(x - y) / (2 * h) for x, y in zip(score_step(b, h), score_step(b, -h))]
            two = [(x - y) / (4 * h) for x, y in zip(score_step(b, 2 * h), score_step(b, -2 * h))]
            cols.append([-(4 * x - y) / 3 for x, y in zip(one, two)])
        I = [[0.5 * (cols[b][a] + cols[a][b]) for b in range(count)] for a in range(count)]
    print("%s2L %s%s%s%s, held %s, estimates %s, max |s_F| %.2g" % (
        kind, method, " SE=OBSERVED" if observed else "", " SET=PEE" if pee else "", " blocks %s" % blocks if blocks else "", hold,
        " ".join("%s %.6f" % (v, t0[10 + x]) for x, v in enumerate(names[10:])), max(abs(v) for v in sc[:nf])))
    if free_only:
        return
    free = list(range(nf))
    Ii = inverse([[I[a][b] for b in free] for a in free])
    carried = []
    for x, label in enumerate(cands):
        a = nf + x
        v = I[a][a] - sum(I[a][i] * Ii[i][j] * I[j][a] for i in free for j in free)
        r = sc[a] - sum(I[a][i] * Ii[i][j] * sc[j] for i in free for j in free)
        if abs(v) < 1e-9 * max(1.0, abs(I[a][a])):
            print("  NORMAL %s not identified (v %.3g)" % (label, v))
            continue
        print("  NORMAL %s %.6f  change %.6f" % (label, r * r / v, r / v))
        if r * r / v >= 3.841459:
            carried.append(a)
    if not carried:
        return
    held = free + carried
    nq, nr = len(held), len(carried)
    C = [[1.0 if b == a else 0.0 for b in held] for a in carried]
    Bi = inverse([[I[a][b] for b in held] + [c_[x] for c_ in C] for x, a in enumerate(held)] +
                 [c_ + [0.0] * nr for c_ in C])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(r[x] * sc[a] for x, a in enumerate(held)) for r in P]
    Vm = [[sum(r1[x] * M[a][b] * r2[y] for x, a in enumerate(held) for y, b in enumerate(held)) for r2 in P]
          for r1 in P]
    for j, a in enumerate(carried):
        print("  ROBUST ADDITIONAL CONSTR %d (%s) %.6f  change %.6f" % (
            j + 1, cands[a - nf], lam[j] ** 2 / Vm[j][j], lam[j] / Vm[j][j]))

    def joint(A):
        Vi = inverse([[Vm[a][b] for b in A] for a in A])
        return sum(lam[a] * Vi[x][y] * lam[b] for x, a in enumerate(A) for y, b in enumerate(A))
    forward(list(range(nr)), joint, lambda j: "CONSTR %d" % (j + 1), False)


if __name__ == "__main__":
    # The variance each fit holds at its bound 0 (the free optimum's is
    # negative); CV by LS holds none.
    for kind, method, hold in (("RA", "ML", "psi"), ("CV", "ML", "theta1"), ("RA", "LS", "psi"),
                               ("RA", "GLS", "psi"), ("CV", "LS", None), ("CV", "GLS", "psi")):
        lm(kind, method, hold, True)
        if hold and method != "ML":
            # The same fit with the held variance free (ML's free optima:
            # ../factor/rm_regressions_zavcalc_test.cpp).
            lm(kind, method, None, False, True)
    # A /DEFINE section's blocks, B1 = V4, V1 and B2 = V2, V3: by ML theta2
    # held.
    lm("RA", "ML", "theta2", True, False, [[3, 0], [1, 2]])
    # SE=OBSERVED, by ML and LS (the same fits).
    for kind, method, hold in (("RA", "ML", "psi"), ("CV", "ML", "theta1"), ("RA", "LS", "psi"),
                               ("CV", "LS", None)):
        lm(kind, method, hold, True, observed=True)
