#!/usr/bin/env python3
"""EM estimates and imputations of a multivariate normal with missing values
for imputation_test.cpp, by conditional expectations (no sweep operator).

Start: the pairwise-present means m and S(i, j) = sum over the cases with i
and j present of (x_i - m_i)(x_j - m_j) / (N - 1). An EM step with mu, S:
every missing block y_M of a case becomes mu_M + S_MO S_OO^-1 (y_O - mu_O)
and adds the residual covariance S_MM - S_MO S_OO^-1 S_OM to the cross
products; mu = sum y / N, S = (sum y y' + residuals) / N - mu mu'. It stops
when every mean and covariance changed by at most 0.001 relative to
max(|old|, 1), or after 30 steps. Cases missing everywhere are not used.
Prints the estimates and the imputed cells of the last step."""
from fractions import Fraction

M = None  # a missing cell


def solve(a, b):
    """a^-1 b for a small square matrix a and matrix b, Gauss-Jordan."""
    n = len(a)
    aug = [list(map(float, a[i])) + list(map(float, b[i])) for i in range(n)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(aug[r][c]))
        aug[c], aug[p] = aug[p], aug[c]
        piv = aug[c][c]
        aug[c] = [v / piv for v in aug[c]]
        for r in range(n):
            if r != c:
                f = aug[r][c]
                aug[r] = [v - f * w for v, w in zip(aug[r], aug[c])]
    return [row[n:] for row in aug]


def em(rows):
    rows = [r for r in rows if any(v is not M for v in r)]
    n, p = len(rows), len(rows[0])
    mean = []
    for i in range(p):
        vals = [r[i] for r in rows if r[i] is not M]
        mean.append(sum(vals) / len(vals))
    cov = [[0.0] * p for _ in range(p)]
    for i in range(p):
        for j in range(p):
            s = sum((r[i] - mean[i]) * (r[j] - mean[j]) for r in rows if r[i] is not M and r[j] is not M)
            cov[i][j] = s / (n - 1)
    imputed = {}
    for step in range(30):
        sy = [0.0] * p
        syy = [[0.0] * p for _ in range(p)]
        for k, r in enumerate(rows):
            o = [i for i in range(p) if r[i] is not M]
            m = [i for i in range(p) if r[i] is M]
            y = list(r)
            extra = [[0.0] * p for _ in range(p)]
            if m:
                b = solve([[cov[i][j] for j in o] for i in o], [[cov[i][a] for a in m] for i in o])
                for t, a in enumerate(m):
                    y[a] = mean[a] + sum((r[i] - mean[i]) * b[s][t] for s, i in enumerate(o))
                    imputed[(k, a)] = y[a]
                for t, a in enumerate(m):
                    for u, c in enumerate(m):
                        extra[a][c] = cov[a][c] - sum(cov[a][i] * b[s][u] for s, i in enumerate(o))
            for i in range(p):
                sy[i] += y[i]
                for j in range(p):
                    syy[i][j] += y[i] * y[j] + extra[i][j]
        new_mean = [v / n for v in sy]
        new_cov = [[syy[i][j] / n - new_mean[i] * new_mean[j] for j in range(p)] for i in range(p)]
        done = all(abs(new_mean[i] - mean[i]) / max(abs(mean[i]), 1) <= 0.001 for i in range(p)) and all(
            abs(new_cov[i][j] - cov[i][j]) / max(abs(cov[i][j]), 1) <= 0.001 for i in range(p) for j in range(p))
        mean, cov = new_mean, new_cov
        if done:
            return step + 1, True, mean, cov, imputed
    return 30, False, mean, cov, imputed


CASES = {
    # A = 1 ... 5, B = 2, 1, 4, 3, missing
    "ab": [[1, 2], [2, 1], [3, 4], [4, 3], [5, M]],
    # three variables, five patterns, one case missing everywhere
    "xyz": [[1, 4, 2], [2, M, 1], [3, 1, M], [4, 5, 3], [M, 2, 6], [6, M, M], [M, M, M], [7, 3, 5],
            [5, 6, 2], [2, 2, 4]],
    # nearly collinear: slow, 30 steps do not converge
    "slow": [[1, 2, 1.5], [2, M, 2.5], [3, 5, M], [4, 4, 3.0], [M, 7, 6.0], [6, M, M], [M, M, M], [7, 9, 6.5],
             [5, 6, 4.0]],
}

for name, rows in CASES.items():
    steps, converged, mean, cov, imputed = em(rows)
    print(name, "steps", steps, "converged" if converged else "did not converge")
    print("  means", [repr(v) for v in mean])
    print("  cov", [[repr(v) for v in row] for row in cov])
    for (k, a), v in sorted(imputed.items()):
        print("  used case", k, "variable", a, repr(v))
