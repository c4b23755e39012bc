#!/usr/bin/env python3
"""Offline reference of the hs9 model fitted to correlations by LS.

Plain python (no numpy). The correlation matrix R of hs9.dat (or of each of
its halves) is fitted by the three-factor model with unit factor variances
and a unit diagonal (correlation_groups_reference.py's sigma), by
unweighted least squares over the correlations:
  F = sum_{i>j} (r_ij - rho_ij)^2,
minimised by Gauss-Newton over the 9 loadings and 3 factor correlations;
several groups add their F_g weighted by (n_g - 1). The standard errors are
the sandwich over the correlations,
  Cov = A^-1 B A^-1, A = sum_g w_g J_g' J_g, B = sum_g w_g^2 J_g' G_g J_g / (n_g - 1),
J_g the derivatives of the rho_ij (i > j), w_g = n_g - 1 (so B's terms are
w_g J_g' G_g J_g) and G_g the
normal-theory asymptotic covariance of the correlations at the model
(n times it, Olkin and Siotani's formula at the fitted rho), so one group
gives A^-1 J'GJ A^-1 / (n - 1). The chi-square is that of the ML function
at the LS estimates less its one-step improvement:
  T = sum_g (n_g - 1) [F_g - 1/2 g'H^-1 g],
F_g, g and H correlation_groups_reference.py's ML function, gradient and
Gauss-Newton matrix of the correlation structure (with its diagonal
correction), summed over the groups as that script sums them.
Run as: ls_correlation_reference.py one | halves | halves-gvf |
halves-weighted | halves-pairwise | lm
(one: hs9.dat; halves: hs9_odd.dat and hs9_even.dat, each with its own
parameters; halves-gvf: the loadings equal across the halves;
halves-weighted: the halves' case i (from 0) weighing 1 + 0.5 (i mod 3),
correlation_groups_reference.py's weighted correlations; halves-pairwise:
its pairwise-present correlations of the halves with HOLES missing; lm: the LM
test of hs9.dat's LS fit, below). Prints T and the estimates and standard errors of each group
in the order lambda_1..9, phi_21, phi_31, phi_32.
The LM test of a fixed loading c after the LS fit (lm) is that of the
function it minimises, F = sum_{i>j} (r_ij - rho_ij)^2 over the free
parameters F (the error variances follow from the unit diagonal): with
e = r - rho and J the derivatives of the rho_ij (i > j), the score
lambda = J_c'e, the information H = J'J, the statistic
(N - 1) lambda^2 / (H_cc - H_cF H_FF^-1 H_Fc) and the parameter change
lambda / (H_cc - H_cF H_FF^-1 H_Fc); printed for the 18 fixed loadings,
largest first.
With `observed` (hs9.dat, SE=OBSERVED): A the derivative of the LS
gradient sum_{i>j} J'(rho - r) (times n - 1), J'J less the residuals'
second derivatives of rho, and H that of correlation_groups_reference.py's
ML gradient at the LS estimates, each by central differences with steps
h = 1e-4 max(1, |theta|) and 2h, Richardson-extrapolated and symmetrised
(../estimation/observed_correlation_reference.py's); the sandwich
A^-1 B A^-1 and T = (n - 1) [F - 1/2 g'H^-1 g] with them.
correlation_structure_zavcalc_test.cpp and several_groups_zavcalc_test.cpp
hold its output.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from correlation_groups_reference import correlations, derivatives, sigma, terms  # noqa: E402
from correlation_groups_reference import inv  # noqa: E402

PAIRS = [(i, j) for i in range(9) for j in range(i)]


def acov(P, i, j, k, l):
    """n times the asymptotic covariance of r_ij and r_kl of normal data."""
    return (0.5 * P[i][j] * P[k][l] * (P[i][k] ** 2 + P[i][l] ** 2 + P[j][k] ** 2 + P[j][l] ** 2) +
            P[i][k] * P[j][l] + P[i][l] * P[j][k] - P[i][j] * (P[i][k] * P[i][l] + P[j][k] * P[j][l]) -
            P[k][l] * (P[i][k] * P[j][k] + P[i][l] * P[j][l]))


def jacobian(t):
    return [[d[i][j] for d in derivatives(t)] for i, j in PAIRS]


def index(g, k, shared):
    """The joint parameter of group g's k-th value: group 1's 12 values,
    then group 2's (its loadings those of group 1 when shared)."""
    if g == 0:
        return k
    return (k if k < 9 else 12 + k - 9) if shared else 12 + k


def of_group(theta, g, shared):
    return [theta[index(g, k, shared)] for k in range(12)]


def fit(groups, shared):
    q = 12 + (3 if shared else 12) * (len(groups) - 1)
    theta = ([0.7] * 9 + [0.4] * 3 + [0.4] * (q - 12)) if shared else ([0.7] * 9 + [0.4] * 3) * len(groups)
    for _ in range(200):
        A, g = [[0.0] * q for _ in range(q)], [0.0] * q
        for grp, (R, n) in enumerate(groups):
            t = of_group(theta, grp, shared)
            P, J = sigma(t), jacobian(t)
            e = [R[i][j] - P[i][j] for i, j in PAIRS]
            for a in range(12):
                ia = index(grp, a, shared)
                g[ia] += (n - 1) * sum(row[a] * x for row, x in zip(J, e))
                for b in range(12):
                    A[ia][index(grp, b, shared)] += (n - 1) * sum(row[a] * row[b] for row in J)
        Ai = inv(A)
        step = [sum(Ai[a][b] * g[b] for b in range(q)) for a in range(q)]
        theta = [x + s for x, s in zip(theta, step)]
        if max(abs(s) for s in step) < 1e-13:
            break
    return theta


def sandwich(groups, theta, shared):
    q = len(theta)
    A, B = [[0.0] * q for _ in range(q)], [[0.0] * q for _ in range(q)]
    for grp, (R, n) in enumerate(groups):
        t = of_group(theta, grp, shared)
        P, J = sigma(t), jacobian(t)
        G = [[acov(P, i, j, k, l) for k, l in PAIRS] for i, j in PAIRS]
        GJ = [[sum(G[u][v] * J[v][b] for v in range(len(PAIRS))) for b in range(12)] for u in range(len(PAIRS))]
        for a in range(12):
            for b in range(12):
                ia, ib = index(grp, a, shared), index(grp, b, shared)
                A[ia][ib] += (n - 1) * sum(row[a] * row[b] for row in J)
                B[ia][ib] += (n - 1) * sum(J[u][a] * GJ[u][b] for u in range(len(PAIRS)))
    Ai = inv(A)
    AB = [[sum(Ai[a][c] * B[c][b] for c in range(q)) for b in range(q)] for a in range(q)]
    C = [[sum(AB[a][c] * Ai[c][b] for c in range(q)) for b in range(q)] for a in range(q)]
    return [C[a][a] ** 0.5 for a in range(q)]


def chi_square(groups, theta, shared):
    """sum_g (n_g - 1) F_g - 1/2 g'H^-1 g over the joint parameters."""
    q = len(theta)
    total, G, H = 0.0, [0.0] * q, [[0.0] * q for _ in range(q)]
    for grp, (R, n) in enumerate(groups):
        F, gr, Hg = terms(of_group(theta, grp, shared), R, True)
        total += (n - 1) * F
        for a in range(12):
            G[index(grp, a, shared)] += (n - 1) * gr[a]
            for b in range(12):
                H[index(grp, a, shared)][index(grp, b, shared)] += (n - 1) * Hg[a][b]
    Hi = inv(H)
    return total - 0.5 * sum(G[a] * Hi[a][b] * G[b] for a in range(q) for b in range(q))


def lm_tests(R, n, t):
    """The LS LM statistics and parameter changes of the fixed loadings."""
    from correlation_groups_reference import FACTOR, phi_of
    P, J = sigma(t), jacobian(t)
    e = [R[i][j] - P[i][j] for i, j in PAIRS]
    Hi = inv([[sum(r[a] * r[b] for r in J) for b in range(12)] for a in range(12)])
    out = []
    for i in range(9):
        for k in range(3):
            if FACTOR[i] == k:
                continue
            # d rho_uv / d lambda_ik, the loading of V_i on F_k at 0.
            c = [0.0] * len(PAIRS)
            for u, (a, b) in enumerate(PAIRS):
                if i in (a, b):
                    j = b if a == i else a
                    c[u] = t[j] * phi_of(t, k, FACTOR[j])
            lam = sum(x * y for x, y in zip(c, e))
            h = [sum(c[r] * J[r][a] for r in range(len(PAIRS))) for a in range(12)]
            d = sum(x * x for x in c) - sum(h[a] * Hi[a][b] * h[b] for a in range(12) for b in range(12))
            out.append(((n - 1) * lam * lam / d, lam / d, 'V%d,F%d' % (i + 1, k + 1)))
    return sorted(out, reverse=True)


def symmetric_derivative(gradient, t):
    """The derivative of `gradient` at t by central differences (h, 2h,
    extrapolated), each element the mean of its two values."""
    q = len(t)
    D = [[0.0] * q for _ in range(q)]
    for a in range(q):
        h = 1e-4 * max(1.0, abs(t[a]))
        quot = []
        for step in (h, 2 * h):
            up, down = t[:], t[:]
            up[a] += step
            down[a] -= step
            quot.append([(u - w) / (2 * step) for u, w in zip(gradient(up), gradient(down))])
        for b in range(q):
            D[a][b] = (4 * quot[0][b] - quot[1][b]) / 3
    return [[0.5 * (D[a][b] + D[b][a]) for b in range(q)] for a in range(q)]


def observed(R, n):
    t = fit([(R, n)], False)

    def ls_gradient(u):
        P, J = sigma(u), jacobian(u)
        e = [P[i][j] - R[i][j] for i, j in PAIRS]
        return [(n - 1) * sum(row[a] * x for row, x in zip(J, e)) for a in range(12)]

    A = symmetric_derivative(ls_gradient, t)
    P, J = sigma(t), jacobian(t)
    G = [[acov(P, i, j, k, l) for k, l in PAIRS] for i, j in PAIRS]
    B = [[(n - 1) * sum(J[u][a] * sum(G[u][v] * J[v][b] for v in range(len(PAIRS))) for u in range(len(PAIRS)))
          for b in range(12)] for a in range(12)]
    Ai = inv(A)
    C = [[sum(Ai[a][c] * B[c][d] * Ai[d][b] for c in range(12) for d in range(12)) for b in range(12)]
         for a in range(12)]
    F, g, _ = terms(t, R, True)
    Hi = inv(symmetric_derivative(lambda u: terms(u, R, True)[1], t))
    print('chisq %.6f' % ((n - 1) * (F - 0.5 * sum(g[a] * Hi[a][b] * g[b] for a in range(12) for b in range(12)))))
    print('estimates', ' '.join('%.9f' % v for v in t))
    print('se       ', ' '.join('%.9f' % C[a][a] ** 0.5 for a in range(12)))


def main(which):
    if which == 'observed':
        observed(*correlations('hs9.dat'))
        return
    if which == 'lm':
        R, n = correlations('hs9.dat')
        t = fit([(R, n)], False)
        for chi, change, name in lm_tests(R, n, t):
            print('%s %.6f %.6f' % (name, chi, change))
        return
    files = ['hs9.dat'] if which == 'one' else ['hs9_odd.dat', 'hs9_even.dat']
    shared = which == 'halves-gvf'
    groups = [correlations(f, which == 'halves-weighted', which == 'halves-pairwise') for f in files]
    theta = fit(groups, shared)
    se = sandwich(groups, theta, shared)
    print('chisq %.6f' % chi_square(groups, theta, shared))
    for g in range(len(groups)):
        print('group %d estimates' % (g + 1), ' '.join('%.9f' % v for v in of_group(theta, g, shared)))
        print('group %d se       ' % (g + 1), ' '.join('%.9f' % v for v in of_group(se, g, shared)))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'one')
