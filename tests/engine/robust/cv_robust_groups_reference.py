#!/usr/bin/env python3
"""Offline reference of the robust statistics of ML, GLS and LS fits of a CV
analysis (ANALYSIS=CV, CV1) of two groups fitted together without
cross-group constraints: ../estimation/cvrm_groups_reference.py's groups
(group 1 the D10 cases, group 2 D10 with V1 and V3 raised by 1 and its
columns taken as (V3, V1, V2)), each in its own fitting order (that
script's `fitting_order`, its ML fit `fit`, its CV pieces `cv_moments`).

Plain python (no numpy). Per group g (n_g = 10 cases), C_g the sample
coefficients c_ij = s_ij / (m_i m_j) (divisor-N covariances s, means m):
  ML   the script's fit; GLS F = 1/2 tr(((C - Sigma) C^-1)^2), the model
       linear in (a, b, c), so theta = (D'W D)^-1 D'W c with W the weight
       of C; T_g = (n_g - 1) F;
  Gamma_g = J G J', G the divisor-N covariance of the cases' deviation
       products and deviations, J the delta method's Jacobian of c_ij by
       (s, m) at the sample coefficients (the data pass's) or at the
       model's sigma_ij (/TECHNICAL CV=M at the final coefficients);
  LS   theta = (D'W D)^-1 D'W c with W the weight of I; T_g the printed
       LS chi-square, the ML function at the LS estimates less its
       one-step improvement (`ls_chisquare`);
  W    the normal-theory weight 1/2 D'(A x A) D, A = Sigma^-1 (ML),
       C^-1 (GLS) or I (LS: its sandwich);
  U = W - W D (D'W D)^-1 D'W (LS: in the metric of its printed
       chi-square, W of Sigma^-1 at the LS estimates; its independence
       model diag(C) prints ML's chi-square, so its trace is ML's);
the run's T = sum T_g, tr(U Gamma) = sum of the groups' (no parameter is
shared, so U is block-diagonal), tr((U Gamma)^2) likewise, the
residual-based statistic the sum of (n_g - 1) e'(G - G D (D'G D)^-1 D'G) e,
G = Gamma_g^-1, e = sigma - c, the independence model's trace the sum of
tr(U0 Gamma_g), U0 the diagonal model's residual weight in the weight of
diag(c_ii)^-1, and each group's sandwich standard errors
sqrt(diag((D'W D)^-1 D'W Gamma W D (D'W D)^-1) / (n_g - 1)). Group 1's
own values are those of group 1 run alone: by ML cv_robust_reference.py's.
Run as: cv_robust_groups_reference.py
cv_robust_groups_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../estimation"))
from cvrm_groups_reference import D10, GROUP2, cv_moments, cv_weight, det, fit, inverse, mul  # noqa: E402


def weight(Sig, pairs):
    A = inverse(Sig)
    W = [[0.0] * len(pairs) for _ in pairs]
    for a, (i, j) in enumerate(pairs):
        for b, (k, l) in enumerate(pairs):
            v = A[i][k] * A[j][l] + A[i][l] * A[j][k]
            if i == j:
                v *= 0.5
            if k == l:
                v *= 0.5
            W[a][b] = v
    return W


def full(v, pairs):
    F = [[0.0] * 3 for _ in range(3)]
    for k, (i, j) in enumerate(pairs):
        F[i][j] = F[j][i] = v[k]
    return F


def gamma_cv(m, pairs, G, c):
    """J G J', the inverse of cvrm_groups_reference.py's CV weight."""
    return inverse(cv_weight(m, pairs, G, c))


def quad(x, A, y):
    return sum(x[a] * A[a][b] * y[b] for a in range(len(x)) for b in range(len(y)))


def ls_chisquare(C, Dm, theta, pairs, n):
    """The printed LS chi-square of a covariance-structure group: the ML
    function at the LS estimates less its one-step improvement, (n - 1)
    (F_ML - e'W D (D'W D)^-1 D'W e), W the normal-theory weight of the
    model there, e = c - sigma."""
    q, r3, p = len(pairs), len(Dm[0]), len(C)
    sig = [sum(Dm[r][u] * theta[u] for u in range(r3)) for r in range(q)]
    Sig = full(sig, pairs)
    Si = inverse(Sig)
    F = (math.log(det(Sig)) + sum(C[i][j] * Si[j][i] for i in range(p) for j in range(p)) - math.log(det(C)) - p)
    W = weight(Sig, pairs)
    WD = mul(W, Dm)
    e = [C[i][j] - sig[r] for r, (i, j) in enumerate(pairs)]
    g = [sum(WD[r][u] * e[r] for r in range(q)) for u in range(r3)]
    Hi = inverse([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(r3)] for a in range(r3)])
    return (n - 1) * (F - quad(g, Hi, g))


def statistics(W, Dm, Gam, e, C, pairs, n, Wt=None):
    """The robust statistics of one group: U = W - W D (D'W D)^-1 D'W (in
    Wt's metric if given: an LS fit's traces take that of its printed
    chi-square), tr(U Gamma), tr((U Gamma)^2), the residual-based
    statistic, the independence trace in the weight of diag(C)^-1
    (without C none) and the sandwich's standard errors (divisor n - 1)."""
    q, r3 = len(W), len(Dm[0])

    def residual_weight(W):
        WD = mul(W, Dm)
        Ii = inverse([[sum(Dm[r][a] * WD[r][b] for r in range(q)) for b in range(r3)] for a in range(r3)])
        WDI = mul(WD, Ii)
        return WD, Ii, [[W[a][b] - sum(WDI[a][c] * WD[b][c] for c in range(r3)) for b in range(q)]
                        for a in range(q)]
    WD, Ii, U = residual_weight(W)
    if Wt is not None:
        U = residual_weight(Wt)[2]
    UG = mul(U, Gam)
    t1 = sum(UG[i][i] for i in range(q))
    t2 = sum(UG[i][j] * UG[j][i] for i in range(q) for j in range(q))
    B = mul([list(r) for r in zip(*WD)], mul(Gam, WD))
    cov = mul(mul(Ii, B), Ii)
    Gi = inverse(Gam)
    GD = mul(Gi, Dm)
    h = [sum(GD[r][a] * e[r] for r in range(q)) for a in range(r3)]
    Hi = inverse([[sum(Dm[r][a] * GD[r][b] for r in range(q)) for b in range(r3)] for a in range(r3)])
    res = (n - 1) * (quad(e, Gi, e) - quad(h, Hi, h))
    t0 = None
    if C is not None:
        p = len(C)
        W0 = weight([[C[i][j] if i == j else 0.0 for j in range(p)] for i in range(p)], pairs)
        K0 = [[1.0 if pairs[r] == (v, v) else 0.0 for v in range(p)] for r in range(q)]
        W0K = mul(W0, K0)
        I0 = inverse([[sum(K0[r][a] * W0K[r][b] for r in range(q)) for b in range(p)] for a in range(p)])
        U0 = [[W0[a][b] - sum(W0K[a][x] * I0[x][y] * W0K[b][y] for x in range(p) for y in range(p))
               for b in range(q)] for a in range(q)]
        t0 = sum(U0[a][b] * Gam[b][a] for a in range(q) for b in range(q))
    se = [math.sqrt(cov[u][u] / (n - 1)) for u in range(r3)]
    return dict(t1=t1, t2=t2, res=res, t0=t0, se=se)


def group(cases, method, jacobian):
    n = len(cases)
    m, pairs, cv, G, C, order, Dm = cv_moments(cases)
    q = len(pairs)
    I3 = [[float(i == j) for j in range(3)] for i in range(3)]
    if method == "ML":
        order_ml, theta, _, T = fit(cases, False)
        assert order_ml == order
    else:
        W = weight(C if method == "GLS" else I3, pairs)
        WD = mul(W, Dm)
        A = [[sum(Dm[r][u] * WD[r][v] for r in range(q)) for v in range(3)] for u in range(3)]
        b = [sum(WD[r][u] * cv[r] for r in range(q)) for u in range(3)]
        Ai = inverse(A)
        theta = [sum(Ai[u][v] * b[v] for v in range(3)) for u in range(3)]
    sig = [sum(Dm[r][u] * theta[u] for u in range(3)) for r in range(q)]
    e = [sig[r] - cv[r] for r in range(q)]
    W = weight(full(sig, pairs) if method == "ML" else C if method == "GLS" else I3, pairs)
    if method == "GLS":
        T = (n - 1) * quad(e, W, e)
    if method == "LS":
        T = ls_chisquare(C, Dm, theta, pairs, n)
    Gam = gamma_cv(m, pairs, G, cv if jacobian == "sample" else sig)
    # LS: the traces in the normal-theory metric of its printed chi-square,
    # the model's weight at the LS estimates.
    out = statistics(W, Dm, Gam, e, C, pairs, n, weight(full(sig, pairs), pairs) if method == "LS" else None)
    out.update(order=order, theta=theta, T=T)
    return out


if __name__ == "__main__":
    for method in ("ML", "GLS", "LS"):
        for jacobian in ("sample", "model"):
            gs = [group(cases, method, jacobian) for cases in (D10, GROUP2)]
            T = sum(g["T"] for g in gs)
            t1 = sum(g["t1"] for g in gs)
            t2 = sum(g["t2"] for g in gs)
            label = "%s %s" % (method, jacobian)
            for k, g in enumerate(gs):
                print("%s group %d order %s theta %s T %.9f trace %.10f" %
                      (label, k + 1, ["V%d" % (o + 1) for o in g["order"]],
                       " ".join("%.9f" % x for x in g["theta"]), g["T"], g["t1"]))
                print("%s group %d trace2 %.10f residual %.9f independence trace %.10f" %
                      (label, k + 1, g["t2"], g["res"], g["t0"]))
                print("%s group %d robust se a b c %s" % (label, k + 1, " ".join("%.9f" % x for x in g["se"])))
            print("%s: T %.9f on 6 df trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f" %
                  (label, T, t1, t2, T * 6 / t1, T * t1 / t2, t1 * t1 / t2))
            print("%s: residual %.9f independence trace %.10f" %
                  (label, sum(g["res"] for g in gs), sum(g["t0"] for g in gs)))
