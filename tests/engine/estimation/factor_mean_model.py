# Shared by agls_factor_mean_reference.py and
# normal_factor_mean_reference.py: V1-V3 of hs9.dat with one factor whose
# mean is its moment with the constant V999,
#   V1 = F1 + E1, V2 = l2 F1 + E2, V3 = l3 F1 + E3,
# t = (l2, l3, F1's moment about zero p, F1's mean k, the three error
# variances[, one intercept a of V2 and V3]): Cov = (p - k^2) l l' +
# diag(psi), mean = k l (+ a), the covariances packed by rows, then the
# means. With `path` p is D1's variance of F1 = k V999 + D1 instead (the
# central variance itself).
import os

here = os.path.dirname(os.path.abspath(__file__))
p = 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
names = ["V2,F1", "V3,F1", "F1,F1", "F1,V999", "E1,E1", "E2,E2", "E3,E3"]


def cases(name="hs9.dat"):
    """The first three variables of a reference data file, one list per
    case."""
    X = []
    for line in open(os.path.join(here, "../../data/reference", name)):
        f = line.split()
        if len(f) >= p:
            X.append([float(v) for v in f[:p]])
    return X


def moments(t, tied=False, path=False):
    lam = [1.0, t[0], t[1]]
    c = t[2] if path else t[2] - t[3] * t[3]
    a = [0.0, t[7], t[7]] if tied else [0.0] * p
    cov = [c * lam[i] * lam[j] + (t[4 + i] if i == j else 0.0) for (i, j) in pairs]
    return cov + [t[3] * lam[i] + a[i] for i in range(p)]


def differences(f, t):
    """The derivatives of the list f(t) in each element of t, by central
    differences (exact for f at most quadratic in that element)."""
    out = []
    for q in range(len(t)):
        h = 1e-5 * max(1.0, abs(t[q]))
        up, down = t[:], t[:]
        up[q] += h
        down[q] -= h
        out.append([(x - y) / (2 * h) for x, y in zip(f(up), f(down))])
    return out


def gauss_newton(t, s, A, f):
    """t minimising e'A e, e = s - f(t), by Gauss-Newton steps from t."""
    from plain_matrices import inv  # the callers put ../common on the path

    n = len(s)
    for _ in range(200):
        e = [a - b for a, b in zip(s, f(t))]
        D = differences(f, t)
        AD = [[sum(A[r][c] * d[c] for c in range(n)) for r in range(n)] for d in D]
        g = [sum(a * b for a, b in zip(x, e)) for x in AD]
        Hi = inv([[sum(a * b for a, b in zip(x, d)) for d in D] for x in AD])
        step = [sum(Hi[r][c] * g[c] for c in range(len(t))) for r in range(len(t))]
        t = [a + b for a, b in zip(t, step)]
        if max(abs(x) for x in step) < 1e-12:
            break
    return t


def unpack(e):
    """The covariances (a p x p matrix) and the means of a moment list."""
    E = [[0.0] * p for _ in range(p)]
    for r, (i, j) in enumerate(pairs):
        E[i][j] = E[j][i] = e[r]
    return E, e[len(pairs):]


def ml_function(model, S, x):
    """The ML function of the central moments at the model's moment list
    (S the covariances, x the means): ln|Sigma| + tr(S Sigma^-1) - ln|S|
    - p + (x - mu)'Sigma^-1(x - mu); with Sigma^-1."""
    import math

    from plain_matrices import det, inv

    Sig, mu = unpack(model)
    Si = inv(Sig)
    d = [a - b for a, b in zip(x, mu)]
    return (math.log(det(Sig)) + sum(S[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det(S)) -
            p + sum(d[i] * Si[i][j] * d[j] for i in range(p) for j in range(p))), Si
