#!/usr/bin/env python3
"""Plain-python reference of SE=OBSERVED for the CV and RM analyses
(cvrm_estimation_test.cpp): D10's CV1 and RM1 models as
cvrm_groups_reference.py fits them (the matrix analysed from the cases'
covariances of divisor N and means, the fitting order CV=FR or RM=FR), by
ML, F = ln|Sigma| + tr(S Sigma^-1) - ln|S| - p, and by GLS, F = 1/2
tr(((S - Sigma) S^-1)^2) (RM in its moment form: the raw moments R and the
means m against the model's Phi and intercepts g, F = 1/2 tr(((R - Phi)
R^-1)^2) + (m - g)' R^-1 (m - g)). The models are linear in (a, b, c)
(CV1) or nearly (RM1's intercepts enter the raw moments squared), and S
differs from Sigma: the observed information, the Hessian of
T / 2 = (n - 1) F / 2 (n = 10) by central differences at the minimum,
differs from the expected one. The minimum by Newton steps from
cvrm_groups_reference.fit's ML estimates. Prints per case the estimates, the
chi-square T and the standard errors sqrt(diag((H_T / 2)^-1)); for
CV1 and RM1 they equal the expected ones, so last a CV model in which they
differ (factor_case), an RA model that does not fit (raw_moments_case) and
an RM model that does not fit, of D10 and of twenty cases, D10's and
cvrm_groups_reference's shifted second group's (rm_factor_case), with the LM tests of its GLS fit
(rm_lm_case); last these CV, RA and RM models fitted by LS (ls_case).
Run as: observed_cvrm_reference.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cvrm_groups_reference import D10, GROUP2, analysed_matrix, det, fit, inverse, moments, mul, structure, trace  # noqa: E402
from observed_means_reference import grad, hessian  # noqa: E402


def case(rm, method):
    S, order, _ = analysed_matrix(D10, rm)
    p = len(S)

    def F(t):
        sig = structure(order, t, rm)
        if method == "ML":
            return math.log(det(sig)) + trace(mul(S, inverse(sig))) - math.log(det(S)) - p
        if not rm:
            W = inverse(S)
            E = mul([[S[i][j] - sig[i][j] for j in range(p)] for i in range(p)], W)
            return 0.5 * trace(mul(E, E))
        # The moment form: the covariance slot (raw moments) and the means.
        R = [[S[i][j] - S[i][3] * S[j][3] for j in range(3)] for i in range(3)]
        P_ = [[sig[i][j] - sig[i][3] * sig[j][3] for j in range(3)] for i in range(3)]
        W = inverse(R)
        E = mul([[R[i][j] - P_[i][j] for j in range(3)] for i in range(3)], W)
        d = [S[i][3] - sig[i][3] for i in range(3)]
        return 0.5 * trace(mul(E, E)) + sum(d[i] * W[i][j] * d[j] for i in range(3) for j in range(3))

    T = lambda t: 9 * F(t)
    # From the ML estimates of cvrm_groups_reference.fit (Fisher scoring),
    # Newton steps on central differences of T.
    theta = fit(D10, rm)[1]
    for _ in range(30):
        g = grad(T, theta)
        Hi = inverse(hessian(T, theta))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(3)) for a in range(3)]
    # CV's values are small (about 0.07): the default step 1e-4 leaves a
    # truncation error of about 1e-5 in the SEs, 1e-5 does not; RM's (about
    # 5) keep 1e-4, whose rounding error is the smaller there.
    C = inverse([[0.5 * v for v in row] for row in hessian(T, theta, 1e-4 if rm else 1e-5)])
    print("%s %s order %s  chi-square %.6f  |gradient| %.1e" % (
        "RM1" if rm else "CV1", method, order, T(theta), max(abs(v) for v in grad(T, theta))))
    for k in range(3):
        print("  theta %d (V%d)  %.8f  se %.8f" % (k + 1, order[k] + 1, theta[k], math.sqrt(C[k][k])))


def one_factor(S, method):
    """Sigma = l l' + e I of theta = (l, e) and T = 9 F of the 3 x 3 S."""
    sigma = lambda t: [[t[i] * t[j] + (t[3] if i == j else 0.0) for j in range(3)] for i in range(3)]

    def F(t):
        sig = sigma(t)
        if method == "ML":
            return math.log(det(sig)) + trace(mul(S, inverse(sig))) - math.log(det(S)) - 3
        E = mul([[S[i][j] - sig[i][j] for j in range(3)] for i in range(3)], inverse(S))
        return 0.5 * trace(mul(E, E))
    return sigma, lambda t: 9 * F(t)


def factor_case(method):
    # A model in which the two informations differ: the CV matrix (natural
    # order) as one factor of unit variance, loadings l free, the three
    # error variances equal (e): Sigma = l l' + e I, quadratic in l.
    m, s = moments(D10)
    S = [[s[i][j] / (m[i] * m[j]) for j in range(3)] for i in range(3)]
    sigma, T = one_factor(S, method)
    # From a start near the minimum (the expected information's Fisher
    # steps, then Newton steps).
    theta = [0.3, 0.3, 0.4, 0.006]
    for _ in range(30):
        w = inverse(sigma(theta) if method == "ML" else S)
        d = []
        for k in range(4):
            up, dn = theta[:], theta[:]
            up[k] += 1e-7
            dn[k] -= 1e-7
            A, B = sigma(up), sigma(dn)
            d.append([[(A[i][j] - B[i][j]) / 2e-7 for j in range(3)] for i in range(3)])
        info = [[4.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) for b in range(4)] for a in range(4)]
        g = grad(T, theta)
        Ii = inverse(info)
        theta = [theta[a] - 0.5 * sum(Ii[a][b] * g[b] for b in range(4)) for a in range(4)]
    for _ in range(10):
        g = grad(T, theta)
        Hi = inverse(hessian(T, theta, 1e-5))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(4)) for a in range(4)]
    C = inverse([[0.5 * v for v in row] for row in hessian(T, theta, 1e-5)])
    print("CV one factor %s  chi-square %.6f  |gradient| %.1e" % (method, T(theta), max(abs(v) for v in grad(T, theta))))
    for k, name in enumerate(["V1,F1", "V2,F1", "V3,F1", "E"]):
        print("  %-6s %.8f  se %.8f" % (name, theta[k], math.sqrt(C[k][k])))


def extrapolated(T, t, h=1e-3):
    """The Hessian of T with steps h and 2h extrapolated (h = 1e-3 of each
    value: with the raw moments' scale smaller steps lose digits to
    rounding)."""
    H1, H2 = hessian(T, t, h), hessian(T, t, 2 * h)
    return [[(4 * x - y) / 3 for x, y in zip(r1, r2)] for r1, r2 in zip(H1, H2)]


def newton_minimum(T, theta):
    """The minimum of T by Newton steps on central differences."""
    n = len(theta)
    for _ in range(40):
        g = grad(T, theta)
        Hi = inverse(extrapolated(T, theta))
        theta = [theta[a] - sum(Hi[a][b] * g[b] for b in range(n)) for a in range(n)]
    return theta


def sigma_derivatives(sigma, theta, count):
    """dSigma / dtheta_k of the 3 x 3 sigma(theta), k < count."""
    d = []
    for k in range(count):
        up, dn = theta[:], theta[:]
        up[k] += 1e-6
        dn[k] -= 1e-6
        A, B = sigma(up), sigma(dn)
        d.append([[(A[i][j] - B[i][j]) / 2e-6 for j in range(3)] for i in range(3)])
    return d


def raw_moments_case(method):
    # An RA analysis that does not fit: D10's raw moments R = S + m m' (S
    # of divisor N) as one factor of unit variance, loadings l free, the
    # three error variances equal (e): Sigma = l l' + e I. By GLS the two
    # informations differ clearly (by ML only in the fifth digit). The
    # minimum by Newton steps on central differences of T; the Hessian with
    # steps h and 2h extrapolated (extrapolated). Beside it the
    # expected information's standard errors, (n - 1)/2 tr(W dS_a W dS_b)
    # with W = Sigma^-1 (ML) or R^-1 (GLS).
    m, s = moments(D10)
    S = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
    sigma, T = one_factor(S, method)
    theta = newton_minimum(T, [4.7, 5.4, 3.7, 0.2])
    C = inverse([[0.5 * v for v in row] for row in extrapolated(T, theta)])
    w = inverse(sigma(theta) if method == "ML" else S)
    d = sigma_derivatives(sigma, theta, 4)
    E = inverse([[4.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) for b in range(4)] for a in range(4)])
    print("RA one factor %s  chi-square %.6f  |gradient| %.1e" % (method, T(theta), max(abs(v) for v in grad(T, theta))))
    for k, name in enumerate(["V1,F1", "V2,F1", "V3,F1", "E"]):
        print("  %-6s %.8f  se %.8f  expected %.8f" % (name, theta[k], math.sqrt(C[k][k]), math.sqrt(E[k][k])))


def rm_factor_case(method, cases=D10, name="D10"):
    # An RM analysis that does not fit and whose model is not linear: the
    # cases' raw moments R = S + m m' (S of divisor N) with the means m, as
    # one factor of unit variance with the loadings l free, the three error
    # variances fixed at 0.1 and free intercepts g: the moment form
    # [[R + m m', m], [m', 1]] against [[Sigma + g g', g], [g', 1]] with
    # Sigma = l l' + 0.1 I. ML: the function of the 4 x 4 moment matrices;
    # GLS in its central form, 1/2 tr(((R - Sigma) R^-1)^2) + (m - g)' R^-1
    # (m - g). The minimum and the Hessian as in raw_moments_case; beside it
    # the expected information's standard errors, (n - 1) (1/2 tr(W dS_a W
    # dS_b) + dg_a' W dg_b) with W = Sigma^-1 (ML) or R^-1 (GLS).
    m, s = moments(cases)
    R = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
    sigma = lambda t: [[t[i] * t[j] + (0.1 if i == j else 0.0) for j in range(3)] for i in range(3)]

    def F(t):
        sig, g = sigma(t), t[3:]
        d = [m[i] - g[i] for i in range(3)]
        if method == "ML":
            # ln|aug| + tr(A aug^-1) - ln|A| - 4 of the 4 x 4 matrices, in
            # the equal form of their Schur complements (|aug| = |Sigma|,
            # tr(A aug^-1) = tr(R Sigma^-1) + d' Sigma^-1 d + 1), whose
            # rounding is the smaller.
            W = inverse(sig)
            return (math.log(det(sig)) + trace(mul(R, W)) - math.log(det(R)) - 3 +
                    sum(d[i] * W[i][j] * d[j] for i in range(3) for j in range(3)))
        W = inverse(R)
        E = mul([[R[i][j] - sig[i][j] for j in range(3)] for i in range(3)], W)
        return 0.5 * trace(mul(E, E)) + sum(d[i] * W[i][j] * d[j] for i in range(3) for j in range(3))
    T = lambda t: (len(cases) - 1) * F(t)
    theta = newton_minimum(T, [math.sqrt(R[i][i] - 0.1) for i in range(3)] + m)
    C = inverse([[0.5 * v for v in row] for row in extrapolated(T, theta)])
    w = inverse(sigma(theta) if method == "ML" else R)
    d = sigma_derivatives(sigma, theta, 3)
    info = [[0.0] * 6 for _ in range(6)]
    for a in range(3):
        for b in range(3):
            info[a][b] = (len(cases) - 1) / 2 * trace(mul(mul(w, d[a]), mul(w, d[b])))
            info[3 + a][3 + b] = (len(cases) - 1) * w[a][b]
    E = inverse(info)
    print("RM one factor %s %s  chi-square %.6f  |gradient| %.1e" % (name, method, T(theta), max(abs(v) for v in grad(T, theta))))
    for k, label in enumerate(["V1,F1", "V2,F1", "V3,F1", "V1,V999", "V2,V999", "V3,V999"]):
        print("  %-7s %.8f  se %.8f  expected %.8f" % (label, theta[k], math.sqrt(C[k][k]), math.sqrt(E[k][k])))


def rm_lm_case(method="GLS", errors=(0.1, 0.1, 0.1)):
    # The univariate LM tests of rm_factor_case's GLS fit of D10 with the
    # observed information: the model widened by one parameter x at 0 (the
    # covariance of E2 and E3, or E1's variance beyond its fixed 0.1), the
    # gradient d of T / 2 at the GLS estimates and x = 0, LM = d' H^-1 d
    # with H the Hessian of T / 2 of the widened model, the parameter
    # change -(H^-1 d)_x; beside them the expected information's. With
    # "LS" the same of ls_case's LS fit of D10 (W = I, the error variances
    # fixed at `errors`).
    m, s = moments(D10)
    R = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
    W = inverse(R) if method == "GLS" else [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
    for added, (u, v) in (("E3,E2", (1, 2)), ("E1,E1", (0, 0))):
        def sigma(t):
            S = [[t[i] * t[j] + (errors[i] if i == j else 0.0) for j in range(3)] for i in range(3)]
            S[u][v] += t[6]
            if u != v:
                S[v][u] += t[6]
            return S

        def T(t):
            E = mul([[R[i][j] - sigma(t)[i][j] for j in range(3)] for i in range(3)], W)
            d = [m[i] - t[3 + i] for i in range(3)]
            return 9 * (0.5 * trace(mul(E, E)) + sum(d[i] * W[i][j] * d[j] for i in range(3) for j in range(3)))
        t = newton_minimum(lambda x: T(x + [0.0]), [math.sqrt(R[i][i] - 0.1) for i in range(3)] + m) + [0.0]
        d = [0.5 * g for g in grad(T, t)]
        Hi = inverse([[0.5 * h for h in row] for row in extrapolated(T, t)])
        ds = sigma_derivatives(sigma, t, 7)
        info = [[4.5 * trace(mul(mul(W, ds[a]), mul(W, ds[b]))) for b in range(7)] for a in range(7)]
        for a in range(3):
            for b in range(3):
                info[3 + a][3 + b] += 9 * W[a][b]
        Ei = inverse(info)
        for label, C in (("observed", Hi), ("expected", Ei)):
            lm = sum(d[a] * C[a][b] * d[b] for a in range(7) for b in range(7))
            print("RM one factor D10 %s LM %s %s  chi-square %.6f  change %.6f" % (
                method, added, label, lm, -sum(C[6][b] * d[b] for b in range(7))))


def ls_case(kind, cases=D10, name="D10"):
    # One-factor models of D10's CV matrix (CV), raw moments (RA) and raw
    # moments with the means (RM, as in rm_factor_case) fitted by LS, F =
    # 1/2 tr((S - Sigma)^2) (RM: + (m - g)'(m - g)), T = (n - 1) F. The
    # factor's variance 1, the loadings l free; CV and RA: the error
    # variances of V1 and V2 equal (e12), V3's free (e3), Sigma = l l' +
    # diag(e12, e12, e3); RM: the error variances fixed at 1, 0.1 and 3
    # and the intercepts g free. (With equal error variances the LS, GLS
    # and ML minima of such a model share S's eigenvectors and coincide.)
    # The standard errors the sandwich B^-1 M B^-1 with B the Hessian of
    # T / 2 by central differences (observed) or its expected form (n - 1)
    # (1/2 tr(dS_a dS_b) + dg_a' dg_b), and M = (n - 1) (1/2 tr(Sigma dS_a
    # Sigma dS_b) + dg_a' Sigma dg_b), the covariance of the LS gradient
    # were the matrix analysed a normal sample's. The chi-square the ML
    # function's one step from the LS estimates, (n - 1) (F_ML - 1/2 g'
    # K^-1 g), with g and K the gradient and the Hessian of F_ML there by
    # central differences (observed) or K twice its Fisher information
    # (expected).
    n = len(cases)
    m, s = moments(cases)
    if kind == "CV":
        S = [[s[i][j] / (m[i] * m[j]) for j in range(3)] for i in range(3)]
    else:
        S = [[s[i][j] + m[i] * m[j] for j in range(3)] for i in range(3)]
    rm = kind == "RM"
    if rm:
        sigma = lambda t: [[t[i] * t[j] + ([1.0, 0.1, 3.0][i] if i == j else 0.0) for j in range(3)] for i in range(3)]
        count = 6
    else:
        sigma = lambda t: [[t[i] * t[j] + ((t[3] if i < 2 else t[4]) if i == j else 0.0) for j in range(3)]
                           for i in range(3)]
        count = 5

    def F(t, ml):
        sig = sigma(t)
        d = [m[i] - t[3 + i] for i in range(3)] if rm else [0.0] * 3
        if ml:
            W = inverse(sig)
            return (math.log(det(sig)) + trace(mul(S, W)) - math.log(det(S)) - 3 +
                    sum(d[i] * W[i][j] * d[j] for i in range(3) for j in range(3)))
        E = [[S[i][j] - sig[i][j] for j in range(3)] for i in range(3)]
        return 0.5 * trace(mul(E, E)) + sum(v * v for v in d)
    T = lambda t: (n - 1) * F(t, False)
    if kind == "CV":
        start = [0.33, 0.26, 0.42, 0.005, 0.005]
    elif kind == "RA":
        start = [4.7, 5.4, 3.7, 0.2, 0.2]
    else:
        start = [math.sqrt(S[i][i] - 0.1) for i in range(3)] + m
    theta = newton_minimum(T, start)
    # The CV matrix's error variances are about 0.005: steps of 1e-5.
    h = 1e-5 if kind == "CV" else 1e-3
    sig = sigma(theta)
    d = sigma_derivatives(sigma, theta, count)
    dg = [[1.0 if (rm and a == 3 + i) else 0.0 for i in range(3)] for a in range(count)]

    def information(w):
        return [[(n - 1) * (0.5 * trace(mul(mul(w, d[a]), mul(w, d[b]))) +
                            sum(dg[a][i] * w[i][j] * dg[b][j] for i in range(3) for j in range(3)))
                 for b in range(count)] for a in range(count)]
    identity = [[1.0 if i == j else 0.0 for j in range(3)] for i in range(3)]
    M = information(sig)
    forms = []
    for B in ([[0.5 * v for v in row] for row in extrapolated(T, theta, h)], information(identity)):
        Bi = inverse(B)
        forms.append([[sum(Bi[a][r] * M[r][c] * Bi[c][b] for r in range(count) for c in range(count))
                       for b in range(count)] for a in range(count)])
    fml = lambda t: F(t, True)
    g = grad(fml, theta)
    chis = []
    for K in (extrapolated(fml, theta, h), [[2.0 / (n - 1) * v for v in row] for row in information(inverse(sig))]):
        Ki = inverse(K)
        step = sum(g[a] * Ki[a][b] * g[b] for a in range(count) for b in range(count))
        chis.append((n - 1) * (fml(theta) - 0.5 * step))
    print("%s one factor %s LS  chi-square observed %.6f  expected %.6f  |gradient| %.1e" % (
        kind, name, chis[0], chis[1], max(abs(v) for v in grad(T, theta))))
    labels = ["V1,F1", "V2,F1", "V3,F1"] + (["V1,V999", "V2,V999", "V3,V999"] if rm else ["E1,E2", "E3"])
    for k, label in enumerate(labels):
        print("  %-7s %.8f  se %.8f  expected %.8f" % (
            label, theta[k], math.sqrt(forms[0][k][k]), math.sqrt(forms[1][k][k])))

if __name__ == "__main__":
    for rm in (False, True):
        for method in ("ML", "GLS"):
            case(rm, method)
    for method in ("ML", "GLS"):
        factor_case(method)
    for method in ("ML", "GLS"):
        raw_moments_case(method)
    for method in ("ML", "GLS"):
        rm_factor_case(method)
        rm_factor_case(method, D10 + GROUP2, "D10 and shifted")
    rm_lm_case()
    for kind in ("CV", "RA", "RM"):
        ls_case(kind)
        ls_case(kind, D10 + GROUP2, "D10 and shifted")
    rm_lm_case("LS", (1.0, 0.1, 3.0))
