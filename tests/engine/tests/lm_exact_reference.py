#!/usr/bin/env python3
"""Offline reference of the LM test with SE=EXACTOBS (plain python, no
numpy).

ML with means on V1-V4 of hs9.dat: V1 = F1 + E1, Vi = li F1 + Ei (i = 2..4),
F1 = g V999 + D1, so Sigma = l l' D1 + diag(E) and mu = g l (l1 = 1), not
linear in the parameters. F = log|Sigma| + tr(S Sigma^-1) + (x - mu)'
Sigma^-1 (x - mu) - log|S| - p (S of divisor N - 1) is minimised by
Newton steps (exact_information_reference.py's central differences). The
exact observed information is that of the moments taken through the
model's derivatives, H = Delta' (d2F / dm dm') Delta: m the four means and
the ten covariances, d2F / dm dm' by central differences of F in them at
the model's moments and S, Delta = dm / dtheta by central differences, over
the model's nine parameters and the six error covariances (SET=PEE),
which enter Sigma linearly. With g = dF / dtheta at the estimates and
n = N - 1, each candidate's statistic is n/2 g_c^2 / v_c and its change
-g_c / v_c, v_c = H_cc - H_cF H_FF^-1 H_Fc over the model's parameters F.
Beside them the Hessian of F in theta (SE=OBSERVED's), which the model's
curvature makes differ. With a file (hs9_odd.dat, hs9_even.dat) its cases
alone: in a run of the two halves as groups with nothing shared each
group's test is its own file's, n_g - 1 in n's place.
With "missing" the test under MISSING=ML (see missing), with "missing
odd|even" of the odd- or even-numbered cases alone.
Run as: lm_exact_reference.py [data file | missing [odd | even]]
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "estimation"))
import exact_information_reference as ex  # noqa: E402
from exact_information_reference import det, inv  # noqa: E402
import math  # noqa: E402

p = 4
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
cands = [(i, j) for i in range(p) for j in range(i)]


def moments(t):
    g, d1 = t[0], t[1]
    lam = [1.0] + t[2:5]
    E = t[5:9]
    S = [[lam[i] * lam[j] * d1 + (E[i] if i == j else 0.0) for j in range(p)] for i in range(p)]
    for c, (i, j) in enumerate(cands):
        S[i][j] += t[9 + c]
        S[j][i] += t[9 + c]
    return [S[i][j] for i, j in pairs] + [g * lam[i] for i in range(p)]


def F_of_moments(m, x, S):
    Sg = [[0.0] * p for _ in range(p)]
    for a, (i, j) in enumerate(pairs):
        Sg[i][j] = Sg[j][i] = m[a]
    mu = m[len(pairs):]
    W = inv(Sg)
    r = [x[i] - mu[i] for i in range(p)]
    tr = sum(S[i][j] * W[j][i] for i in range(p) for j in range(p))
    q = sum(r[i] * W[i][j] * r[j] for i in range(p) for j in range(p))
    return math.log(det(Sg)) + tr + q - math.log(det(S)) - p


def solve(A, b):
    # A^-1 b by Gaussian elimination with partial pivoting.
    n = len(b)
    M = [row[:] + [b[i]] for i, row in enumerate(A)]
    for c in range(n):
        r = max(range(c, n), key=lambda k: abs(M[k][c]))
        M[c], M[r] = M[r], M[c]
        for k in range(c + 1, n):
            f = M[k][c] / M[c][c]
            M[k] = [x - f * y for x, y in zip(M[k], M[c])]
    x = [0.0] * n
    for c in reversed(range(n)):
        x[c] = (M[c][n] - sum(M[c][k] * x[k] for k in range(c + 1, n))) / M[c][c]
    return x


def safe(f, t):
    # f at t, infinite where Sigma is not positive definite.
    try:
        return f(t)
    except ValueError:
        return float("inf")


def descend(f, t, H):
    # One step of f from t along -H^-1 grad f, halved until f does not
    # rise; the new point and whether the step was below 1e-11.
    step = solve(H, ex.grad(f, t))
    scale = 1.0
    while scale > 1e-6 and safe(f, [a - scale * b for a, b in zip(t, step)]) > f(t):
        scale *= 0.5
    return [a - scale * b for a, b in zip(t, step)], max(abs(b) for b in step) < 1e-11


def derivatives(u, model=None, h=1e-6):
    # dm / dtheta_k by central differences, one row per parameter.
    model = model or moments
    D = []
    for k in range(len(u)):
        a, b = u[:], u[:]
        a[k] += h
        b[k] -= h
        D.append([(y - z) / (2 * h) for y, z in zip(model(a), model(b))])
    return D


def sample(path):
    # The means and the covariances (divisor N - 1) of V1-V4 of the cases.
    rows = [[float(v) for v in line.split()][:p] for line in open(path) if line.strip()]
    N = len(rows)
    x = [sum(r[i] for r in rows) / N for i in range(p)]
    S = [[sum((r[i] - x[i]) * (r[j] - x[j]) for r in rows) / (N - 1) for j in range(p)] for i in range(p)]
    return N, x, S


def main(path):
    N, x, S = sample(path)
    q, nc = 9, len(cands)
    f = lambda t: F_of_moments(moments(t + [0.0] * nc), x, S)  # noqa: E731
    # Start: half of V1's variance the factor's, the loadings from V1's covariances.
    t = [x[0], 0.5 * S[0][0]] + [2.0 * S[i][0] / S[0][0] for i in range(1, p)] + [0.5 * S[i][i] for i in range(p)]
    for _ in range(60):
        # Fisher scoring: the expected information, F's second derivatives
        # in the moments where the data equal the model's.
        m = moments(t + [0.0] * nc)
        Sm = [[0.0] * p for _ in range(p)]
        for a, (i, j) in enumerate(pairs):
            Sm[i][j] = Sm[j][i] = m[a]
        We = ex.hessian(lambda v: F_of_moments(v, m[len(pairs):], Sm), m)
        D = derivatives(t + [0.0] * nc)[:q]
        Ie = [[sum(D[r][a] * We[a][b] * D[c][b] for a in range(len(m)) for b in range(len(m))) for c in range(q)]
              for r in range(q)]
        t, done = descend(f, t, Ie)
        if done:
            break
    print("T %.6f  |gradient| %.2e" % ((N - 1) * f(t), max(abs(v) for v in ex.grad(f, t))))
    u = t + [0.0] * nc
    report(lambda m: F_of_moments(m, x, S), moments, u, q, ["E%d,E%d" % (i + 1, j + 1) for i, j in cands], N - 1)


def report(Fm, model, u, q, labels, n):
    # Each candidate's test n/2 g_c^2 / v_c with the exact information
    # Delta' (d2F/dm dm') Delta and with F's Hessian in the parameters,
    # F = Fm(model(u)).
    fw = lambda v: Fm(model(v))  # noqa: E731
    g = ex.grad(fw, u)
    m0 = model(u)
    Wm = ex.hessian(Fm, m0)
    D = derivatives(u, model)
    K = len(u)
    H = [[sum(D[r][s] * Wm[s][w] * D[c][w] for s in range(len(m0)) for w in range(len(m0))) for c in range(K)]
         for r in range(K)]
    Hf = ex.hessian(fw, u)
    for name, M in (("EXACT", H), ("HESSIAN", Hf)):
        for c, label in enumerate(labels):
            keep = list(range(q)) + [q + c]
            Bi = inv([[M[a][b] for b in keep] for a in keep])
            v = 1.0 / Bi[q][q]
            gc = g[q + c]  # the model's own entries of g are 0 at the estimates
            print("  %s %s %.6f  change %.6f" % (name, label, n / 2 * gc * gc / v, -gc / v))


# "missing": V1, V5 and V9 of hs9_miss7.dat ("*" missing) under MISSING=ML,
# V_i = F1 + E_i, F1 = g V999 + D1 (exact_information_reference.py's
# model), the candidates the three fixed loadings (at 1) and the error
# covariances. F = -2 ln L / N of the observed values, over the patterns
# (pattern_sums): its minimum by Newton steps (the model is linear), the
# exact information of its moments as above, n = N (the score test of the
# likelihood: s^2 / I with s = -N/2 dF, I = N/2 d2F).
MISSING_COLUMNS = (0, 4, 8)


def missing_model(t):
    g, d1, E = t[0], t[1], t[2:5]
    lam = t[5:8]
    S = [[lam[i] * lam[j] * d1 + (E[i] if i == j else 0.0) for j in range(3)] for i in range(3)]
    for c, (i, j) in enumerate([(1, 0), (2, 0), (2, 1)]):
        S[i][j] += t[8 + c]
        S[j][i] += t[8 + c]
    return [S[i][j] for i in range(3) for j in range(i + 1)] + [g * lam[i] for i in range(3)]


def missing(half=None):
    # `half` "odd" or "even": those cases alone (the first, third, ... or
    # the second, fourth, ...), as a group of two with nothing shared.
    path = os.path.join(HERE, "..", "..", "data", "reference", "hs9_miss7.dat")
    rows = [[None if v == "*" else float(v) for v in line.split()] for line in open(path) if line.strip()]
    rows = [[r[c] for c in MISSING_COLUMNS] for r in rows]
    if half:
        rows = rows[0::2] if half == "odd" else rows[1::2]
    N = len(rows)
    patterns = ex.pattern_sums(rows)
    tri = [(i, j) for i in range(3) for j in range(i + 1)]

    def Fm(m):
        Sg = [[0.0] * 3 for _ in range(3)]
        for a, (i, j) in enumerate(tri):
            Sg[i][j] = Sg[j][i] = m[a]
        mu = m[len(tri):]
        f = 0.0
        for o, (n, s1, s2) in patterns.items():
            So = [[Sg[i][j] for j in o] for i in o]
            W = inv(So)
            mo = [mu[i] for i in o]
            k = len(o)
            C = [[s2[a][b] - s1[a] * mo[b] - mo[a] * s1[b] + n * mo[a] * mo[b] for b in range(k)] for a in range(k)]
            f += n * math.log(det(So)) + sum(W[a][b] * C[b][a] for a in range(k) for b in range(k))
        return f / N
    q = 5
    fixed = [1.0, 1.0, 1.0, 0.0, 0.0, 0.0]
    f = lambda t: Fm(missing_model(t + fixed))  # noqa: E731
    t = [4.9, 0.5, 0.8, 0.8, 0.8]
    for _ in range(60):
        t, done = descend(f, t, ex.hessian(f, t))
        if done:
            break
    print("missing: F %.8f  |gradient| %.2e" % (f(t), max(abs(v) for v in ex.grad(f, t))))
    labels = ["V%d,F1" % (c + 1) for c in MISSING_COLUMNS] + \
             ["E%d,E%d" % (MISSING_COLUMNS[i] + 1, MISSING_COLUMNS[j] + 1) for i, j in [(1, 0), (2, 0), (2, 1)]]
    report(Fm, missing_model, t + fixed, q, labels, N)


if __name__ == "__main__":
    if sys.argv[1:2] == ["missing"]:
        missing(sys.argv[2] if len(sys.argv) > 2 else None)
    else:
        main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "data", "reference", "hs9.dat"))
