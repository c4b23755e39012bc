#!/usr/bin/env python3
"""Offline reference of the case-robust bootstrap's cases of hs9.dat.

Plain python (no numpy). Campbell's case-robust estimates (Campbell 1980,
Appl. Stat. 29, 231) of the nine variables: d0 = sqrt(p) + b1 / sqrt(2),
each case's weight w = 1 for a distance d <= d0, else (d0 / d)
exp(-((d - d0) / b2)^2 / 2) (0 beyond (d - d0) / b2 > 6), the distance
about the current means and covariances; mu = sum w x / sum w and
Sigma = sum w^2 (x - mu)(x - mu)' / (sum w^2 - 1), iterated from the sample
means and covariances (divisor N - 1) to the fixed point. The bootstrap's
cases are y = mu + k w (x - mu) with k = sqrt((N - 1) / (sum w^2 - 1)).
Prints mu, k, the number of cases with weight 1 and every case with weight
below 1 (case number from 1, its weight), and checks that the cases y have
mean mu and covariance (divisor N - 1) Sigma.
Run as: case_robust_bootstrap_reference.py [b1 b2]
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, '..', 'common'))
from plain_matrices import inv  # noqa: E402

b1 = float(sys.argv[1]) if len(sys.argv) > 1 else 2.0
b2 = float(sys.argv[2]) if len(sys.argv) > 2 else 1.25
rows = [[float(v) for v in line.split()] for line in open(os.path.join(here, '..', '..', 'data', 'reference',
                                                                          'hs9.dat')) if line.strip()]
N, p = len(rows), 9
X = [r[:p] for r in rows]
d0 = math.sqrt(p) + b1 / math.sqrt(2.0)


def weight(d):
    if d <= d0:
        return 1.0
    c = (d - d0) / b2
    return 0.0 if c > 6.0 else d0 / d * math.exp(-c * c / 2.0)


mu = [sum(x[i] for x in X) / N for i in range(p)]
S = [[sum((x[i] - mu[i]) * (x[j] - mu[j]) for x in X) / (N - 1) for j in range(p)] for i in range(p)]
for it in range(500):
    A = inv(S)
    w = []
    for x in X:
        z = [x[i] - mu[i] for i in range(p)]
        w.append(weight(math.sqrt(abs(sum(z[i] * A[i][j] * z[j] for i in range(p) for j in range(p))))))
    sw, sw2 = sum(w), sum(v * v for v in w)
    new_mu = [sum(wc * x[i] for wc, x in zip(w, X)) / sw for i in range(p)]
    new_S = [[sum(wc * wc * (x[i] - new_mu[i]) * (x[j] - new_mu[j]) for wc, x in zip(w, X)) / (sw2 - 1.0)
              for j in range(p)] for i in range(p)]
    change = max([abs(a - b) for a, b in zip(new_mu, mu)] +
                 [abs(new_S[i][j] - S[i][j]) for i in range(p) for j in range(p)])
    mu, S = new_mu, new_S
    if change < 1e-13:
        break
k = math.sqrt((N - 1) / (sw2 - 1.0))
Y = [[mu[i] + k * wc * (x[i] - mu[i]) for i in range(p)] for wc, x in zip(w, X)]
ym = [sum(y[i] for y in Y) / N for i in range(p)]
yS = [[sum((y[i] - ym[i]) * (y[j] - ym[j]) for y in Y) / (N - 1) for j in range(p)] for i in range(p)]
assert max(abs(a - b) for a, b in zip(ym, mu)) < 1e-10
assert max(abs(yS[i][j] - S[i][j]) for i in range(p) for j in range(p)) < 1e-10
print('iterations', it + 1)
print('mu', ' '.join('%.8f' % v for v in mu))
print('k %.10f' % k)
print('weight 1:', sum(1 for v in w if v == 1.0))
print('below 1:', ', '.join('{%d, %.8f}' % (c + 1, v) for c, v in enumerate(w) if v < 1.0))
