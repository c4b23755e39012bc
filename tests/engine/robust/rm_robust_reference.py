#!/usr/bin/env python3
"""Offline reference of the robust statistics of ML, GLS and LS fits of an RM
analysis (ANALYSIS=RM: the raw moments r_ij = s_ij + m_i m_j, divisor-N
covariances s, and the means m, fitted in the moment form
[[R + m m', m], [m', 1]]), RM1 V1 TO V3 with RM=FR on D10's cases
(fitting order V3, V1, V2; the intercepts g_i equal to Phi(i, i), as
../estimation/cvrm_estimation_test.cpp's "RM1 ML" and "RM1 GLS"), and
../estimation/cvrm_groups_reference.py's two groups without cross-group
constraints (the run's T and traces the sums of the groups').

Plain python (no numpy). The moments (r, m) (six raw moments, three
means); the model (Phi(theta), g(theta)), linear in (a, b, c):
  ML   ../estimation/cvrm_groups_reference.py's `fit` (T 32.005237);
  GLS  F = 1/2 tr(((R - Phi) R^-1)^2) + (m - g)'R^-1 (m - g), theta the
       weighted least-squares solution; T = (n - 1) F;
  LS   F = 1/2 tr((R - Phi)^2) + (m - g)'(m - g), theta likewise; T the
       printed LS chi-square, the ML function of the moment form at the
       LS estimates less its one-step improvement (`ls_chisquare`), which
       is not defined on D10, Phi being no positive definite matrix there
       (det Phi = a (b - a)(c - b) < 0): "none";
  W    blockdiag(1/2 D'(A x A) D, A), A = Phi^-1 (ML), R^-1 (GLS) or I
       (LS's sandwich); the traces that scale LS's printed chi-square take
       its own normal-theory metric, W of Phi^-1 at the LS estimates, which
       does not exist when Phi is not positive definite there (D10 and
       group 2 both): no traces ("none"), the sandwich alone;
  Gamma = J G J' (RMWGT's Jacobian: 1 at s_ij, m_j at m_i, m_i at m_j;
       1 for a mean), G the divisor-N covariance of the cases' deviation
       products and deviations: the means' block is the sample's own
       covariance S of divisor N, not the raw moments' model matrix;
then cv_robust_groups_reference.py's `statistics` (U, tr(U Gamma),
tr((U Gamma)^2), the residual-based statistic, the sandwich's standard
errors with the divisor n - 1). With ten cases and nine moments Gamma is
singular: no residual-based statistic (the printed value is noise). The
independence model, its means free,
takes the trace over the raw moments alone (ra_robust_reference.py's
1.1109979761).
With "pairwise" (and 2 or 3 for RM2 or RM3): pairwise_group's RM
analysis of pairwise_moments.py's cases under MISSING=PAIR, by ML, GLS
and LS.
With "pairwise groups" (and 2 for RM2): PAIRWISE and PAIRWISE2 as two
groups without cross-group constraints (the run's statistics the sums of
the groups').
Run as: rm_robust_reference.py [pairwise [2|3|groups [2]]]
ra_robust_zavcalc_test.cpp, cv_letters_lm_zavcalc_test.cpp and rm_generated_lm_zavcalc_test.cpp holds its output.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "../estimation"))
from cv_robust_groups_reference import quad, statistics, weight  # noqa: E402
from cvrm_groups_reference import D10, GROUP2, det, fit, fit_matrix, fitting_order, inverse, moments, mul, structure, trace  # noqa: E402,E501
from ra_robust_reference import full, p, pairs, q  # noqa: E402
from pairwise_moments import PAIRWISE, PAIRWISE2, pairwise_moments, print_groups  # noqa: E402


def ls_chisquare(cases, order, theta):
    """The printed LS chi-square: the ML function of the moment form at the
    LS estimates less its one-step improvement, (n - 1) (F - 1/4 g'I^-1 g),
    g the gradient of F = ln|Sigma_a| + tr(S_a Sigma_a^-1) - ln|S_a| - 4 and
    I = 1/2 tr(Sigma_a^-1 dSigma_a Sigma_a^-1 dSigma_b) its information
    (the derivatives by central differences, exact: Sigma_a is quadratic
    in theta)."""
    n = len(cases)
    m, s = moments(cases)
    raw = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    Sa = [[raw[i][j] + m[i] * m[j] for j in range(p)] + [m[i]] for i in range(p)] + [m + [1.0]]
    return ls_chisquare_matrix(Sa, n, order, theta)


def block_weight(A):
    W0 = weight(A, pairs)
    Ai = inverse(A)
    K = q + p
    W = [[0.0] * K for _ in range(K)]
    for a in range(q):
        for b in range(q):
            W[a][b] = W0[a][b]
    for i in range(p):
        for j in range(p):
            W[q + i][q + j] = Ai[i][j]
    return W


def rm_pieces(m, Rm, G):
    """RM1's fitting order, the model's derivatives Dm (Phi over the
    pairs, then g = diag(Phi)), the observed moments (r, m), the model's
    moments at theta and Gamma = J G J' of G, the Gamma of (s, m)."""
    order = fitting_order(Rm, m)
    unit = [structure(order, [1.0 if v == u else 0.0 for v in range(3)], False) for u in range(3)]
    Dm = ([[unit[u][i][j] for u in range(3)] for i, j in pairs] +
          [[unit[u][i][i] for u in range(3)] for i in range(p)])
    obs = [Rm[i][j] for i, j in pairs] + m
    K = q + p

    def model(t):
        return [sum(Dm[r][u] * t[u] for u in range(3)) for r in range(K)]

    J = [[0.0] * K for _ in range(K)]
    for u, (i, j) in enumerate(pairs):
        J[u][u] = 1.0
        J[u][q + i] += m[j]
        J[u][q + j] += m[i]
    for i in range(p):
        J[q + i][q + i] = 1.0
    JG = mul(J, G)
    Gam = [[sum(JG[a][w] * J[b][w] for w in range(K)) for b in range(K)] for a in range(K)]
    return order, Dm, obs, model, Gam


def group(cases, method):
    n = len(cases)
    m, s = moments(cases)
    Rm = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    K = q + p
    dev = [[x[i] - m[i] for i in range(p)] for x in cases]
    z = [[d[i] * d[j] for i, j in pairs] + d for d in dev]
    zbar = [sum(v[u] for v in z) / n for u in range(K)]
    G = [[sum((v[u] - zbar[u]) * (v[w] - zbar[w]) for v in z) / n for w in range(K)] for u in range(K)]
    order, Dm, obs, model, Gam = rm_pieces(m, Rm, G)
    if method == "ML":
        order_ml, theta, _, T = fit(cases, True)
        assert order_ml == order
        W = block_weight(full(model(theta)[:q]))
    else:
        W = block_weight(Rm if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)])
        WD = mul(W, Dm)
        Hi = inverse([[sum(Dm[r][u] * WD[r][v] for r in range(K)) for v in range(3)] for u in range(3)])
        b = [sum(WD[r][u] * obs[r] for r in range(K)) for u in range(3)]
        theta = [sum(Hi[u][v] * b[v] for v in range(3)) for u in range(3)]
        e = [model(theta)[r] - obs[r] for r in range(K)]
        T = (n - 1) * quad(e, W, e) if method == "GLS" else ls_chisquare(cases, order, theta)
    e = [model(theta)[r] - obs[r] for r in range(K)]
    Phi = full(model(theta)[:q])
    normal = method == "LS" and det(Phi) > 0.0 and all(Phi[i][i] > 0.0 for i in range(p))
    out = statistics(W, Dm, Gam, e, None, pairs, n, block_weight(Phi) if normal else None)
    if method == "LS" and not normal:
        out.update(t1=None, t2=None)
    out.update(order=order, theta=theta, T=T, det=det(Phi))
    return out


def form_rows(order, form):
    """The model's derivatives of RM1 (form 1: Phi(o_k, o_l) = theta_min(k,
    l)) or of RM2 and RM3 (Phi(o_k, o_l) = v_1 + ... + v_min(k, l), v_k
    the variance of the k-th factor (RM2) or of the chain's k-th error
    (RM3)): over the pairs, then the intercepts g = diag(Phi) (RM2: the
    sum of the first b factors' variances, RM3: the errors' along the
    chain, the same sums)."""
    pos = [order.index(v) for v in range(p)]

    def row(k):
        return [1.0 if (u == k if form == 1 else u <= k) else 0.0 for u in range(3)]
    return [row(min(pos[i], pos[j])) for i, j in pairs] + [row(pos[i]) for i in range(p)]


def ls_chisquare_matrix(Sa, n, order, theta):
    """ls_chisquare of the moment-form matrix Sa itself (None where the
    model matrix is not positive definite: the ML function is not
    defined)."""
    sig = structure(order, theta, True)
    w = inverse(sig)
    h = 1e-3
    d = []
    for k in range(3):
        up, dn = theta[:], theta[:]
        up[k] += h
        dn[k] -= h
        A, B = structure(order, up, True), structure(order, dn, True)
        d.append([[(A[i][j] - B[i][j]) / (2 * h) for j in range(p + 1)] for i in range(p + 1)])
    r = [[Sa[i][j] - sig[i][j] for j in range(p + 1)] for i in range(p + 1)]
    wrw = mul(mul(w, r), w)
    g = [-sum(wrw[i][j] * d[k][i][j] for i in range(p + 1) for j in range(p + 1)) for k in range(3)]
    info = inverse([[0.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) for b in range(3)] for a in range(3)])
    if det(sig) <= 0.0:
        return None
    F = math.log(det(sig)) + trace(mul(Sa, w)) - math.log(det(Sa)) - (p + 1)
    return (n - 1) * (F - 0.25 * sum(g[a] * info[a][b] * g[b] for a in range(3) for b in range(3)))


def pairwise_group(method, form=1, cases=PAIRWISE):
    """RM1 (RM2, RM3 with `form`) of pairwise_moments.py's cases under
    MISSING=PAIR: R = s + m m'
    of the pairwise covariances s and the available-case means m, fitted
    in the moment form [[R + m m', m], [m', 1]] (ML by Fisher scoring on
    F = ln|Sigma_a| + tr(S_a Sigma_a^-1) - ln|S_a| - 4; LS's printed
    chi-square ls_chisquare's of that matrix, its traces in the metric of
    Phi^-1 at the LS estimates), Gamma = J G J'
    with G the pairwise Gamma of (s, m), the independence model's trace
    over the raw moments alone, n = 16 all the cases. The second and third
    forms are the first's model in the parameters v_1 = a, v_2 = b - a,
    v_3 = c - b: ML's estimates and every chi-square are the first's, the
    sandwich taken in their own derivatives."""
    n, m, sv, G = pairwise_moments(cases, pairs)
    s = full(sv)
    Rm = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    K = q + p
    order, Dm, obs, model, Gam = rm_pieces(m, Rm, G)
    Sa = [[Rm[i][j] + m[i] * m[j] for j in range(p)] + [m[i]] for i in range(p)] + [m + [1.0]]
    if method == "ML":
        theta, T = fit_matrix(Sa, order, m, True, n - 1)[1::2]
        W = block_weight(full(model(theta)[:q]))
    else:
        W = block_weight(Rm if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)])
        WD = mul(W, Dm)
        Hi = inverse([[sum(Dm[r][u] * WD[r][v] for r in range(K)) for v in range(3)] for u in range(3)])
        b = [sum(WD[r][u] * obs[r] for r in range(K)) for u in range(3)]
        theta = [sum(Hi[u][v] * b[v] for v in range(3)) for u in range(3)]
        e = [model(theta)[r] - obs[r] for r in range(K)]
        T = (n - 1) * quad(e, W, e) if method == "GLS" else ls_chisquare_matrix(Sa, n, order, theta)
    e = [model(theta)[r] - obs[r] for r in range(K)]
    Phi = full(model(theta)[:q])
    normal = method == "LS" and det(Phi) > 0.0 and all(Phi[i][i] > 0.0 for i in range(p))
    if form != 1:
        Dm = form_rows(order, form)
        theta = [theta[0], theta[1] - theta[0], theta[2] - theta[1]]
    out = statistics(W, Dm, Gam, e, None, pairs, n, block_weight(Phi) if normal else None)
    if method == "LS" and not normal:
        out.update(t1=None, t2=None)
    # The independence model: the raw moments' block of Gamma in the
    # weight of diag(R)^-1, the variances projected out.
    raw = statistics(weight(Rm, pairs), [row[:] for row in Dm[:q]], [row[:q] for row in Gam[:q]],
                     e[:q], Rm, pairs, n)
    out.update(order=order, theta=theta, T=T, t0=raw["t0"])
    return out


if __name__ == "__main__" and sys.argv[1:3] == ["pairwise", "groups"]:
    form = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    for method in ("ML", "GLS"):
        print_groups(method, [pairwise_group(method, form, cases) for cases in (PAIRWISE, PAIRWISE2)], 12)
elif __name__ == "__main__" and sys.argv[1:2] == ["pairwise"]:
    form = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    for method in ("ML", "GLS", "LS"):
        g = pairwise_group(method, form)
        print("%s pairwise form %d order %s theta %s T %s on 6 df" % (
            method, form, ["V%d" % (o + 1) for o in g["order"]], " ".join("%.9f" % x for x in g["theta"]),
            "none" if g["T"] is None else "%.9f" % g["T"]))
        if g["t1"] is None or g["T"] is None:
            print("%s pairwise: no traces or no chi-square, residual %.9f independence trace %.10f" % (
                method, g["res"], g["t0"]))
        else:
            print("%s pairwise trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f residual %.9f "
                  "independence trace %.10f" % (method, g["t1"], g["t2"], g["T"] * 6 / g["t1"],
                                                g["T"] * g["t1"] / g["t2"], g["t1"] ** 2 / g["t2"], g["res"],
                                                g["t0"]))
        print("%s pairwise robust se a b c %s" % (method, " ".join("%.9f" % x for x in g["se"])))
elif __name__ == "__main__":
    for method in ("ML", "GLS", "LS"):
        gs = [group(cases, method) for cases in (D10, GROUP2)]
        for k, g in enumerate(gs):
            print("%s group %d order %s theta %s T %s" % (method, k + 1, ["V%d" % (o + 1) for o in g["order"]],
                                                        " ".join("%.9f" % x for x in g["theta"]),
                                                        "none" if g["T"] is None else "%.9f" % g["T"]))
            if g["t1"] is None:
                print("%s group %d det Phi %.6g: no traces, residual %.6g" % (method, k + 1, g["det"], g["res"]))
            else:
                print("%s group %d trace %.10f trace2 %.10f residual %.6g" % (method, k + 1, g["t1"], g["t2"],
                                                                             g["res"]))
            print("%s group %d robust se a b c %s" % (method, k + 1, " ".join("%.9f" % x for x in g["se"])))
        if any(g["t1"] is None for g in gs):
            print("%s two groups: no traces" % method)
            continue
        t1 = sum(g["t1"] for g in gs)
        t2 = sum(g["t2"] for g in gs)
        if any(g["T"] is None for g in gs):
            print("%s two groups: trace %.10f trace2 %.10f adjusted_df %.6f" % (method, t1, t2, t1 * t1 / t2))
            continue
        T = sum(g["T"] for g in gs)
        print("%s two groups: T %.9f on 12 df trace %.10f trace2 %.10f scaled %.9f adjusted %.9f adjusted_df %.6f"
              % (method, T, t1, t2, T * 12 / t1, T * t1 / t2, t1 * t1 / t2))
