#!/usr/bin/env python3
"""Browne's residual-based statistic of an AGLS fit of hs9_cfa under the
equality constraint (V4,F2) = (V5,F2), in plain python (no libraries).

Gamma has divisor N: the means of the products of the deviations less the
products of the divisor-N covariances; s has divisor N - 1; F = e'Gamma^-1 e,
e = s - sigma. Checked first at the reference AGLS estimates of
hs9_cfa_agls.estimates.csv: (N - 1) F reproduces the reference chisq
83.31857974 (hs9_cfa_agls.fit.csv). Then the constrained model (20 free
parameters) is fitted by Gauss-Newton on F, and at its estimates

    T_B = (N - 1) e'(W - W D (D'W D)^-1 D'W) e,   W = Gamma^-1,

D the derivatives in the free parameters of the constrained model (Browne
1984, eq. 2.20), is printed beside (N - 1) F_min (the AGLS chi-square).

Run: python3 agls_residual_reference.py path/to/hs9.dat path/to/estimates.csv
"""
import sys

p = 9
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
m = len(pairs)


def read_data(path):
    rows = []
    for line in open(path):
        if line.strip():
            rows.append([float(x) for x in line.split()])
    return rows


def inverse(A):
    n = len(A)
    M = [row[:] + [1.0 if i == j else 0.0 for j in range(n)] for i, row in enumerate(A)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        d = M[c][c]
        M[c] = [x / d for x in M[c]]
        for r in range(n):
            if r != c and M[r][c] != 0.0:
                f = M[r][c]
                M[r] = [a - f * b for a, b in zip(M[r], M[c])]
    return [row[n:] for row in M]


def moments(X):
    N = len(X)
    mean = [sum(r[i] for r in X) / N for i in range(p)]
    dev = [[r[i] - mean[i] for i in range(p)] for r in X]
    cN = [sum(d[i] * d[j] for d in dev) / N for (i, j) in pairs]
    s = [c * N / (N - 1) for c in cN]
    prods = [[d[i] * d[j] for (i, j) in pairs] for d in dev]
    G = [[sum(pr[a] * pr[b] for pr in prods) / N - cN[a] * cN[b] for b in range(m)] for a in range(m)]
    return N, s, G


# Parameters: 9 loadings (V1-V3 on F1, V4-V6 on F2, V7-V9 on F3), 9 error
# variances, phi21, phi31, phi32; factor variances fixed at 1.
factor = [0, 0, 0, 1, 1, 1, 2, 2, 2]


def sigma_of(t):
    lam, psi = t[0:9], t[9:18]
    phi = [[1.0, t[18], t[19]], [t[18], 1.0, t[20]], [t[19], t[20], 1.0]]
    return [lam[i] * lam[j] * phi[factor[i]][factor[j]] + (psi[i] if i == j else 0.0) for (i, j) in pairs]


def jacobian(t):
    h = 1e-6
    J = []
    for k in range(len(t)):
        tp, tm = t[:], t[:]
        tp[k] += h
        tm[k] -= h
        sp, sm = sigma_of(tp), sigma_of(tm)
        J.append([(a - b) / (2 * h) for a, b in zip(sp, sm)])
    return J  # J[k][x] = d sigma_x / d t_k (the model is quadratic: exact to rounding)


def quad(u, W, v):
    return sum(u[a] * sum(W[a][b] * v[b] for b in range(m)) for a in range(m))


def expand(r):
    # Reduced parameters: loading 5 (V5,F2) equals loading 4 (V4,F2).
    return r[0:4] + [r[3]] + r[4:]


def reduced_jacobian(r):
    J = jacobian(expand(r))
    return J[0:3] + [[a + b for a, b in zip(J[3], J[4])]] + J[5:]


def gauss_newton_terms(s, W, r):
    """e = s - sigma, g = D'W e and (D'W D)^-1 at the reduced parameters r."""
    e = [a - b for a, b in zip(s, sigma_of(expand(r)))]
    D = reduced_jacobian(r)
    WD = [[sum(W[a][b] * Dk[b] for b in range(m)) for a in range(m)] for Dk in D]
    H = [[sum(Dj[a] * WDk[a] for a in range(m)) for Dj in D] for WDk in WD]
    g = [sum(WDk[a] * e[a] for a in range(m)) for WDk in WD]
    return e, g, inverse(H)


def main():
    X = read_data(sys.argv[1])
    N, s, G = moments(X)
    W = inverse(G)
    est = {}
    for line in list(open(sys.argv[2]))[1:]:
        f = line.strip().split(",")
        est[(f[1], f[2], f[3])] = float(f[4])
    t = [est[("path", "V%d" % (i + 1), "F%d" % (factor[i] + 1))] for i in range(9)]
    t += [est[("variance", "E%d" % (i + 1), "E%d" % (i + 1))] for i in range(9)]
    t += [est[("covariance", "F1", "F2")], est[("covariance", "F1", "F3")], est[("covariance", "F2", "F3")]]
    e = [a - b for a, b in zip(s, sigma_of(t))]
    print("unconstrained (N-1) F at the reference estimates %.8f (reference 83.31857974)" % ((N - 1) * quad(e, W, e)))

    r = t[0:4] + t[5:]
    for _ in range(50):
        e, g, Hi = gauss_newton_terms(s, W, r)
        step = [sum(Hi[k][l] * g[l] for l in range(len(g))) for k in range(len(g))]
        r = [a + b for a, b in zip(r, step)]
        if max(abs(x) for x in step) < 1e-13:
            break
    e, g, Hi = gauss_newton_terms(s, W, r)
    F = quad(e, W, e)
    corr = sum(g[k] * Hi[k][l] * g[l] for k in range(len(g)) for l in range(len(g)))
    print("constrained estimates", " ".join("%.8f" % x for x in r))
    print("constrained (N-1) F_min %.8f" % ((N - 1) * F))
    print("Browne's residual-based statistic %.8f" % ((N - 1) * (F - corr)))


main()
