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

LS and ELS: W = I, so with the diagonal model the estimates are the
sample variances too; each method's chi-square is the ML function at those
estimates, -ln(1 - r^2) (the ML gradient vanishes there, so no LS modifier
is added), times n - 1, and for ELS times 1 / (kappa + 1), summed over the
groups.

With "partition" the groups are instead the two random partitions of
cases/part10.dat that part2.zav's replications deal (2 1 1 2 1 1 1 2 2 1,
then 2 2 1 2 1 2 1 1 2 1); a variance whose GLS value falls below 0 is held
at its bound 0 and the other refitted.

Usage: boot_groups_reference.py [partition] (prints the draws, the AGLS,
ERLS, LS and ELS values of each group and the totals).
"""
import math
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


def read(name):
    with open(os.path.join(HERE, '..', 'cases', name)) as f:
        return [[float(v) for v in line.split()] for line in f if line.strip()]


def agls(s, W, n, held=None):
    """The GLS solution over the free variances; `held` is one held at 0."""
    free = [a for a in range(2) if a != held]
    B = [[A[r][a] for a in free] for r in range(3)]
    k = len(free)
    BtWB = [[sum(B[r][a] * W[r][q] * B[q][b] for r in range(3) for q in range(3)) for b in range(k)]
            for a in range(k)]
    BtWs = [sum(B[r][a] * W[r][q] * s[q] for r in range(3) for q in range(3)) for a in range(k)]
    I = inverse(BtWB)
    t = [sum(I[a][b] * BtWs[b] for b in range(k)) for a in range(k)]
    theta, se = [0.0, 0.0], [0.0, 0.0]
    for j, a in enumerate(free):
        theta[a] = t[j]
        se[a] = (I[j][j] / (n - 1)) ** 0.5
    e = [s[r] - sum(A[r][a] * theta[a] for a in range(2)) for r in range(3)]
    return theta, se, (n - 1) * sum(e[r] * W[r][q] * e[q] for r in range(3) for q in range(3))


def fit(c, label):
    n, p = len(c), 2
    mu = [sum(r[j] for r in c) / n for j in range(p)]
    d = [[r[j] - mu[j] for j in range(p)] for r in c]
    Sn = [[sum(a[i] * a[j] for a in d) / n for j in range(p)] for i in range(p)]
    s = [Sn[i][j] * n / (n - 1) for (i, j) in PAIRS]
    G = [[sum(a[i] * a[j] * a[q] * a[l] for a in d) / n - Sn[i][j] * Sn[q][l] for (q, l) in PAIRS]
         for (i, j) in PAIRS]
    W = inverse(G)
    theta, se, T = agls(s, W, n)
    # A variance below its bound 0 is held there (the other stays positive
    # in these data, so the held fit is the bounded minimum).
    for a in range(2):
        if theta[a] < 0:
            theta, se, T = agls(s, W, n, held=a)
    Si = inverse(Sn)
    b2 = sum(sum(a[i] * Si[i][j] * a[j] for i in range(p) for j in range(p)) ** 2 for a in d) / n
    kappa = b2 / (p * (p + 2)) - 1
    erls = (n - 1) * s[1] ** 2 / (s[0] * s[2]) / (kappa + 1)
    ls = (n - 1) * -math.log(1 - s[1] ** 2 / (s[0] * s[2]))
    print(label, 'n', n)
    print('  AGLS variances %.6f %.6f SE %.6f %.6f T %.6f' % (theta[0], theta[1], se[0], se[1], T))
    print('  ERLS kappa %.6f variances %.6f %.6f T %.6f' % (kappa, s[0], s[2], erls))
    print('  LS T %.6f ELS T %.6f' % (ls, ls / (kappa + 1)))
    return T, erls, ls, ls / (kappa + 1)


def group(seed, name):
    x = read(name)
    k = draws(seed, len(x))
    print(name, 'cases', ' '.join(str(i) for i in k))
    return fit([x[i - 1] for i in k], name)


def partition(deal):
    x = read('part10.dat')
    t = [fit([x[i] for i in range(len(x)) if deal[i] == g], 'group %d' % g) for g in (1, 2)]
    print('AGLS T %.6f ERLS T %.6f' % (t[0][0] + t[1][0], t[0][1] + t[1][1]))


if __name__ == '__main__':
    if sys.argv[1:] == ['partition']:
        partition([2, 1, 1, 2, 1, 1, 1, 2, 2, 1])
        partition([2, 2, 1, 2, 1, 2, 1, 1, 2, 1])
    else:
        one = group(123456789, 'bootg1.dat')
        two = group(2041423428, 'bootg2.dat')
        print('AGLS T %.6f ERLS T %.6f' % (one[0] + two[0], one[1] + two[1]))
        print('LS T %.6f ELS T %.6f' % (one[2] + two[2], one[3] + two[3]))
