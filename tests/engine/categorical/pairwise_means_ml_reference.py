#!/usr/bin/env python3
"""LS, ML and GLS alone of the grouped continuous model with means
(ANALYSIS=CM) in one group (plain Python).

The data: bfi_a.dat's five items (2709 cases). Their correlations are the
pairwise-likelihood estimates of the grouped continuous model
(pairwise_sandwich_reference's, through lm_polychoric_ls_reference's
`pairwise`). The latent responses' means are 0: the thresholds carry the
locations, so the sample means of the fit are 0 and are no moments of it.

The model: one factor, rho_ij = l_i l_j (the unit diagonal kept by the
error variances 1 - l_i^2), the factor's mean kappa free (F1 = *V999 +
D1), so the model means are mu_i = l_i kappa. The function is the
correlations' (lm_polychoric_ls_reference's `fit`: 1/2 e'Wc e, Wc the
Hessian of 1/2 tr((E W)^2) - g'C g in the correlations, W = Sigma^-1 at
the model's correlations for ML (reweighted, its fixed point), R^-1 at
the sample's for GLS) plus the means' term (m - mu)'A(m - mu), A = Sigma^-1
(ML) or R^-1 (GLS). With m = 0 the means' term is 0 at kappa = 0 whatever
the loadings, so the loadings are those of the correlations alone and
kappa = 0; the two blocks of the information do not meet there (the cross
derivative carries a factor kappa or m - mu). Covariance of the
estimates: the loadings' ((n - 1)/2 Delta'Wc Delta)^-1, kappa's variance
1 / ((n - 1) l'A l). Chi-square: (n - 1) 1/2 e'Wc e at the estimates on
10 correlations + 5 diagonal moments - 11 parameters (the loadings, the
error variances, kappa) = 4 df; the independence model's, Sigma = I, on 10.
By LS (pairwise_ls_reference's fit and statistics): the loadings of
sum (r_ij - l_i l_j)^2, the means' term (m - mu)'(m - mu) again 0 at
kappa = 0; the sandwich (H^-1 Delta'M Delta H^-1) / (n - 1), H =
blockdiag(D'D, l'l), M = blockdiag(Gamma, Sigma), both blocks
normal-theory at the model's correlations Sigma as by LS alone of the
correlations without means (no covariance of the estimated correlations
is formed without ROBUST): the loadings' pairwise_ls_reference.normal_se,
kappa's variance l'Sigma l / ((n - 1)(l'l)^2); the chi-square the ML
function at the LS estimates less half its Newton decrement.
Printed for LS, ML and GLS: the loadings, their standard errors, kappa's
standard error, the chi-square and the independence chi-square.
With `halves` bfi_a's first 1354 respondents and the rest are two groups,
each with its own pairwise-likelihood correlations and its own factor mean
kappa_g, the five loadings equal across the groups: by ML and GLS the
fit minimises sum_g (n_g - 1) (1/2 e_g'Wc_g e_g + the means' term), so the
loadings are the joint fit's of the correlations (L.fit over both groups),
their covariance (sum_g (n_g - 1)/2 Delta_g'Wc_g Delta_g)^-1, kappa_g's
variance 1 / ((n_g - 1) l'A_g l); 2 (10 + 5) moments less 5 loadings, 10
error variances and 2 factor means, 13 df; the independence model's sum
over the groups on 20. By LS the loadings minimise sum_g (n_g - 1)
|r_g - rho|^2, their covariance the normal-theory sandwich
(D'D)^-1 D'V D (D'D)^-1 / sum_g (n_g - 1) (V the normal-theory covariance
of the correlations at the common model, D their derivatives), kappa_g's
variance l'Sigma l / ((n_g - 1)(l'l)^2).
The LM tests of these fits equal those of the correlations alone (the
means' block of the information does not meet the correlations' at
kappa = 0): `lm` prints lm_polychoric_ls_reference's tests of the one
group by LS, GLS and ML (the loadings of V2 and V3 equal, SET=PEE), `lm
halves` its two-group tests by ML (each group's V2 and V3 equal, V1's
loading equal across the groups).
Run: python3 pairwise_means_ml_reference.py ../../data/reference/bfi_a.dat
     python3 pairwise_means_ml_reference.py halves ../../data/reference/bfi_a.dat
     python3 pairwise_means_ml_reference.py lm [halves] ../../data/reference/bfi_a.dat
"""
import sys

import lm_polychoric_ls_reference as L
import pairwise_ls_reference as PL


def correlations_term(r, lam, method, n):
    """(n - 1) 1/2 e'Wc e and the loadings' information (n - 1)/2
    Delta'Wc Delta at loadings lam."""
    k = len(lam)
    pairs = L.pairs_of(k)
    Wc = L.group_weight(r, lam, method)
    e = [r[m] - lam[i] * lam[j] for m, (i, j) in enumerate(pairs)]
    D = []
    for i, j in pairs:
        d = [0.0] * k
        d[i] += lam[j]
        d[j] += lam[i]
        D.append(d)
    M = len(pairs)
    chi = (n - 1) / 2 * sum(e[a] * Wc[a][b] * e[b] for a in range(M) for b in range(M))
    info = [[(n - 1) / 2 * sum(D[a][u] * Wc[a][b] * D[b][v] for a in range(M) for b in range(M))
             for v in range(k)] for u in range(k)]
    return chi, info


def matrix(r, k):
    R = [[1.0] * k for _ in range(k)]
    for m, (i, j) in enumerate(L.pairs_of(k)):
        R[i][j] = R[j][i] = r[m]
    return R


def halves(path):
    import pairwise_sandwich_reference as pml
    every = pml.read(path)
    groups = [L.pairwise(h) for h in (every[:1354], every[1354:])]
    k = 5
    lam = L.fit(groups, [list(range(k))] * 2, 'LS')
    D = [[lam[j] * (a == i) + lam[i] * (a == j) for a in range(k)] for i, j in PL.pml.PAIRS]
    total = sum(n - 1 for _, _, n in groups)
    V = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)]
    ll = sum(x * x for x in lam)
    lsl = sum(lam[a] * V[a][b] * lam[b] for a in range(k) for b in range(k))
    print('LS')
    print('  loadings', ' '.join('%.7f' % x for x in lam))
    print('  se      ', ' '.join('%.7f' % x for x in PL.normal_se(lam, D, PL.pml.PAIRS, k, total + 1)))
    print('  kappa 0 se', ' '.join('%.7f' % (lsl / ((n - 1) * ll * ll)) ** 0.5 for _, _, n in groups))
    for method in ('ML', 'GLS'):
        lam = L.fit(groups, [list(range(k))] * 2, method)
        chi = chi0 = 0.0
        info = [[0.0] * k for _ in range(k)]
        kappa_se = []
        for r, _, n in groups:
            c, i = correlations_term(r, lam, method, n)
            chi += c
            info = [[x + y for x, y in zip(a, b)] for a, b in zip(info, i)]
            R = matrix(r, k)
            V = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)] if method == 'ML' else R
            A = L.inv(V)
            lal = sum(lam[a] * A[a][b] * lam[b] for a in range(k) for b in range(k))
            kappa_se.append((1.0 / ((n - 1) * lal)) ** 0.5)
            identity = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
            Wc0 = L.correlation_weight(identity if method == 'ML' else R, method)
            M = len(r)
            chi0 += (n - 1) / 2 * sum(r[a] * Wc0[a][b] * r[b] for a in range(M) for b in range(M))
        cov = L.inv(info)
        print(method)
        print('  loadings', ' '.join('%.7f' % x for x in lam))
        print('  se      ', ' '.join('%.7f' % cov[i][i] ** 0.5 for i in range(k)))
        print('  kappa 0 se', ' '.join('%.7f' % x for x in kappa_se))
        print('  chi-square %.6f on 13, independence %.6f on 20' % (chi, chi0))


def lm(args):
    import pairwise_sandwich_reference as pml
    if args[0] == 'halves':
        every = pml.read(args[1])
        L.run([L.pairwise(h) for h in (every[:1354], every[1354:])], 'ML')
        return
    group = L.pairwise(args[0])
    for method in ('LS', 'GLS', 'ML'):
        L.run([group], method)


def main():
    if sys.argv[1] == 'halves':
        halves(sys.argv[2])
        return
    if sys.argv[1] == 'lm':
        lm(sys.argv[2:])
        return
    r, _, n = L.pairwise(sys.argv[1])
    k = 5
    lam, D = PL.fit(r, PL.pml.PAIRS, k)
    chi, chi0 = PL.ls_statistics(r, lam, PL.pml.PAIRS, k, n)
    V = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)]
    ll = sum(x * x for x in lam)
    lsl = sum(lam[a] * V[a][b] * lam[b] for a in range(k) for b in range(k))
    print('LS')
    print('  loadings', ' '.join('%.7f' % x for x in lam))
    print('  se      ', ' '.join('%.7f' % x for x in PL.normal_se(lam, D, PL.pml.PAIRS, k, n)))
    print('  kappa 0 se %.7f' % (lsl / ((n - 1) * ll * ll)) ** 0.5)
    print('  chi-square %.6f on 4, independence %.6f on 10' % (chi, chi0))
    pairs = L.pairs_of(k)
    R = [[1.0] * k for _ in range(k)]
    for m, (i, j) in enumerate(pairs):
        R[i][j] = R[j][i] = r[m]
    for method in ('ML', 'GLS'):
        lam = L.fit([(r, None, n)], [list(range(k))], method)
        chi, info = correlations_term(r, lam, method, n)
        cov = L.inv(info)
        if method == 'ML':
            V = [[1.0 if a == b else lam[a] * lam[b] for b in range(k)] for a in range(k)]
        else:
            V = R
        A = L.inv(V)
        lal = sum(lam[a] * A[a][b] * lam[b] for a in range(k) for b in range(k))
        identity = [[1.0 if a == b else 0.0 for b in range(k)] for a in range(k)]
        Wc0 = L.correlation_weight(identity if method == 'ML' else R, method)
        M = len(pairs)
        chi0 = (n - 1) / 2 * sum(r[a] * Wc0[a][b] * r[b] for a in range(M) for b in range(M))
        print(method)
        print('  loadings', ' '.join('%.7f' % x for x in lam))
        print('  se      ', ' '.join('%.7f' % cov[i][i] ** 0.5 for i in range(k)))
        print('  kappa 0 se %.7f' % (1.0 / ((n - 1) * lal)) ** 0.5)
        print('  chi-square %.6f on 4, independence %.6f on 10' % (chi, chi0))


if __name__ == '__main__':
    main()
