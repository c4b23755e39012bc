#!/usr/bin/env python3
"""Upper-tail chi-square probabilities for distributions_test.cpp.

Exact finite sums, in logarithms: for even n
  Q = sum_{k < n/2} exp(-x/2 + k ln(x/2) - ln k!),
for odd n
  Q = erfc(sqrt(x/2)) + sum_{k=0}^{(n-3)/2} exp(-x/2 + (k + 1/2) ln(x/2) - ln Gamma(k + 3/2)).
Writes distributions_reference.inc (one {x, n, q} per line)."""
import math


def upper_chi2(x, n):
    h = x / 2.0
    if n % 2 == 0:
        terms = [-h + k * math.log(h) - math.lgamma(k + 1) for k in range(n // 2)]
        base = 0.0
    else:
        terms = [-h + (k + 0.5) * math.log(h) - math.lgamma(k + 1.5) for k in range((n - 1) // 2)]
        base = math.erfc(math.sqrt(h))
    if not terms:
        return base
    top = max(terms)
    return base + math.exp(top) * math.fsum(math.exp(t - top) for t in terms)


CASES = [
    (0.4, 1), (5.0, 1), (30.0, 1), (1.0, 3), (7.0, 5), (12.0, 4), (50.0, 9),
    (30.0, 50), (60.0, 90), (20.0, 41), (150.0, 201),  # x small against n
    (70.0, 20), (100.0, 81), (200.0, 160),         # x above 57.5
    (400.0, 300), (1000.0, 1000), (1200.0, 999),
]

with open(__file__.replace(".py", ".inc"), "w") as out:
    out.write("// Written by distributions_reference.py.\n")
    for x, n in CASES:
        out.write("{%r, %d, %.17g},\n" % (x, n, upper_chi2(x, n)))
