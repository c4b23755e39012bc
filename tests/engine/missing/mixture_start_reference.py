#!/usr/bin/env python3
"""Plain-python reference for the mixture start's EM fit.

Generates the fixture (40 cases of two variables from two overlapping
normal clouds, rounded to 4 decimals) and fits a two-component normal
mixture with free means and covariances by EM from a split at the median
of the first variable, iterated until the log-likelihood moves less than
1e-13, then prints the cases and the maximum likelihood estimates
(fractions, means, covariances with divisor the component's weight total,
and the log-likelihood including -N p ln(2 pi)/2). No package beyond the
standard library.
"""
import math
import random

rng = random.Random(20261218)
cases = []
for i in range(40):
    if i % 5 < 3:  # 24 cases near (0, 0), correlated
        z1, z2 = rng.gauss(0, 1), rng.gauss(0, 1)
        x = (z1, 0.5 * z1 + 0.8 * z2)
    else:          # 16 cases near (3, 2.5)
        z1, z2 = rng.gauss(0, 1), rng.gauss(0, 1)
        x = (3 + 0.7 * z1, 2.5 + 0.9 * z2)
    cases.append((round(x[0], 4), round(x[1], 4)))


def logdens(x, m, S):
    d0, d1 = x[0] - m[0], x[1] - m[1]
    det = S[0] * S[2] - S[1] * S[1]
    q = (S[2] * d0 * d0 - 2 * S[1] * d0 * d1 + S[0] * d1 * d1) / det
    return -math.log(2 * math.pi) - 0.5 * math.log(det) - 0.5 * q


med = sorted(c[0] for c in cases)[20]
tau = [[1.0, 0.0] if c[0] < med else [0.0, 1.0] for c in cases]
prev = None
for it in range(100000):
    pis, ms, Ss = [], [], []
    for j in range(2):
        w = [t[j] for t in tau]
        W = sum(w)
        m = (sum(wi * c[0] for wi, c in zip(w, cases)) / W, sum(wi * c[1] for wi, c in zip(w, cases)) / W)
        s00 = sum(wi * (c[0] - m[0]) ** 2 for wi, c in zip(w, cases)) / W
        s10 = sum(wi * (c[0] - m[0]) * (c[1] - m[1]) for wi, c in zip(w, cases)) / W
        s11 = sum(wi * (c[1] - m[1]) ** 2 for wi, c in zip(w, cases)) / W
        pis.append(W / len(cases))
        ms.append(m)
        Ss.append((s00, s10, s11))
    L = 0.0
    for i, c in enumerate(cases):
        l = [math.log(pis[j]) + logdens(c, ms[j], Ss[j]) for j in range(2)]
        mx = max(l)
        s = sum(math.exp(v - mx) for v in l)
        L += mx + math.log(s)
        tau[i] = [math.exp(v - mx) / s for v in l]
    if prev is not None and abs(L - prev) < 1e-13:
        break
    prev = L

print("cases:", ", ".join("%.4f, %.4f" % c for c in cases))
for j in range(2):
    print("component", j + 1, "fraction %.12f" % pis[j], "means %.12f %.12f" % ms[j],
          "cov %.12f %.12f %.12f" % Ss[j])
print("L %.10f" % L)
