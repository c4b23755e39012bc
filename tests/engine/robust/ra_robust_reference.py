#!/usr/bin/env python3
"""Offline reference of the robust statistics of ML, GLS and LS fits of an RA
analysis (ANALYSIS=RA, the raw moments r_ij = s_ij + m_i m_j, divisor-N
covariances s and means m, fitted as a covariance structure), RM1 V1 TO
V3 with RM=FR: D10's cases in one group (fitting order V3, V1, V2, as
../estimation/cvrm_estimation_test.cpp's "RA1 ML") and, as two groups
without cross-group constraints, ../estimation/cvrm_groups_reference.py's
groups (its `fitting_order` and `structure`); the statistics of a group
as cv_robust_groups_reference.py's `statistics` forms them.

Plain python (no numpy). Per group (n_g = 10 cases), R the raw moments:
  ML   F = ln|Sigma| + tr(R Sigma^-1) - ln|R| - p, Fisher scoring (the
       model is linear in (a, b, c)); GLS F = 1/2 tr(((R - Sigma) R^-1)^2),
       theta = (D'W D)^-1 D'W r with W the weight of R; T = (n_g - 1) F;
  Gamma = J G J', G the divisor-N covariance of the cases' deviation
       products and deviations, J the delta method's Jacobian of r_ij by
       (s, m): 1 at s_ij, m_j at m_i and m_i at m_j (2 m_i for a variance);
  LS   F = 1/2 tr((R - Sigma)^2), theta = (D'W D)^-1 D'W r with W the
       weight of I; T the printed LS chi-square, the ML function at the
       LS estimates less its one-step improvement (cv_robust_groups_
       reference.py's `ls_chisquare`);
  W    the normal-theory weight 1/2 D'(A x A) D, A = Sigma^-1 (ML),
       R^-1 (GLS) or I (LS's sandwich); U = W - W D (D'W D)^-1 D'W (LS:
       in the metric of its printed chi-square, W of Sigma^-1 at the LS
       estimates; its independence model diag(R) prints ML's chi-square,
       its trace ML's);
tr(U Gamma), tr((U Gamma)^2) (the run's the sums of the groups'), the
residual-based statistic (n_g - 1) e'(G - G D (D'G D)^-1 D'G) e (G =
Gamma^-1, e = sigma - r), the independence model's tr(U0 Gamma), U0 the
diagonal model's residual weight in the weight of diag(r_ii)^-1, and the
sandwich's standard errors sqrt(diag((D'W D)^-1 D'W Gamma W D
(D'W D)^-1) / (n_g - 1)).
With "pairwise": pairwise_moments.py's 16 cases, four values missing,
under MISSING=PAIR, one group: R = s + m m' of their pairwise
covariances s and available-case means m, Gamma = J G J' with G the
pairwise Gamma of (s, m), n = 16 all the cases read; the rest as above.
With "pairwise 2" or "pairwise 3": RM2's or RM3's model of the same
cases, RM1's in the variances along the order (see fit_group).
With "pairwise groups": PAIRWISE and PAIRWISE2 as two groups without
cross-group constraints, each its own pairwise moments, fit and Gamma;
the run's T, traces, residual-based statistic and independence trace the
sums of the groups'.
Run as: ra_robust_reference.py [pairwise [2|3|groups]]
ra_robust_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "../estimation"))
from cv_robust_groups_reference import full as full_of, ls_chisquare, quad, statistics, weight as weight_of  # noqa: E402,E501
from cvrm_groups_reference import D10, GROUP2, fitting_order, inverse, moments, mul, structure  # noqa: E402
from pairwise_moments import PAIRWISE, PAIRWISE2, pairwise_moments, print_groups  # noqa: E402

p = 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)


def weight(Sig):
    return weight_of(Sig, pairs)


def full(v):
    return full_of(v, pairs)


def logdet(A):
    return math.log(A[0][0] * (A[1][1] * A[2][2] - A[1][2] * A[2][1]) - A[0][1] * (A[1][0] * A[2][2] - A[1][2] * A[2][0])
                    + A[0][2] * (A[1][0] * A[2][1] - A[1][1] * A[2][0]))


def group(cases, method):
    n = len(cases)
    m, s = moments(cases)
    dev = [[x[i] - m[i] for i in range(p)] for x in cases]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
    K = q + p
    zbar = [sum(v[u] for v in z) / n for u in range(K)]
    G = [[sum((v[u] - zbar[u]) * (v[w] - zbar[w]) for v in z) / n for w in range(K)] for u in range(K)]
    return fit_group(n, m, s, G, method)


def pairwise_group(method, form=1, cases=PAIRWISE):
    """pairwise_moments.py's cases under MISSING=PAIR: R = s + m m' of the
    pairwise covariances s and the available-case means m, G their
    pairwise Gamma, n all the cases (16; PAIRWISE2's 14)."""
    n, m, sv, G = pairwise_moments(cases, pairs)
    return fit_group(n, m, full(sv), G, method, form)


def fit_group(n, m, s, G, method, form=1):
    Rm = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    r = [Rm[i][j] for i, j in pairs]
    order = fitting_order(Rm, m)
    unit = [structure(order, [1.0 if v == u else 0.0 for v in range(3)], False) for u in range(3)]
    Dm = [[unit[u][i][j] for u in range(3)] for i, j in pairs]

    def sigma(t):
        return [sum(Dm[k][u] * t[u] for u in range(3)) for k in range(q)]

    if method == "ML":
        t = [Rm[o][o] * 0.5 for o in order]
        for _ in range(200):
            W = weight(full(sigma(t)))
            WD = mul(W, Dm)
            H = [[sum(Dm[a][u] * WD[a][v] for a in range(q)) for v in range(3)] for u in range(3)]
            e = [r[k] - sigma(t)[k] for k in range(q)]
            g = [sum(WD[a][u] * e[a] for a in range(q)) for u in range(3)]
            Hi = inverse(H)
            step = [sum(Hi[u][v] * g[v] for v in range(3)) for u in range(3)]
            t = [x + y for x, y in zip(t, step)]
            if max(abs(x) for x in step) < 1e-14:
                break
        Sig = full(sigma(t))
        T = (n - 1) * (logdet(Sig) + sum(Rm[i][j] * inverse(Sig)[j][i] for i in range(p) for j in range(p))
                       - logdet(Rm) - p)
        W = weight(Sig)
    else:
        W = weight(Rm if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)])
        WD = mul(W, Dm)
        Hi = inverse([[sum(Dm[a][u] * WD[a][v] for a in range(q)) for v in range(3)] for u in range(3)])
        b = [sum(WD[a][u] * r[a] for a in range(q)) for u in range(3)]
        t = [sum(Hi[u][v] * b[v] for v in range(3)) for u in range(3)]
        e = [sigma(t)[k] - r[k] for k in range(q)]
        T = (n - 1) * quad(e, W, e) if method == "GLS" else ls_chisquare(Rm, Dm, t, pairs, n)
    sig = sigma(t)
    e = [sig[k] - r[k] for k in range(q)]
    K = q + p
    J = [[0.0] * K for _ in range(q)]
    for u, (i, j) in enumerate(pairs):
        J[u][u] = 1.0
        J[u][q + i] += m[j]
        J[u][q + j] += m[i]
    JG = mul(J, G)
    Gam = [[sum(JG[a][w] * J[b][w] for w in range(K)) for b in range(q)] for a in range(q)]
    if form != 1:
        # RM2's and RM3's model is RM1's in the variances along the order,
        # v_1 = a, v_2 = b - a, v_3 = c - b (sigma(o_k, o_l) = v_1 + ... +
        # v_min(k, l)): the same fit and chi-squares, the sandwich in their
        # own derivatives.
        pos = [order.index(v) for v in range(p)]
        Dm = [[1.0 if u <= min(pos[i], pos[j]) else 0.0 for u in range(3)] for i, j in pairs]
        t = [t[0], t[1] - t[0], t[2] - t[1]]
    # LS: the traces in the normal-theory metric of its printed chi-square.
    out = statistics(W, Dm, Gam, e, Rm, pairs, n, weight(full(sig)) if method == "LS" else None)
    out.update(order=order, theta=t, T=T)
    return out


if __name__ == "__main__" and sys.argv[1:] == ["pairwise", "groups"]:
    for method in ("ML", "GLS", "LS"):
        print_groups(method, [pairwise_group(method, 1, cases) for cases in (PAIRWISE, PAIRWISE2)], 6)
elif __name__ == "__main__" and sys.argv[1:2] == ["pairwise"]:
    form = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    for method in ("ML", "GLS", "LS"):
        g = pairwise_group(method, form)
        print("%s pairwise order %s theta %s T %.9f on 3 df" % (
            method, ["V%d" % (o + 1) for o in g["order"]], " ".join("%.9f" % x for x in g["theta"]), g["T"]))
        print("%s pairwise trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f residual %.9f "
              "independence trace %.10f" % (method, g["t1"], g["t2"], g["T"] * 3 / g["t1"], g["T"] * g["t1"] / g["t2"],
                                            g["t1"] ** 2 / g["t2"], g["res"], g["t0"]))
        print("%s pairwise robust se a b c %s" % (method, " ".join("%.9f" % x for x in g["se"])))
elif __name__ == "__main__":
    for method in ("ML", "GLS", "LS"):
        gs = [group(cases, method) for cases in (D10, GROUP2)]
        for k, g in enumerate(gs):
            print("%s group %d order %s theta %s T %.9f" % (method, k + 1, ["V%d" % (o + 1) for o in g["order"]],
                                                          " ".join("%.9f" % x for x in g["theta"]), g["T"]))
            print("%s group %d trace %.10f trace2 %.10f residual %.9f independence trace %.10f" %
                  (method, k + 1, g["t1"], g["t2"], g["res"], g["t0"]))
            print("%s group %d robust se a b c %s" % (method, k + 1, " ".join("%.9f" % x for x in g["se"])))
        T = sum(g["T"] for g in gs)
        t1 = sum(g["t1"] for g in gs)
        t2 = sum(g["t2"] for g in gs)
        print("%s two groups: T %.9f on 6 df trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f"
              % (method, T, t1, t2, T * 6 / t1, T * t1 / t2, t1 * t1 / t2))
        print("%s two groups: residual %.9f independence trace %.10f" %
              (method, sum(g["res"] for g in gs), sum(g["t0"] for g in gs)))
