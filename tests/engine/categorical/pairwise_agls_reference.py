#!/usr/bin/env python3
"""Independent AGLS fit of a one-factor model to bfi_a's pairwise-likelihood
correlations and thresholds together (plain Python).

The 35 estimates s (ten correlations, then the 25 thresholds item by item)
and their covariance V = H^-1 J H^-1 (H the cells' cross-products, the
default information) come from pairwise_sandwich_reference.py. The model
has the five loadings l and the 25 thresholds tau as parameters:
  sigma = (l_i l_j for the ten pairs, tau).
AGLS minimises F = (s - sigma)' V^-1 (s - sigma) by Gauss-Newton, D =
d sigma / d theta (the thresholds' block the identity). The covariance of
the estimates is (D' V^-1 D)^-1. V is the covariance of the estimates
themselves (H and J are sums over the cases), so with the weight matrix
Gamma = N V of the distribution-free fit the function is F / N and its
statistic N (F / N) = F (or (N - 1) F / N with N - 1).

Also printed: the same fit with the loadings of A2 and A3 equal, and the
pairwise likelihood with the first thresholds of A2 and A3 equal (a
threshold constraint) with the AGLS fit of its estimates under the tie.

Since the thresholds are free with unit derivatives, the loadings equal
those of AGLS on the correlations alone with the weight V_rr^-1 (the
Schur complement), and tau = tau_hat - V_tr V_rr^-1 (r - rho): both are
printed as a check of the fit.
Run: python3 pairwise_agls_reference.py bfi_a.dat
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pairwise_sandwich_reference as pml  # noqa: E402


def transpose(A):
    return list(map(list, zip(*A)))


def agls(s, W, k, pairs, nthr, tie=None, thresholds=None, offsets=None):
    """Gauss-Newton on (s - sigma)' W (s - sigma); nthr thresholds follow
    the correlations in s and in the parameters. With `tie`, item i's
    loading is parameter tie[i] (equal loadings share one), k the number
    of distinct loadings. With `thresholds`, threshold t is threshold
    parameter thresholds[t] (tied thresholds share one; the start value of
    each is its first threshold's sample value); `offsets` adds a constant
    to each model threshold (a constraint with a right-hand side)."""
    npair = len(pairs)
    thresholds = thresholds or list(range(nthr))
    nfree = max(thresholds) + 1 if thresholds else 0
    offsets = offsets or [0.0] * nthr
    npar = k + nfree
    tie = tie or list(range(k))
    theta = [0.7] * k + [0.0] * nfree
    for t in reversed(range(nthr)):
        theta[k + thresholds[t]] = s[npair + t] - offsets[t]
    theta[0] = -0.5
    for _ in range(200):
        D = [[0.0] * npar for _ in range(npair + nthr)]
        sigma = []
        for m, (i, j) in enumerate(pairs):
            a, b = tie[i], tie[j]
            D[m][a] += theta[b]
            D[m][b] += theta[a]
            sigma.append(theta[a] * theta[b])
        for t in range(nthr):
            D[npair + t][k + thresholds[t]] = 1.0
            sigma.append(theta[k + thresholds[t]] + offsets[t])
        e = [a - b for a, b in zip(s, sigma)]
        DtW = pml.mul(transpose(D), W)
        Bi = pml.inverse(pml.mul(DtW, D))
        g = [sum(DtW[a][m] * e[m] for m in range(len(e))) for a in range(npar)]
        step = [sum(Bi[a][b] * g[b] for b in range(npar)) for a in range(npar)]
        theta = [x + d for x, d in zip(theta, step)]
        if max(abs(d) for d in step) < 1e-13:
            break
    F = sum(e[a] * sum(W[a][b] * e[b] for b in range(len(e))) for a in range(len(e)))
    return theta, Bi, F


def tied_estimates(rows, n, p, q, b=0.0):
    """The maximum of the pairwise likelihood under the threshold
    constraint theta_p - theta_q = b: Newton steps in the reduced
    parameters phi, theta = Z phi + c (Z the identity with column q merged
    into column p, c = -b at q), gradient Z'g and information Z'HZ, from
    the start with theta_q set to theta_p - b."""
    keep = [a for a in range(pml.NPAR) if a != q]
    theta = pml.start(rows)
    theta[q] = theta[p] - b
    for _ in range(30):
        g = pml.gradient(theta, n)
        H = pml.observed(theta, n)
        Zt = [[H[a][b] + (H[a][q] if b == p else 0.0) for b in range(pml.NPAR)] for a in range(pml.NPAR)]
        Hr = [[Zt[a][b] + (Zt[q][b] if a == p else 0.0) for b in keep] for a in keep]
        gr = [g[a] + (g[q] if a == p else 0.0) for a in keep]
        Hi = pml.inverse(Hr)
        step = [sum(Hi[a][b] * gr[b] for b in range(len(keep))) for a in range(len(keep))]
        for a, d in zip(keep, step):
            theta[a] += d
        theta[q] = theta[p] - b
        if max(abs(d) for d in step) < 1e-10:
            break
    return theta


def independence(s, W, npair, nthr):
    """The independence model: the correlations fixed at 0, the thresholds
    free. The model is linear in the thresholds, so one weighted least
    squares solve is the minimum."""
    n = npair + nthr
    # tau = (W_tt)^-1 W_t. s' with sigma = (0, tau): the normal equations.
    Wtt = [row[npair:] for row in W[npair:]]
    rhs = [sum(W[npair + t][b] * s[b] for b in range(n)) for t in range(nthr)]
    tau = [sum(r * v for r, v in zip(row, rhs)) for row in pml.inverse(Wtt)]
    e = list(s[:npair]) + [a - b for a, b in zip(s[npair:], tau)]
    return sum(e[a] * sum(W[a][b] * e[b] for b in range(n)) for a in range(n))


def main():
    rows = pml.read(sys.argv[1])
    N = len(rows)
    n = pml.tables(rows)
    theta, _ = pml.estimates(rows, n)
    npair = len(pml.PAIRS)
    nthr = pml.NPAR - npair
    J = pml.cross(theta, rows)
    Hi = pml.inverse(pml.opg(theta, n))
    V = pml.mul(pml.mul(Hi, J), Hi)
    est, cov, F = agls(theta, pml.inverse(V), pml.K, pml.PAIRS, nthr)
    print("# N %d  F %.9f  F / N %.9f  (N - 1) F / N %.6f  df %d" % (N, F, F / N, (N - 1) * F / N, npair - pml.K))
    print("# parameter estimate se (loadings, then thresholds item by item)")
    for a in range(len(est)):
        print("%d %.7f %.7f" % (a + 1, est[a], math.sqrt(cov[a][a])))
    Fi = independence(theta, pml.inverse(V), npair, nthr)
    print("# independence: F %.9f  (N - 1) F / N %.6f  df %d" % (Fi, (N - 1) * Fi / N, npair))
    # Equal loadings of A2 and A3 (one constraint): four loadings and the
    # thresholds, df one more.
    est2, cov2, F2 = agls(theta, pml.inverse(V), pml.K - 1, pml.PAIRS, nthr, tie=[0, 1, 1, 2, 3])
    print("# A2 = A3: (N - 1) F / N %.6f  df %d" % ((N - 1) * F2 / N, npair - pml.K + 1))
    for a in range(pml.K - 1):
        print("%d %.7f %.7f" % (a + 1, est2[a], math.sqrt(cov2[a][a])))
    # Thresholds 1 of A2 and A3 equal in the pairwise likelihood
    # (/TCONSTRAINTS (T2,1) - (T3,1) = 0): its estimates, the sandwich at
    # them (H the cells' cross-products, the constraint not entering it), and
    # the AGLS fit with the two thresholds one parameter, df one more.
    p, q = pml.tpos(1, 1), pml.tpos(2, 1)
    tied = tied_estimates(rows, n, p, q)
    Jt = pml.cross(tied, rows)
    Hti = pml.inverse(pml.opg(tied, n))
    Vt = pml.mul(pml.mul(Hti, Jt), Hti)
    print("# T2,1 = T3,1: pairwise likelihood estimates and se (correlations, then thresholds)")
    for a in range(pml.NPAR):
        print("%d %.7f %.7f" % (a + 1, tied[a], math.sqrt(Vt[a][a])))
    shared = [t if t < q - npair else t - 1 for t in range(nthr)]
    shared[q - npair] = p - npair
    est3, cov3, F3 = agls(tied, pml.inverse(Vt), pml.K, pml.PAIRS, nthr, thresholds=shared)
    print("# T2,1 = T3,1 AGLS: (N - 1) F / N %.6f  df %d" % ((N - 1) * F3 / N, npair - pml.K + 1))
    for a in range(len(est3)):
        print("%d %.7f %.7f" % (a + 1, est3[a], math.sqrt(cov3[a][a])))
    # Its independence model: the correlations 0, the thresholds free (the
    # constraint, like the model's own, is not the baseline's).
    Fi3 = independence(tied, pml.inverse(Vt), npair, nthr)
    print("# T2,1 = T3,1 independence: (N - 1) F / N %.6f  df %d" % ((N - 1) * Fi3 / N, npair))
    # Both kinds together: the loadings of A2 and A3 equal and the first
    # thresholds of A2 and A3 apart by a constant (/TCONSTRAINTS (T2,1) -
    # (T3,1) = -0.2), df two more.
    b = -0.2
    apart = tied_estimates(rows, n, p, q, b)
    Ja = pml.cross(apart, rows)
    Hai = pml.inverse(pml.opg(apart, n))
    Va = pml.mul(pml.mul(Hai, Ja), Hai)
    print("# T2,1 - T3,1 = -0.2: pairwise likelihood estimates (correlations, then thresholds)")
    for a in range(pml.NPAR):
        print("%d %.7f" % (a + 1, apart[a]))
    offsets = [0.0] * nthr
    offsets[q - npair] = -b
    est4, cov4, F4 = agls(apart, pml.inverse(Va), pml.K - 1, pml.PAIRS, nthr, tie=[0, 1, 1, 2, 3],
                          thresholds=shared, offsets=offsets)
    print("# A2 = A3 and T2,1 - T3,1 = -0.2 AGLS: (N - 1) F / N %.6f  df %d" % ((N - 1) * F4 / N, npair - pml.K + 2))
    for a in range(len(est4)):
        print("%d %.7f %.7f" % (a + 1, est4[a], math.sqrt(cov4[a][a])))
    # The check: AGLS on the correlations alone with V_rr^-1, and the
    # thresholds' closed form.
    Vrr = [row[:npair] for row in V[:npair]]
    lam, _, Fr = agls(theta[:npair], pml.inverse(Vrr), pml.K, pml.PAIRS, 0)
    e = [theta[m] - lam[i] * lam[j] for m, (i, j) in enumerate(pml.PAIRS)]
    Ve = [sum(pml.inverse(Vrr)[a][b] * e[b] for b in range(npair)) for a in range(npair)]
    tau = [theta[npair + t] - sum(V[npair + t][a] * Ve[a] for a in range(npair)) for t in range(nthr)]
    print("# check: max |loading difference| %.2e, max |threshold difference| %.2e, F difference %.2e"
          % (max(abs(a - b) for a, b in zip(lam, est[:pml.K])),
             max(abs(a - b) for a, b in zip(tau, est[pml.K:])), abs(F - Fr)))
    # With the thresholds free the independence function is r' V_rr^-1 r.
    r = theta[:npair]
    Vri = pml.inverse(Vrr)
    Fc = sum(r[a] * sum(Vri[a][b] * r[b] for b in range(npair)) for a in range(npair))
    print("# check: independence F difference %.2e" % abs(Fi - Fc))


if __name__ == "__main__":
    main()
