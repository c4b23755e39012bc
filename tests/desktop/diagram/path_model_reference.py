#!/usr/bin/env python3
"""Reference values of the path model V3 on V1, V2 and V4 on V3 over
examples/hs9.dat, recomputed in plain Python (least squares by the normal
equations). A recursive path model's maximum likelihood estimates are the
regressions' least squares: paths are the coefficients; with the sample
covariance matrix (divisor N - 1) that zavcalc analyses, the error
variances are the residual sums of squares over N - 1, the exogenous
covariance the sample covariance, and the chi-square
(N - 1) log(RSS(V4~V3) / RSS(V4~V1+V2+V3)) on the two omitted paths
V1 -> V4, V2 -> V4.

Run: python3 path_model_reference.py examples/hs9.dat
"""
import math
import sys


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[p] = m[p], m[c]
        for r in range(n):
            if r != c:
                f = m[r][c] / m[c][c]
                for k in range(c, n + 1):
                    m[r][k] -= f * m[c][k]
    return [m[i][n] / m[i][i] for i in range(n)]


def regress(rows, y, xs):
    """Coefficients (intercept first) and the residual sum of squares."""
    design = [[1.0] + [r[x] for x in xs] for r in rows]
    k = len(xs) + 1
    xtx = [[sum(d[i] * d[j] for d in design) for j in range(k)] for i in range(k)]
    xty = [sum(d[i] * r[y] for d, r in zip(design, rows)) for i in range(k)]
    b = solve(xtx, xty)
    rss = sum((r[y] - sum(bi * di for bi, di in zip(b, d))) ** 2 for d, r in zip(design, rows))
    return b, rss


def main(path):
    rows = [[float(t) for t in line.split()] for line in open(path) if line.strip()]
    n = len(rows)
    b3, rss3 = regress(rows, 2, [0, 1])
    b4, rss4 = regress(rows, 3, [2])
    _, rss4full = regress(rows, 3, [0, 1, 2])
    m1 = sum(r[0] for r in rows) / n
    m2 = sum(r[1] for r in rows) / n
    cov12 = sum((r[0] - m1) * (r[1] - m2) for r in rows) / (n - 1)
    print("N", n)
    print("chi-square %.4f" % ((n - 1) * math.log(rss4 / rss4full)), "(divisor N - 1)")
    print("chi-square %.4f" % (n * math.log(rss4 / rss4full)), "(divisor N)")
    print("(V3,V1) %.6f (V3,V2) %.6f (V4,V3) %.6f" % (b3[1], b3[2], b4[1]))
    print("E3 %.6f E4 %.6f" % (rss3 / (n - 1), rss4 / (n - 1)))
    print("(V1,V2) %.6f" % cov12)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples/hs9.dat")
