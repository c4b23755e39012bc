"""Offline reference of the second group of the several-group moderation
test: mod.dat's x (V2) and z (V3) with the criterion y (V1) taken in the
reverse order of the cases. Plain python, no packages.

LS: gamma = (C'C)^-1 C'y over C = (1, z, x, xz) in exact fractions, the
model standard errors sqrt(s^2 [(C'C)^-1]_jj), s^2 = e'e/(n-4), and BIC_LS =
n (ln(e'e/n) + 1) + 5 ln n.

ML: a direct maximisation (Nelder-Mead, then restarts) of the normal
likelihood with E(y) = C gamma and Var(y) = phi1 x^2 + 2 phi2 x + phi3;
BIC_ML = sum ln sigma^2 + sum r^2/sigma^2 + 7 ln n, and the model standard
errors of gamma sqrt(diag (C'WC)^-1), W = diag(1/sigma^2), at that point.
"""
from fractions import Fraction
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from interaction_ls_reference import solve  # noqa: E402 (Gauss-Jordan, any number type)

Y1 = [2.3, 2.2, 1.5, 4.7, 5.3, 2.8, 2.7, 8.0, 3.1, 5.6, 4.5, 9.5,
      3.0, 1.6, 8.2, 3.5, 6.8, 5.4, 12.4, 3.3, 0.9, 3.7, 7.7, 4.7]
X = [1, 1, 2, 2, 3, 3, 4, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 5, 5, 5, 1, 3, 5, 2]
Z = [0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2, 1, 0, 2, 1, 0, 1, 2, 1, 0, 0, 2, 2]
Y = list(reversed(Y1))
n = len(Y)
C = [[1, z, x, x * z] for x, z in zip(X, Z)]


def inverse_diagonal(A):
    k = len(A)
    return [solve(A, [1 if j == i else 0 for j in range(k)])[i] for i in range(k)]


def ls():
    Cf = [[Fraction(v) for v in row] for row in C]
    yf = [Fraction(str(v)) for v in Y]
    A = [[sum(r[i] * r[j] for r in Cf) for j in range(4)] for i in range(4)]
    b = [sum(r[i] * y for r, y in zip(Cf, yf)) for i in range(4)]
    g = solve(A, b)
    e = [y - sum(gi * ci for gi, ci in zip(g, r)) for r, y in zip(Cf, yf)]
    ss = sum(v * v for v in e)
    s2 = ss / (n - 4)
    se = [math.sqrt(s2 * d) for d in inverse_diagonal(A)]
    bic = n * (math.log(float(ss) / n) + 1) + 5 * math.log(n)
    return [float(v) for v in g], se, bic


def m2lnl(t):
    g, phi = t[:4], t[4:]
    total = 0.0
    for r, x, y in zip(C, X, Y):
        s2 = phi[0] * x * x + 2 * phi[1] * x + phi[2]
        if s2 <= 0:
            return 1e30
        e = y - sum(a * b for a, b in zip(g, r))
        total += math.log(s2) + e * e / s2
    return total


def nelder_mead(f, x0, step, iters=20000):
    k = len(x0)
    pts = [list(x0)] + [[x0[j] + (step if j == i else 0) for j in range(k)] for i in range(k)]
    vals = [f(p) for p in pts]
    for _ in range(iters):
        order = sorted(range(k + 1), key=lambda i: vals[i])
        pts = [pts[i] for i in order]
        vals = [vals[i] for i in order]
        cen = [sum(p[j] for p in pts[:-1]) / k for j in range(k)]
        xr = [cen[j] + (cen[j] - pts[-1][j]) for j in range(k)]
        fr = f(xr)
        if fr < vals[0]:
            xe = [cen[j] + 2 * (cen[j] - pts[-1][j]) for j in range(k)]
            fe = f(xe)
            pts[-1], vals[-1] = (xe, fe) if fe < fr else (xr, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = xr, fr
        else:
            xc = [cen[j] + 0.5 * (pts[-1][j] - cen[j]) for j in range(k)]
            fc = f(xc)
            if fc < vals[-1]:
                pts[-1], vals[-1] = xc, fc
            else:
                pts = [pts[0]] + [[pts[0][j] + 0.5 * (p[j] - pts[0][j]) for j in range(k)] for p in pts[1:]]
                vals = [vals[0]] + [f(p) for p in pts[1:]]
    i = min(range(k + 1), key=lambda i: vals[i])
    return pts[i], vals[i]


def ml(g0):
    t = list(g0) + [0.1, 0.0, 1.0]
    for step in (0.5, 0.1, 0.02, 0.005, 0.001):
        t, v = nelder_mead(m2lnl, t, step)
    g, phi = t[:4], t[4:]
    A = [[0.0] * 4 for _ in range(4)]
    for r, x in zip(C, X):
        w = 1.0 / (phi[0] * x * x + 2 * phi[1] * x + phi[2])
        for i in range(4):
            for j in range(4):
                A[i][j] += w * r[i] * r[j]
    se = [math.sqrt(d) for d in inverse_diagonal(A)]
    return g, phi, se, v + 7 * math.log(n)


if __name__ == "__main__":
    g, se, bic = ls()
    print("LS gamma (1, z, x, xz)", ["%.7f" % v for v in g])
    print("LS se", ["%.7f" % v for v in se])
    print("BIC_LS %.6f" % bic)
    g, phi, se, bic = ml(g)
    print("ML gamma", ["%.6f" % v for v in g])
    print("ML phi (x^2, 2x, 1)", ["%.6f" % v for v in phi])
    print("ML se", ["%.6f" % v for v in se])
    print("BIC_ML %.6f" % bic)
