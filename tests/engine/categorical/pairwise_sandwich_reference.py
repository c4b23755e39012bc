#!/usr/bin/env python3
"""Independent pairwise-likelihood sandwich for bfi_a (plain Python).

The saturated model of five ordinal items: common thresholds, ten
correlations, the log-likelihood summed over the ten pairs' tables.
Rectangle probabilities come from Phi(h)Phi(k) plus the integral of the
bivariate density over asin(rho) (Gauss-Legendre, 64 points); the cell
gradients are analytic (d/dh = phi(h) Phi((k - rho h)/s), d/drho the
density). The estimates are polished by Newton steps on the observed
Hessian (central differences of the analytic gradient).

Printed for the 35 parameters (correlations in pair order (1,2), (1,3),
(2,3), (1,4), ..., (4,5), then the thresholds item by item):
  the estimate, and the standard errors sqrt(diag(H^-1 J H^-1)) with
  J = sum over cases of s s' (s the case's score summed over the pairs) and
  H either the cells' cross-products sum n grad ln P grad ln P' (OPG) or
  minus the Hessian of the pairwise log-likelihood (OBS).
Run: python3 pairwise_sandwich_reference.py bfi_a.dat
"""
import math
import sys

K, C = 5, 6


def legendre(n):
    xs, ws = [], []
    for i in range(1, n + 1):
        x = math.cos(math.pi * (i - 0.25) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = n * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp
            x -= dx
            if abs(dx) < 1e-16:
                break
        xs.append(x)
        ws.append(2 / ((1 - x * x) * dp * dp))
    return xs, ws


GX, GW = legendre(64)
BIG = 1e10


def Phi(x):
    if x >= BIG:
        return 1.0
    if x <= -BIG:
        return 0.0
    return 0.5 * math.erfc(-x / math.sqrt(2))


def phi(x):
    if abs(x) >= BIG:
        return 0.0
    return math.exp(-0.5 * x * x) / math.sqrt(2 * math.pi)


def phi2(h, k, r):
    if abs(h) >= BIG or abs(k) >= BIG:
        return 0.0
    s2 = 1 - r * r
    return math.exp(-(h * h - 2 * r * h * k + k * k) / (2 * s2)) / (2 * math.pi * math.sqrt(s2))


def Phi2(h, k, r):
    if h <= -BIG or k <= -BIG:
        return 0.0
    if h >= BIG:
        return Phi(k)
    if k >= BIG:
        return Phi(h)
    a = math.asin(r)
    tot = 0.0
    for x, w in zip(GX, GW):
        t = 0.5 * a * (x + 1)
        c = math.cos(t)
        tot += w * math.exp(-(h * h + k * k - 2 * h * k * math.sin(t)) / (2 * c * c))
    return Phi(h) * Phi(k) + 0.5 * a * tot / (2 * math.pi)


def dPhi2_dh(h, k, r):
    """d Phi2(h, k; r)/dh."""
    if abs(h) >= BIG:
        return 0.0
    return phi(h) * Phi((k - r * h) / math.sqrt(1 - r * r)) if k < BIG else phi(h)


PAIRS = [(i, j) for j in range(1, K) for i in range(j)]  # (0,1),(0,2),(1,2),(0,3),...
NP = len(PAIRS)
NPAR = NP + K * (C - 1)


def tpos(k, t):
    """Parameter index of threshold t (1..C-1) of item k (0-based)."""
    return NP + k * (C - 1) + (t - 1)


def bounds(theta, k, a):
    """Lower and upper bound of category a (1..C) of item k."""
    lo = -BIG if a == 1 else theta[tpos(k, a - 1)]
    hi = BIG if a == C else theta[tpos(k, a)]
    return lo, hi


def cell(theta, m, a, b):
    """P and its gradient (dict index -> value) of cell (a, b) of pair m."""
    i, j = PAIRS[m]
    r = theta[m]
    li, ui = bounds(theta, i, a)
    lj, uj = bounds(theta, j, b)
    P = Phi2(ui, uj, r) - Phi2(li, uj, r) - Phi2(ui, lj, r) + Phi2(li, lj, r)
    g = {m: phi2(ui, uj, r) - phi2(li, uj, r) - phi2(ui, lj, r) + phi2(li, lj, r)}
    if a < C:
        g[tpos(i, a)] = dPhi2_dh(ui, uj, r) - dPhi2_dh(ui, lj, r)
    if a > 1:
        g[tpos(i, a - 1)] = -(dPhi2_dh(li, uj, r) - dPhi2_dh(li, lj, r))
    if b < C:
        g[tpos(j, b)] = dPhi2_dh(uj, ui, r) - dPhi2_dh(uj, li, r)
    if b > 1:
        g[tpos(j, b - 1)] = -(dPhi2_dh(lj, ui, r) - dPhi2_dh(lj, li, r))
    return P, g


def read(path):
    rows = []
    for line in open(path):
        f = line.split()
        if f:
            rows.append(tuple(int(float(v)) for v in f[:K]))
    return rows


def tables(rows):
    n = [dict() for _ in PAIRS]
    for x in rows:
        for m, (i, j) in enumerate(PAIRS):
            n[m][(x[i], x[j])] = n[m].get((x[i], x[j]), 0) + 1
    return n


def all_cells(theta):
    return [{(a, b): cell(theta, m, a, b) for a in range(1, C + 1) for b in range(1, C + 1)} for m in range(NP)]


def gradient(theta, n):
    cs = all_cells(theta)
    g = [0.0] * NPAR
    for m in range(NP):
        for ab, cnt in n[m].items():
            P, d = cs[m][ab]
            for p, v in d.items():
                g[p] += cnt * v / P
    return g


def loglik(theta, n):
    cs = all_cells(theta)
    return sum(cnt * math.log(cs[m][ab][0]) for m in range(NP) for ab, cnt in n[m].items())


def observed(theta, n, h=1e-5):
    H = [[0.0] * NPAR for _ in range(NPAR)]
    for q in range(NPAR):
        tp = list(theta)
        tm = list(theta)
        tp[q] += h
        tm[q] -= h
        gp, gm = gradient(tp, n), gradient(tm, n)
        for p in range(NPAR):
            H[p][q] = -(gp[p] - gm[p]) / (2 * h)
    return [[0.5 * (H[p][q] + H[q][p]) for q in range(NPAR)] for p in range(NPAR)]


def opg(theta, n):
    cs = all_cells(theta)
    H = [[0.0] * NPAR for _ in range(NPAR)]
    for m in range(NP):
        for ab, cnt in n[m].items():
            P, d = cs[m][ab]
            for p, u in d.items():
                for q, v in d.items():
                    H[p][q] += cnt * u * v / (P * P)
    return H


def cross(theta, rows):
    cs = all_cells(theta)
    pat = {}
    for x in rows:
        pat[x] = pat.get(x, 0) + 1
    J = [[0.0] * NPAR for _ in range(NPAR)]
    for x, cnt in pat.items():
        s = [0.0] * NPAR
        for m, (i, j) in enumerate(PAIRS):
            P, d = cs[m][(x[i], x[j])]
            for p, v in d.items():
                s[p] += v / P
        nz = [p for p in range(NPAR) if s[p] != 0.0]
        for p in nz:
            for q in nz:
                J[p][q] += cnt * s[p] * s[q]
    return J


def inverse(A):
    n = len(A)
    M = [list(A[i]) + [1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        d = M[c][c]
        M[c] = [v / d for v in M[c]]
        for r in range(n):
            if r != c and M[r][c] != 0.0:
                f = M[r][c]
                M[r] = [v - f * w for v, w in zip(M[r], M[c])]
    return [row[n:] for row in M]


def mul(A, B):
    Bt = list(zip(*B))
    return [[sum(a * b for a, b in zip(row, col)) for col in Bt] for row in A]


def start(rows):
    """Correlations 0, thresholds Phi^-1 of the cumulative proportions."""
    from statistics import NormalDist

    th = [0.0] * NPAR
    N = len(rows)
    for k in range(K):
        cum = 0
        for t in range(1, C):
            cum += sum(1 for x in rows if x[k] == t)
            th[tpos(k, t)] = NormalDist().inv_cdf(cum / N)
    return th


def estimates(rows, n):
    """The maximum of the pairwise likelihood by Newton steps from start();
    returns the estimates and the number of steps."""
    theta = start(rows)
    for it in range(30):
        g = gradient(theta, n)
        Hi = inverse(observed(theta, n))
        step = [sum(Hi[p][q] * g[q] for q in range(NPAR)) for p in range(NPAR)]
        theta = [t + s for t, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-10:
            break
    return theta, it + 1


def main():
    rows = read(sys.argv[1])
    n = tables(rows)
    theta, steps = estimates(rows, n)
    print("# newton iterations", steps, "max |gradient|", max(abs(v) for v in gradient(theta, n)))
    print("# pairwise log-likelihood %.8f" % loglik(theta, n))
    J = cross(theta, rows)
    Ho = observed(theta, n)
    Hc = opg(theta, n)
    out = {}
    for name, H in (("OPG", Hc), ("OBS", Ho)):
        Hi = inverse(H)
        V = mul(mul(Hi, J), Hi)
        out[name] = [math.sqrt(V[p][p]) for p in range(NPAR)]
    print("# index estimate se_OPG se_OBS")
    for p in range(NPAR):
        print("%2d %.10f %.7f %.7f" % (p + 1, theta[p], out["OPG"][p], out["OBS"][p]))


if __name__ == "__main__":
    main()
