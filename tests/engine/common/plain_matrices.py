# Dense matrix helpers for the plain-python reference scripts of the tests
# (no numpy): lists of rows; the inverse and determinant of a symmetric
# positive definite matrix by its Cholesky factor.
import math


def cholesky(A):
    n = len(A)
    L = [[0.0] * n for _ in range(n)]
    for j in range(n):
        for i in range(j, n):
            v = A[i][j] - sum(L[i][m] * L[j][m] for m in range(j))
            L[i][j] = math.sqrt(v) if i == j else v / L[j][j]
    return L


def det(A):
    return math.prod(row[i] for i, row in enumerate(cholesky(A))) ** 2


def inv(A):
    n = len(A)
    L = cholesky(A)
    X = []
    for c in range(n):
        y = [0.0] * n
        for i in range(n):
            y[i] = ((1.0 if i == c else 0.0) - sum(L[i][m] * y[m] for m in range(i))) / L[i][i]
        x = [0.0] * n
        for i in reversed(range(n)):
            x[i] = (y[i] - sum(L[m][i] * x[m] for m in range(i + 1, n))) / L[i][i]
        X.append(x)
    return [[X[c][r] for c in range(n)] for r in range(n)]


def mat(A, B):
    return [[sum(a * b for a, b in zip(r, c)) for c in zip(*B)] for r in A]


def tp(A):
    return [list(c) for c in zip(*A)]


def tr(A):
    return sum(A[i][i] for i in range(len(A)))
