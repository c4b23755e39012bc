#!/usr/bin/env python3
"""Offline reference of the LM test of the models the CV1 and RA1 commands
generate with SE=OBSERVED by ML, GLS and LS, of one group (D10) and of two
(the twenty cases and D10) (ra_robust_zavcalc_test.cpp).

The model, its fit, the constraints' rows and the test itself are those of
observed_cvrm_robust_reference.py (generated_group, lm_generated); here
the observed information and the gradient's derivative in the moments
are formed from the function's analytic derivatives, where that script
takes them by central differences of the function itself (whose steps
are too coarse for RA1 by ML: a Hessian's diagonal element that is 0
comes out -0.0014 there).

Parameters t: the factors' (co)variances phi (packed pairs), then the
loadings' candidates c (Sigma = L Phi L, L = diag(1 + c)). With A =
Sigma^-1, X the analysed matrix, U_r the symmetric unit matrix of pair r,
S_a = dSigma/dt_a and S_ab its second derivatives (exact: Sigma is at
most quadratic in each value):
  ML   F_a = tr(A S_a) - tr(A S_a A X),
       F_ab = tr(A S_ab) - tr(A S_b A S_a) - tr(A S_ab A X)
              + tr(A S_b A S_a A X) + tr(A S_a A S_b A X),
       dF_a/dx_r = -tr(A S_a A U_r);
  GLS  (W the inverse of the sample's analysed matrix, held; LS W = I)
       F_a = -tr((X - Sigma) W S_a W),
       F_ab = tr(S_b W S_a W) - tr((X - Sigma) W S_ab W),
       dF_a/dx_r = -tr(U_r W S_a W).
The observed information is that F'' as the estimation forms it: central
differences of the analytic gradient F', each value stepped by h =
1e-4 max(1, |x|) and by 2h, the quotients extrapolated (4 D_h - D_2h) / 3,
the two values of each off-diagonal element averaged (with --exact the
closed form F_ab instead: of CV1 by ML the loading V2,F2's test 41.062812
where the stepped information gives 41.070908; the coefficients of
variation are small beside the steps of 1e-4).
I = (n - 1)/2 F'', s = -(n - 1)/2 F', M = ((n - 1)/2)^2 G Gamma G' / (n - 1)
(Gamma by the delta method, moment_gamma), LS's normal-theory sandwich with
Gamma at the model under normality.

Run as: observed_first_form_reference.py [--groups] [--exact] [ML|GLS|LS ...]
(ML, GLS and LS when none is named; --groups: the twenty cases and D10).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import observed_cvrm_robust_reference as ref  # noqa: E402

p, q, pairs = ref.p, ref.q, ref.pairs
original_group = ref.generated_group
inverse, trace = ref.inverse, ref.trace


def mul(*Ms):
    out = Ms[0]
    for B in Ms[1:]:
        out = ref.mul(out, B)
    return out


def add(A, B, k=1.0):
    return [[a + k * b for a, b in zip(r, s)] for r, s in zip(A, B)]


def diag(v):
    return [[v[i] if i == j else 0.0 for j in range(len(v))] for i in range(len(v))]


def zeros():
    return [[0.0] * p for _ in range(p)]


def unit(r):
    i, j = pairs[r]
    E = zeros()
    E[i][j] = E[j][i] = 1.0
    return E


def sigma_parts(t):
    """Sigma, its first derivatives S_a and second S_ab over the q + p
    parameters of a CV1 or RA1 model."""
    Phi = zeros()
    for r, (i, j) in enumerate(pairs):
        Phi[i][j] = Phi[j][i] = t[r]
    L = diag([1.0 + t[q + k] for k in range(p)])
    n = q + p
    E = [diag([1.0 if x == k else 0.0 for x in range(p)]) for k in range(p)]
    D1 = [mul(L, unit(r), L) for r in range(q)] + [add(mul(E[k], Phi, L), mul(L, Phi, E[k])) for k in range(p)]
    D2 = [[zeros() for _ in range(n)] for _ in range(n)]
    for r in range(q):
        for k in range(p):
            D2[r][q + k] = D2[q + k][r] = add(mul(E[k], unit(r), L), mul(L, unit(r), E[k]))
    for k in range(p):
        for m_ in range(p):
            D2[q + k][q + m_] = add(mul(E[k], Phi, E[m_]), mul(E[m_], Phi, E[k]))
    return mul(L, Phi, L), D1, D2


def gradient(method, X, t):
    """F' of the function at t (see above)."""
    Sig, D1, _ = sigma_parts(t)
    tr = lambda *Ms: trace(mul(*Ms))
    if method == "ML":
        A = inverse(Sig)
        return [tr(A, D1[a]) - tr(A, D1[a], A, X) for a in range(len(t))]
    W = inverse(X) if method == "GLS" else diag([1.0] * p)
    R = add(X, Sig, -1.0)
    return [-tr(R, W, D1[a], W) for a in range(len(t))]


def stepped_hessian(method, X, t):
    """F'' as the observed information forms it (see above)."""
    n = len(t)
    D = []
    for c in range(n):
        h = 1e-4 * max(1.0, abs(t[c]))
        h = (h - abs(t[c])) + abs(t[c])
        q_ = []
        for k in (h, 2 * h):
            up, dn = t[:], t[:]
            up[c] += k
            dn[c] -= k
            gu, gd = gradient(method, X, up), gradient(method, X, dn)
            q_.append([(a - b) / (2 * k) for a, b in zip(gu, gd)])
        D.append([(4 * a - b) / 3 for a, b in zip(q_[0], q_[1])])
    return [[0.5 * (D[a][b] + D[b][a]) for b in range(n)] for a in range(n)]


def exact_hessian(method, X, t):
    """F'' in closed form (see above)."""
    Sig, D1, D2 = sigma_parts(t)
    tr = lambda *Ms: trace(mul(*Ms))
    n = len(t)
    if method == "ML":
        A = inverse(Sig)
        return [[tr(A, D2[a][b]) - tr(A, D1[b], A, D1[a]) - tr(A, D2[a][b], A, X) +
                 tr(A, D1[b], A, D1[a], A, X) + tr(A, D1[a], A, D1[b], A, X) for b in range(n)] for a in range(n)]
    W = inverse(X) if method == "GLS" else diag([1.0] * p)
    R = add(X, Sig, -1.0)
    return [[tr(D1[b], W, D1[a], W) - tr(R, W, D2[a][b], W) for b in range(n)] for a in range(n)]


EXACT = False


def observed_group(kind, method, cases, order, observed=True):
    """generated_group's keys of one group, with the observed information,
    the score and the middle matrices from the analytic derivatives."""
    g = original_group(kind, method, cases, order, False)
    if not observed:
        return g
    n = len(cases)
    m, s_, X, obs = ref.analysed(kind, cases)
    t0 = [g["theta"][min(order.index(i), order.index(j))] for i, j in pairs] + [0.0] * p
    Sig, D1, _ = sigma_parts(t0)
    tr = lambda *Ms: trace(mul(*Ms))
    if method == "ML":
        A = inverse(Sig)
        G = [[-tr(A, D, A, unit(r)) for r in range(q)] for D in D1]
    else:
        W = inverse(X) if method == "GLS" else diag([1.0] * p)
        G = [[-tr(unit(r), W, D, W) for r in range(q)] for D in D1]
    H = (exact_hessian if EXACT else stepped_hessian)(method, X, t0)
    w = (n - 1) / 2.0
    Gt = [list(c) for c in zip(*G)]
    Gam = ref.moment_gamma(kind, cases, m, X, len(obs))
    out = dict(g)
    out["I"] = [[w * v for v in r] for r in H]
    out["s"] = [-w * v for v in gradient(method, X, t0)]
    out["M"] = [[w * w * v / (n - 1) for v in r] for r in mul(G, Gam, Gt)]
    GN = [[Sig[i][k] * Sig[j][l] + Sig[i][l] * Sig[j][k] for k, l in pairs] for i, j in pairs]
    out["MN"] = [[w * w * v / (n - 1) for v in r] for r in mul(G, GN, Gt)]
    return out


ref.generated_group = observed_group

if __name__ == "__main__":
    args = sys.argv[1:]
    two = "--groups" in args
    EXACT = "--exact" in args
    methods = [a for a in args if a not in ("--groups", "--exact")] or ["ML", "GLS", "LS"]
    # D10's fitting orders: CV (V2, V1, V3), RA (V3, V1, V2).
    for kind, order in (("RA", [2, 0, 1]), ("CV", [1, 0, 2])):
        for method in methods:
            groups = [(ref.D10 + ref.GROUP2, order), (ref.D10, order)] if two else [(ref.D10, order)]
            ref.lm_generated(kind, method, groups, True)
