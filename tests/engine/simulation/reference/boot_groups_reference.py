#!/usr/bin/env python3
"""Reference values of replication 1 of a two-group bootstrap (plain python).

The cases of each group (cases/bootg1.dat, cases/bootg2.dat, ten each) are
drawn with replacement by the generator of uniform_reference.py: group 1
from the seed 123456789, group 2 from 2041423428, case k = floor(10 u) + 1,
sorted. The model holds V1 and V2 uncorrelated with free variances
(sigma = A theta over vech(S) = (s11, s21, s22), A = [[1,0],[0,0],[0,1]]).

AGLS: s the drawn cases' moments (divisor n - 1), Gamma their fourth-order
moments about the means (divisor n) less the products of the divisor-n
covariances, W = Gamma^-1; the minimiser of (s - A theta)' W (s - A theta)
is the GLS solution theta = (A'WA)^-1 A'W s; T = sum_g (n_g - 1) times the
minimum; SE = sqrt(diag((A'WA)^-1) / (n_g - 1)).

ERLS: each group's Mardia kappa = b2,p / (p(p + 2)) - 1 (b2,p with the
divisor-n covariance); with W = Sigma^-1 at the fixed point the estimates
are the sample variances (divisor n - 1), and Browne's elliptical function
leaves (n - 1) r^2 / (kappa + 1) per group, r the sample correlation.

Usage: boot_groups_reference.py (prints the draws, the AGLS and the ERLS
values of each group and the totals).
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'common'))
from plain_matrices import inv as inverse  # noqa: E402
from uniform_reference import MRG  # noqa: E402

PAIRS = [(0, 0), (1, 0), (1, 1)]
A = [[1, 0], [0, 0], [0, 1]]


def draws(seed, n):
    g = MRG(seed)
    return sorted(int(n * g.u()) + 1 for _ in range(n))


def group(seed, name):
    with open(os.path.join(HERE, '..', 'cases', name)) as f:
        x = [[float(v) for v in line.split()] for line in f if line.strip()]
    k = draws(seed, len(x))
    c = [x[i - 1] for i in k]
    n, p = len(c), 2
    mu = [sum(r[j] for r in c) / n for j in range(p)]
    d = [[r[j] - mu[j] for j in range(p)] for r in c]
    Sn = [[sum(a[i] * a[j] for a in d) / n for j in range(p)] for i in range(p)]
    s = [Sn[i][j] * n / (n - 1) for (i, j) in PAIRS]
    G = [[sum(a[i] * a[j] * a[q] * a[l] for a in d) / n - Sn[i][j] * Sn[q][l] for (q, l) in PAIRS]
         for (i, j) in PAIRS]
    W = inverse(G)
    AtWA = [[sum(A[r][a] * W[r][q] * A[q][b] for r in range(3) for q in range(3)) for b in range(2)]
            for a in range(2)]
    AtWs = [sum(A[r][a] * W[r][q] * s[q] for r in range(3) for q in range(3)) for a in range(2)]
    I = inverse(AtWA)
    theta = [sum(I[a][b] * AtWs[b] for b in range(2)) for a in range(2)]
    e = [s[r] - sum(A[r][a] * theta[a] for a in range(2)) for r in range(3)]
    T = (n - 1) * sum(e[r] * W[r][q] * e[q] for r in range(3) for q in range(3))
    se = [(I[a][a] / (n - 1)) ** 0.5 for a in range(2)]
    Si = inverse(Sn)
    b2 = sum(sum(a[i] * Si[i][j] * a[j] for i in range(p) for j in range(p)) ** 2 for a in d) / n
    kappa = b2 / (p * (p + 2)) - 1
    erls = (n - 1) * s[1] ** 2 / (s[0] * s[2]) / (kappa + 1)
    print(name, 'cases', ' '.join(str(i) for i in k))
    print('  AGLS variances %.6f %.6f SE %.6f %.6f T %.6f' % (theta[0], theta[1], se[0], se[1], T))
    print('  ERLS kappa %.6f variances %.6f %.6f T %.6f' % (kappa, s[0], s[2], erls))
    return T, erls


if __name__ == '__main__':
    one = group(123456789, 'bootg1.dat')
    two = group(2041423428, 'bootg2.dat')
    print('AGLS T %.6f ERLS T %.6f' % (one[0] + two[0], one[1] + two[1]))
