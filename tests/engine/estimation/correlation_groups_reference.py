#!/usr/bin/env python3
"""Offline reference of the hs9 halves as two correlation structures.

Plain python (no numpy). Each half's correlation matrix R_g (from its
covariances, divisor n - 1) is fitted by the three-factor model with unit
factor variances: Sigma_g has off-diagonal elements lambda_i lambda_j
phi(f_i, f_j) and a unit diagonal (the error variances are 1 minus the
common part, no parameters). Each group's function is the reweighted
quadratic less its rescaling term,
  F_g = 1/2 tr[(e W)^2] - c' C c,  e = Sigma_g - R_g,  c = diag(e W),
  C = (W o V + I)^-1,
with W = R^-1, V = R (GLS) or W = Sigma^-1, V = Sigma at the current
estimates (ML). The joint function is sum_g (n_g - 1) F_g; it is minimised
by Gauss-Newton with W and C held within a step (rebuilt after it for ML):
  gradient_k = sum_g (n_g - 1) [tr(e W D_k W) - 2 c' C x_k],
  H_ab = sum_g (n_g - 1) [tr(D_a W D_b W) - 2 x_a' C x_b],
x_k = diag(D_k W), D_k the derivative of Sigma_g (zero diagonal). The
chi-square is sum_g (n_g - 1) F_g at the solution, the standard errors the
square roots of the diagonal of (H / 2)^-1. The independence model Sigma = I
has nothing to estimate: its chi-square is sum_g (n_g - 1) F_g at I.
Run as: correlation_groups_reference.py ml | gls | ml-gvf | gls-gvf |
ml-weighted | gls-weighted | ml-pairwise | gls-pairwise (gvf: the
loadings equal across the halves; weighted: case i (from 0) of each half
weighing 1 + 0.5 (i mod 3), the correlations of the weighted moments, n the
count of cases; pairwise: the values HOLES lists missing in each half, the
correlations of the pairwise-present cases, n the count of cases), or
ml-gvf-observed | gls-gvf-observed (SE=OBSERVED: observed_se). Prints the chi-square, the
independence chi-square and each group's estimates and standard errors in
the order lambda_1..9, phi_21, phi_31, phi_32; with gvf also the LM tests
of releasing the equality constraints (constraint_tests).
several_groups_zavcalc_test.cpp holds its output.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
from lm_groups_reference import D, inv, mm, tr  # noqa: E402

FACTOR = [0, 0, 0, 1, 1, 1, 2, 2, 2]
PHI = [(1, 0), (2, 0), (2, 1)]


# (case, variable) from 0 of the values missing in each half under
# `pairwise`.
HOLES = ((0, 0), (10, 0), (20, 0), (5, 4), (15, 4), (7, 8), (30, 2), (40, 6))


def pairwise_correlations(X):
    """R of the pairwise-present cases (None missing): each covariance
    about the means of the cases observing both variables, each variance
    about its variable's available cases, both of divisor count - 1."""
    p = len(X[0])

    def cov(i, j):
        rows = [r for r in X if r[i] is not None and r[j] is not None]
        mi, mj = (sum(r[k] for r in rows) / len(rows) for k in (i, j))
        return sum((r[i] - mi) * (r[j] - mj) for r in rows) / (len(rows) - 1)
    S = [[cov(i, j) for j in range(p)] for i in range(p)]
    return [[S[a][b] / (S[a][a] * S[b][b]) ** 0.5 for b in range(p)] for a in range(p)]


def correlations(f, weighted=False, pairwise=False):
    """R and n of file f; `weighted`: case i (from 0) weighing 1 + 0.5 (i
    mod 3), the weighted moments about the weighted means (their divisor
    cancels in R), n still the count of cases; `pairwise`: the HOLES
    missing, R of the pairwise-present cases, n the count of cases."""
    X = [[float(x) for x in line.split()] for line in open(D + f) if line.strip()]
    n, p = len(X), len(X[0])
    if pairwise:
        Y = [list(r) for r in X]
        for c, v in HOLES:
            Y[c][v] = None
        return pairwise_correlations(Y), n
    w = [1.0 + 0.5 * (i % 3) if weighted else 1.0 for i in range(n)]
    sw = sum(w)
    m = [sum(c * r[j] for c, r in zip(w, X)) / sw for j in range(p)]
    S = [[sum(c * (r[a] - m[a]) * (r[b] - m[b]) for c, r in zip(w, X)) / sw for b in range(p)] for a in range(p)]
    return [[S[a][b] / (S[a][a] * S[b][b]) ** 0.5 for b in range(p)] for a in range(p)], n


def phi_of(t, a, b):
    if a == b:
        return 1.0
    return t[9 + PHI.index((max(a, b), min(a, b)))]


def sigma(t):
    return [[1.0 if i == j else t[i] * t[j] * phi_of(t, FACTOR[i], FACTOR[j]) for j in range(9)]
            for i in range(9)]


def derivatives(t):
    out = []
    for k in range(9):
        d = [[0.0] * 9 for _ in range(9)]
        for j in range(9):
            if j != k:
                d[k][j] = d[j][k] = t[j] * phi_of(t, FACTOR[k], FACTOR[j])
        out.append(d)
    for a, b in PHI:
        d = [[0.0] * 9 for _ in range(9)]
        for i in range(9):
            for j in range(9):
                if i != j and {FACTOR[i], FACTOR[j]} == {a, b}:
                    d[i][j] = t[i] * t[j]
        out.append(d)
    return out


def weighted(Sg, R, ml):
    """W, e W, c = diag(e W), C c and F of one group at Sigma_g."""
    V = Sg if ml else R
    W = inv(V)
    eW = mm([[Sg[i][j] - R[i][j] for j in range(9)] for i in range(9)], W)
    c = [eW[i][i] for i in range(9)]
    C = inv([[W[i][j] * V[i][j] + (1.0 if i == j else 0.0) for j in range(9)] for i in range(9)])
    Cc = [sum(C[i][j] * c[j] for j in range(9)) for i in range(9)]
    return W, eW, C, Cc, 0.5 * tr(eW, eW) - sum(c[i] * Cc[i] for i in range(9))


def terms(t, R, ml):
    """F, the gradient and the Gauss-Newton matrix of one group."""
    W, eW, C, Cc, F = weighted(sigma(t), R, ml)
    DW = [mm(d, W) for d in derivatives(t)]
    x = [[m[i][i] for i in range(9)] for m in DW]
    grad = [tr(eW, m) - 2 * sum(Cc[i] * xk[i] for i in range(9)) for m, xk in zip(DW, x)]
    Cx = [[sum(C[i][j] * xk[j] for j in range(9)) for i in range(9)] for xk in x]
    H = [[tr(DW[a], DW[b]) - 2 * sum(x[a][i] * Cx[b][i] for i in range(9)) for b in range(12)]
         for a in range(12)]
    return F, grad, H


def fit(groups, ml, shared):
    """Joint Gauss-Newton; theta = group 1's 12 values, then group 2's
    (its loadings left out when shared)."""
    start = [0.7] * 9 + [0.4] * 3
    theta = start + (start[9:] if shared else start)

    def of_group(th, g):
        if g == 0:
            return th[:12]
        return (th[:9] + th[12:15]) if shared else th[12:24]

    def index(g, k):
        if g == 0:
            return k
        return (k if k < 9 else 12 + k - 9) if shared else 12 + k

    q = len(theta)
    for _ in range(200):
        G, H, chi = [0.0] * q, [[0.0] * q for _ in range(q)], 0.0
        for g, (R, n) in enumerate(groups):
            F, gr, Hg = terms(of_group(theta, g), R, ml)
            chi += (n - 1) * F
            for a in range(12):
                G[index(g, a)] += (n - 1) * gr[a]
                for b in range(12):
                    H[index(g, a)][index(g, b)] += (n - 1) * Hg[a][b]
        Hi = inv(H)
        step = [-sum(Hi[a][b] * G[b] for b in range(q)) for a in range(q)]
        theta = [t + s for t, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-12:
            break
    se = [(2 * Hi[a][a]) ** 0.5 for a in range(q)]
    return chi, [of_group(theta, g) for g in range(2)], [of_group(se, g) for g in range(2)]


def independence(groups, ml):
    I = [[1.0 if i == j else 0.0 for j in range(9)] for i in range(9)]
    return sum((n - 1) * weighted(I, R, ml)[4] for R, n in groups)


def constraint_tests(groups, est, ml):
    """The LM tests of the equal loadings at the joint solution: with g and H
    of sum_g (n_g - 1) F_g over both groups' own parameters, each loading's
    constraint released alone (LM = 1/2 g'J (J'HJ)^-1 J'g, J adding group 2's
    own loading to the shared parameters) and all nine (1/2 g'H^-1 g)."""
    G, H = [0.0] * 24, [[0.0] * 24 for _ in range(24)]
    for g, (R, n) in enumerate(groups):
        _, gr, Hg = terms(est[g], R, ml)
        for a in range(12):
            G[12 * g + a] += (n - 1) * gr[a]
            for b in range(12):
                H[12 * g + a][12 * g + b] += (n - 1) * Hg[a][b]

    def released(J):
        q = len(J[0])
        Hc = [[sum(J[a][p] * H[a][b] * J[b][r] for a in range(24) for b in range(24)) for r in range(q)]
              for p in range(q)]
        gc = [sum(J[a][p] * G[a] for a in range(24)) for p in range(q)]
        Hci = inv(Hc)
        return 0.5 * sum(gc[p] * Hci[p][r] * gc[r] for p in range(q) for r in range(q))

    single = []
    for k in range(9):
        J = [[0.0] * 16 for _ in range(24)]
        for i in range(9):
            J[i][i] = J[12 + i][i] = 1.0
        for i in range(3):
            J[9 + i][9 + i] = J[21 + i][12 + i] = 1.0
        J[12 + k][15] = 1.0
        single.append(released(J))
    return single, released([[1.0 if a == b else 0.0 for b in range(24)] for a in range(24)])


def observed_se(groups, est, ml):
    """SE=OBSERVED of the equal loadings' joint fit: H = sum_g (n_g - 1)
    times the derivative of group g's gradient (terms') in the 15 joint
    values, by central differences with steps h = 1e-4 max(1, |theta|)
    and 2h, Richardson-extrapolated and symmetrised; standard errors from
    2 H^-1."""
    theta = est[0] + est[1][9:]
    of = [lambda t: t[:12], lambda t: t[:9] + t[12:15]]
    q = len(theta)

    def gradient(t):
        out = [0.0] * q
        for g, (R, n) in enumerate(groups):
            gr = terms(of[g](t), R, ml)[1]
            at = list(range(12)) if g == 0 else list(range(9)) + [12, 13, 14]
            for a in range(12):
                out[at[a]] += (n - 1) * gr[a]
        return out

    D = [[0.0] * q for _ in range(q)]
    for a in range(q):
        h = 1e-4 * max(1.0, abs(theta[a]))
        quot = []
        for step in (h, 2 * h):
            up, down = theta[:], theta[:]
            up[a] += step
            down[a] -= step
            quot.append([(u - w) / (2 * step) for u, w in zip(gradient(up), gradient(down))])
        for b in range(q):
            D[a][b] = (4 * quot[0][b] - quot[1][b]) / 3
    Hi = inv([[0.5 * (D[a][b] + D[b][a]) for b in range(q)] for a in range(q)])
    se = [(2 * Hi[a][a]) ** 0.5 for a in range(q)]
    return [of[g](se) for g in range(2)]


def main(which):
    w, pw = which.endswith('weighted'), which.endswith('pairwise')
    groups = [correlations('hs9_odd.dat', w, pw), correlations('hs9_even.dat', w, pw)]
    ml = which.startswith('ml')
    observed = which.endswith('-observed')
    which = which[:-len('-observed')] if observed else which
    chi, est, se = fit(groups, ml, which.endswith('gvf'))
    if observed:
        se = observed_se(groups, est, ml)
    print('chisq %.6f independence %.6f' % (chi, independence(groups, ml)))
    for g in range(2):
        print('group %d estimates' % (g + 1), ' '.join('%.9f' % v for v in est[g]))
        print('group %d se       ' % (g + 1), ' '.join('%.9f' % v for v in se[g]))
    if which.endswith('gvf'):
        single, whole = constraint_tests(groups, est, ml)
        print('LM of each constraint', ' '.join('%.6f' % v for v in single), 'all nine %.6f' % whole)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'ml')
