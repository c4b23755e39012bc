#!/usr/bin/env python3
"""Offline reference of the LM test of the model the CV4 and RM4 commands
generate in CV, RA and RM analyses (ra_robust_zavcalc_test.cpp), of
one group (S4 below) and of two sharing nothing (S4 and S5, the
information block diagonal: each group's tests its own).

Plain python (no numpy). The matrix analysed: the divisor-N covariances
s and means m of the cases; CV c_ij = s_ij / (m_i m_j), RA r_ij = s_ij +
m_i m_j. The simplex transformation along the fitting order o (a list
of variable indices): y_{o_1} = x_{o_1}, y_{o_k} = x_{o_k} - x_{o_{k-1}},
Y = U S U', each y kept at its variable's own place. The model: V_i = F_i
+ E_i (fixed unit loadings), Sigma = diag(phi) + Psi, phi the factors'
variances, Psi the errors' (co)variances, free on the diagonal and
between errors adjacent in the order (c_k of E_{o_{k-1}} and E_{o_k}),
under the generated constraints, one per error in the order: its
variance plus its covariances with its neighbours' errors is 0 (+1 at
each term). An RM analysis: the raw moments transformed, the means not
(the transformation takes the raw moments' block alone), the intercepts
g of V999 free, F gaining the means' part (m - g)'A(m - g) (A = Sigma^-1
by ML, W by GLS, I by LS), which the fit g = m leaves 0, the intercepts'
expected information 2 w A beside nothing of the covariances'. The fit
over phi and the covariances c (each variance then minus the sum of its
covariances), by Fisher scoring: LS 1/2 tr((Y -
Sigma)^2), ML ln|Sigma| + tr(Y Sigma^-1) - ln|Y| - p, GLS 1/2 tr(((Y -
Sigma) W)^2) with W = Y^-1 held; T = (n - 1) F.
The widened model: the loadings of V_i on F_i beyond their 1 (Sigma's
phi_i then (1 + l_i)^2 phi_i) and the covariances of the errors not
adjacent in the order. I = w H, H the expected Hessian tr(A dS_a A dS_b)
(A = Sigma^-1 by ML, W by GLS, I by LS), s = -w dF, w = (n - 1) / 2, over
the free parameters and the candidates; B the inverse of I over the free
parameters bordered by the constraints' rows C, P its constraint rows;
lambda = P s, each constraint's test lambda_j^2 / (P I P')_jj, change
lambda_j / (P I P')_jj; each candidate's s_c^2 / v, v = I_cc - I_cF B
I_Fc (s_c and I_c conditioned the same way), change s_c / v. Each
constraint's (P I P')_jj and lambda_j are 0 to round-off (an error's
variance enters Sigma as its factor's does), and each loading's v (its
derivative a multiple of its factor's variance's): printed "not
tested" and "not identified". And
(scaled) the robust statistics' scaled chi-square with Gamma of the
moments by the delta method from the cases (CV and RA's Jacobians,
observed_cvrm_robust_reference.py moment_gamma), or that Gamma carried
through the transformation (K Gamma K', K the linear map of the packed
moments to the packed U S U'), the sandwich's robust standard errors
(divisor n - 1) and AGLS's fit (F = e'Gamma^-1 e, the model's matrix
linear in its parameters: a weighted regression) with either Gamma,
and the robust LM test of E3,E1 held (robust_lm).
With "pairwise": the robust statistics of S4P below (pairwise-present,
MISSING=PAIR) by ML, LS and GLS (LS: the printed LS chi-square, the ML
function at the LS estimates less its one-step improvement, U in that
chi-square's normal-theory metric, the sandwich in the identity's
weight; GLS: the weight of the sample's transformed matrix).
Run as: form4_reference.py [pairwise]
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../estimation"))
sys.path.insert(0, here)
from cvrm_groups_reference import det, inverse, moments, mul  # noqa: E402
from observed_cvrm_robust_reference import moment_gamma, pairwise_analysed, pairwise_cases  # noqa: E402

p = 3
pairs = [(i, j) for i in range(p) for j in range(i + 1)]
q = len(pairs)


def analysed(kind, cases):
    if pairwise_cases(cases):
        # Pairwise-present cases: the available-case means and the
        # pairwise covariances (observed_cvrm_robust_reference.py's
        # pairwise_analysed).
        m, s, S = pairwise_analysed(kind, cases)[:3]
        return m, s, S
    m, s = moments(cases)
    if kind == "CV":
        S = [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)]
    else:
        S = [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)]
    return m, s, S


def simplex(order):
    U = [[0.0] * p for _ in range(p)]
    for k, v in enumerate(order):
        U[v][v] = 1.0
        if k > 0:
            U[v][order[k - 1]] = -1.0
    return U


def transform_packed(U):
    """K: packed moments of x to packed moments of U x."""
    K = [[0.0] * q for _ in range(q)]
    for r, (i, j) in enumerate(pairs):
        for a in range(p):
            for b in range(p):
                c = pairs.index((max(a, b), min(a, b)))
                K[r][c] += U[i][a] * U[j][b]
    return K


class Model:
    """The fourth form's parameters: phi (p), the errors' variances (p),
    the adjacent covariances (p - 1), then the candidates: the loadings
    (p), the other errors' covariances."""

    def __init__(self, order, means=False):
        self.order = order
        self.adjacent = [(max(order[k - 1], order[k]), min(order[k - 1], order[k])) for k in range(1, p)]
        self.others = [(i, j) for i in range(p) for j in range(i) if (i, j) not in self.adjacent]
        # An RM analysis: the intercepts g of V999 after the covariances.
        self.means = means
        self.nf = 2 * p + p - 1 + (p if means else 0)
        self.names = (["V%d,F%d" % (i + 1, i + 1) for i in range(p)] +
                      ["E%d,E%d" % (i + 1, j + 1) for i, j in self.others])
        self.count = self.nf + len(self.names)
        # The constraints in the order: the error's variance and its
        # covariances with its neighbours'.
        self.rows = []
        for g, v in enumerate(order):
            r = [0.0] * self.nf
            r[p + v] = 1.0
            for k, pr in enumerate(self.adjacent):
                if v in pr:
                    r[2 * p + k] = 1.0
            self.rows.append(r)

    def sigma(self, t):
        S = [[0.0] * p for _ in range(p)]
        for i in range(p):
            S[i][i] = (1.0 + t[self.nf + i]) ** 2 * t[i] + t[p + i]
        for k, (i, j) in enumerate(self.adjacent + self.others):
            x = t[2 * p + k] if k < p - 1 else t[self.nf + p + k - (p - 1)]
            S[i][j] = S[j][i] = x
        return S

    def derivatives(self, t):
        d = []
        for a in range(self.count):
            E = [[0.0] * p for _ in range(p)]
            if a < p:
                E[a][a] = (1.0 + t[self.nf + a]) ** 2
            elif a < 2 * p:
                E[a - p][a - p] = 1.0
            elif a < 3 * p - 1:
                i, j = self.adjacent[a - 2 * p]
                E[i][j] = E[j][i] = 1.0
            elif a < self.nf:
                pass
            elif a < self.nf + p:
                i = a - self.nf
                E[i][i] = 2.0 * (1.0 + t[a]) * t[i]
            else:
                i, j = self.others[a - self.nf - p]
                E[i][j] = E[j][i] = 1.0
            d.append(E)
        return d

    def mean(self, t):
        return t[3 * p - 1:4 * p - 1] if self.means else []

    def full(self, z, g=()):
        """From the fit's values (phi, then the adjacent covariances) and
        the intercepts g."""
        t = list(z[:p]) + [0.0] * p + list(z[p:]) + list(g) + [0.0] * (self.count - self.nf)
        for v in range(p):
            t[p + v] = -sum(t[2 * p + k] for k, pr in enumerate(self.adjacent) if v in pr)
        return t


def trace_prod(A, B):
    return sum(A[i][j] * B[j][i] for i in range(p) for j in range(p))


def score_and_information(method, model, t, Y, Wg, m=()):
    """The gradient of F, its expected Hessian (the means' block 2 A, A
    the weight; none between the means and the covariances) and the
    gradient's derivative in the packed moments, at t."""
    sig = model.sigma(t)
    A = inverse(sig) if method == "ML" else Wg
    R = [[Y[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
    ARA = mul(mul(A, R), A)
    d = model.derivatives(t)
    Ad = [mul(A, e) for e in d]
    g = [-trace_prod(ARA, e) for e in d]
    H = [[trace_prod(x, y) for y in Ad] for x in Ad]
    if model.means:
        # ML's mean residuals' part, (m - g)'A(m - g), at its fit g = m
        # adds nothing to the covariances' gradient.
        dm = [m[i] - model.mean(t)[i] for i in range(p)]
        for i in range(p):
            a = 3 * p - 1 + i
            g[a] = -2.0 * sum(A[i][j] * dm[j] for j in range(p))
            for j in range(p):
                H[a][3 * p - 1 + j] = 2.0 * A[i][j]
    G = []
    for e in d:
        AeA = mul(mul(A, e), A)
        G.append([-(AeA[i][j] * (1.0 if i == j else 2.0)) for i, j in pairs])
    return g, H, G


def fit_value(method, sig, Y, Wg):
    if method == "ML":
        return math.log(det(sig)) + trace_prod(Y, inverse(sig)) - math.log(det(Y)) - p
    R = [[Y[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
    if method == "GLS":
        RW = mul(R, Wg)
        return 0.5 * trace_prod(RW, RW)
    return 0.5 * trace_prod(R, R)


def fit(method, model, Y, Wg, m=()):
    """Fisher scoring over z = (phi, adjacent covariances) from LS's
    solution (phi the diagonal less the errors' variances, the
    covariances the transformed matrix's); the intercepts, free, fit the
    means (untransformed) exactly, their part of F 0."""
    z = [0.0] * p + [Y[i][j] for i, j in model.adjacent]
    t = model.full(z, m)
    z = [Y[i][i] - t[p + i] for i in range(p)] + z[p:]
    # dt/dz: phi directly, each covariance also minus itself in the two
    # variances it borders.
    nz = len(z)
    Jz = [[0.0] * nz for _ in range(model.count)]
    for i in range(p):
        Jz[i][i] = 1.0
    for k, (i, j) in enumerate(model.adjacent):
        Jz[2 * p + k][p + k] = 1.0
        Jz[p + i][p + k] -= 1.0
        Jz[p + j][p + k] -= 1.0
    for _ in range(200):
        t = model.full(z, m)
        g, H, _ = score_and_information(method, model, t, Y, Wg, m)
        gz = [sum(Jz[a][c] * g[a] for a in range(model.count)) for c in range(nz)]
        Hz = [[sum(Jz[a][c] * H[a][b] * Jz[b][e] for a in range(model.count) for b in range(model.count))
               for e in range(nz)] for c in range(nz)]
        Hi = inverse(Hz)
        step = [sum(Hi[c][e] * gz[e] for e in range(nz)) for c in range(nz)]
        z = [z[c] - step[c] for c in range(nz)]
        if max(abs(x) for x in step) < 1e-14:
            break
    return model.full(z, m)


def lm(kind, method, cases, order, show=True):
    n = len(cases)
    m, s, S = analysed(kind, cases)
    U = simplex(order)
    Y = mul(mul(U, S), [list(r) for r in zip(*U)])
    rm = kind == "RM"
    model = Model(order, rm)
    Wg = inverse(Y) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]
    t = fit(method, model, Y, Wg, m if rm else ())
    sig = model.sigma(t)
    w = (n - 1) / 2.0
    g, H, _ = score_and_information(method, model, t, Y, Wg, m if rm else ())
    I = [[w * x for x in r] for r in H]
    sc = [-w * x for x in g]
    nf = model.nf
    out = {"T": (n - 1) * fit_value(method, sig, Y, Wg), "theta": t[:nf], "Y": Y}
    if show:
        print("%s4 %s order %s: T %.6f, phi %s, error variances %s, adjacent covariances %s%s" % (
            kind, method, "".join("V%d " % (v + 1) for v in order).strip(), out["T"],
            " ".join("%.6f" % x for x in t[:p]), " ".join("%.6f" % x for x in t[p:2 * p]),
            " ".join("%.6f" % x for x in t[2 * p:3 * p - 1]),
            ", intercepts " + " ".join("%.6f" % x for x in model.mean(t)) if rm else ""))
        print("  transformed matrix %s" % " ".join("%.6f" % Y[i][j] for i, j in pairs))
    R = model.rows
    nr = len(R)
    Bi = inverse([[I[a][b] for b in range(nf)] + [R[j][a] for j in range(nr)] for a in range(nf)] +
                 [R[j] + [0.0] * nr for j in range(nr)])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(P[j][a] * sc[a] for a in range(nf)) for j in range(nr)]

    def V(X):
        return [[sum(P[j][a] * X[a][b] * P[k][b] for a in range(nf) for b in range(nf)) for k in range(nr)]
                for j in range(nr)]
    tables = [("NORMAL", I)]
    out["constraints"] = {}
    for name, X in tables:
        Vx = V(X)
        res = []
        for j in range(nr):
            if Vx[j][j] <= 0.0:
                res.append(None)
                if show:
                    print("  %s CONSTR %d not tested (V %.6g)" % (name, j + 1, Vx[j][j]))
            else:
                res.append((lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j]))
                if show:
                    print("  %s CONSTR %d %.6f  change %.6f  (lambda %.6g, V %.6g)" % (
                        name, j + 1, lam[j] ** 2 / Vx[j][j], lam[j] / Vx[j][j], lam[j], Vx[j][j]))
        out["constraints"][name] = res
    out["candidates"] = []
    for c, label in enumerate(model.names):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = sc[a] - sum(I[a][i] * Bi[i][j] * sc[j] for i in range(nf) for j in range(nf))
        if abs(v) < 1e-9 * max(1.0, abs(I[a][a])):
            if show:
                print("  NORMAL %s not identified (v %.3g)" % (label, v))
            continue
        out["candidates"].append((label, r * r / v, r / v))
        if show:
            print("  NORMAL %s %.6f  change %.6f" % (label, r * r / v, r / v))
    return out


def fitted(kind, method, cases, order):
    """One group's transformed matrix and the fit of the fourth form."""
    m, _, S = analysed(kind, cases)
    U = simplex(order)
    Y = mul(mul(U, S), [list(r) for r in zip(*U)])
    model = Model(order)
    Wg = inverse(Y) if method == "GLS" else [[float(i == j) for j in range(p)] for i in range(p)]
    return len(cases), m, S, U, Y, model, Wg, fit(method, model, Y, Wg)


def model_cv_gamma(cases, m, U, K, sig):
    """CV=M: the coefficients' Gamma by the delta method at the model's
    coefficients, the fitted matrix of the transformed moments taken back
    (U^-1 Sigma U^-1'), then carried through the transformation."""
    L = inverse(U)
    C = mul(mul(L, sig), [list(r) for r in zip(*L)])
    G = moment_gamma("CV", cases, m, C, q)
    return mul(mul(K, G), [list(r) for r in zip(*K)])


def scaled(kind, method, cases, order):
    """The Satorra-Zavezed scaled statistic T d / tr(U Gamma), d = 1, U =
    V - V D (D'V D)^-1 D'V over the packed moments, V = 1/2 D_p'(A x A) D_p
    at the fit (D_p the duplication matrix), D the derivatives in the
    fit's own parameters (phi, the adjacent covariances), with Gamma of
    the moments before the transformation and carried through it."""
    n, m, S, U, Y, model, Wg, t = fitted(kind, method, cases, order)
    sig = model.sigma(t)
    Dp = [[0.0] * q for _ in range(p * p)]
    for c, (i, j) in enumerate(pairs):
        Dp[i * p + j][c] = Dp[j * p + i][c] = 1.0

    def normal(A):
        AA = [[A[i][k] * A[j][l] for k in range(p) for l in range(p)] for i in range(p) for j in range(p)]
        return [[0.5 * x for x in r] for r in mul(mul([list(c) for c in zip(*Dp)], AA), Dp)]
    # The fit's weight: ML's at the model, GLS's at the sample's transformed
    # matrix, LS's the identity's; U in that weight (LS: in the metric of
    # its printed chi-square, ML's weight at the LS estimates).
    Vml = normal(inverse(sig))
    V = Vml if method == "ML" else normal(inverse(Y)) if method == "GLS" else normal(
        [[float(i == j) for j in range(p)] for i in range(p)])
    # Each adjacent covariance also moves the two variances it borders.
    d = model.derivatives(t)
    cols = [[d[a][i][j] for i, j in pairs] for a in range(p)]
    for k, (i0, j0) in enumerate(model.adjacent):
        cols.append([d[2 * p + k][i][j] - d[p + i0][i][j] - d[p + j0][i][j] for i, j in pairs])
    Dl = [list(r) for r in zip(*cols)]

    def residual(V):
        VD = mul(V, Dl)
        M = inverse(mul([list(c) for c in zip(*Dl)], VD))
        return M, [[V[a][b] - x for b, x in enumerate(r)]
                   for a, r in enumerate(mul(mul(VD, M), [list(c) for c in zip(*VD)]))]
    M, Uw = residual(V)
    if method == "LS":
        Uw = residual(Vml)[1]
    G0 = moment_gamma(kind, cases, m, S, q)
    K = transform_packed(U)
    G1 = mul(mul(K, G0), [list(r) for r in zip(*K)])
    gammas = [("untransformed", G0), ("transformed", G1)]
    if kind == "CV" and not pairwise_cases(cases):
        gammas.append(("transformed at the model (CV=M)", model_cv_gamma(cases, m, U, K, sig)))
    T = (n - 1) * fit_value(method, sig, Y, Wg)
    if method == "LS":
        # The printed LS chi-square: the ML function at the LS estimates
        # less its one-step improvement (the model linear in its own
        # parameters).
        yv = [Y[i][j] for i, j in pairs]
        sv = [sig[i][j] for i, j in pairs]
        e = [yv[r] - sv[r] for r in range(q)]
        VD = mul(Vml, Dl)
        g = [sum(VD[r][u] * e[r] for r in range(q)) for u in range(len(Dl[0]))]
        Hi = inverse(mul([list(c) for c in zip(*Dl)], VD))
        T = (n - 1) * (fit_value("ML", sig, Y, Wg) - sum(g[a] * Hi[a][b] * g[b] for a in range(len(g))
                                                         for b in range(len(g))))
    # The sandwich of the fit's own parameters, (D'V D)^-1 D'V Gamma V D
    # (D'V D)^-1 / (n - 1), and through dt/dz that of every parameter: the
    # errors' variances are minus the sums of their adjacent covariances.
    Dt = [list(c) for c in zip(*Dl)]
    Jz = [[1.0 if c == a else 0.0 for c in range(2 * p - 1)] for a in range(p)]
    Jz += [[-1.0 if c >= p and v in model.adjacent[c - p] else 0.0 for c in range(2 * p - 1)] for v in range(p)]
    Jz += [[1.0 if c == p + k else 0.0 for c in range(2 * p - 1)] for k in range(p - 1)]
    names = (["F%d,F%d" % (i + 1, i + 1) for i in range(p)] + ["E%d,E%d" % (i + 1, i + 1) for i in range(p)] +
             ["E%d,E%d" % (i + 1, j + 1) for i, j in model.adjacent])
    for name, G in gammas:
        UG = mul(Uw, G)
        tr = sum(UG[i][i] for i in range(q))
        print("%s4 %s robust, Gamma %s: T %.6f trace %.6f scaled %.6f factor %.6f" % (
            kind, method, name, T, tr, T / tr, 1.0 / tr))
        middle = mul(mul(mul(Dt, V), G), mul(V, Dl))
        Cz = mul(mul(M, middle), M)
        Ct = mul(mul(Jz, Cz), [list(r) for r in zip(*Jz)])
        print("  robust SEs %s" % " ".join("%s %.6f" % (names[a], math.sqrt(Ct[a][a] / (n - 1)))
                                             for a in range(len(names))))


def robust_lm(kind, method, cases, order):
    """The robust LM test of the widened model with E3,E1 (the errors'
    covariance not adjacent in the order) held by a unit row beside the
    generated constraints: B the inverse of I over the free parameters and
    E3,E1 bordered by those rows, P its rows, lambda = P s, V = P M P' with
    M = w^2 G Gamma G' / (n - 1) (G the gradient's derivative in the
    packed moments), E3,E1's lambda^2 / V and change lambda / V, with either
    Gamma; the constraints' V 0 to round-off. An RM analysis's is RA's
    (the intercepts saturate the means)."""
    n, m, S, U, Y, model, Wg, t = fitted(kind, method, cases, order)
    w = (n - 1) / 2.0
    g, H, G = score_and_information(method, model, t, Y, Wg)
    I = [[w * x for x in r] for r in H]
    sc = [-w * x for x in g]
    G0 = moment_gamma(kind, cases, m, S, q)
    K = transform_packed(U)
    G1 = mul(mul(K, G0), [list(r) for r in zip(*K)])
    nf = model.nf
    Q = list(range(nf)) + [nf + p + model.names[p:].index("E3,E1")]
    nq = len(Q)
    R = [r + [0.0] for r in model.rows] + [[0.0] * nf + [1.0]]
    nr = len(R)
    Bi = inverse([[I[a][b] for b in Q] + [R[j][i] for j in range(nr)] for i, a in enumerate(Q)] +
                 [R[j] + [0.0] * nr for j in range(nr)])
    P = [Bi[nq + j][:nq] for j in range(nr)]
    lam = [sum(P[j][i] * sc[a] for i, a in enumerate(Q)) for j in range(nr)]
    for name, Gm in (("untransformed", G0), ("transformed", G1)):
        GG = mul(mul(G, Gm), [list(r) for r in zip(*G)])
        M = [[w * w * x / (n - 1) for x in r] for r in GG]
        V = [[sum(P[j][i] * M[a][b] * P[k][l] for i, a in enumerate(Q) for l, b in enumerate(Q))
              for k in range(nr)] for j in range(nr)]
        print("%s4 %s robust LM, Gamma %s: held E3,E1 %.6f change %.6f, the constraints' V %s" % (
            kind, method, name, lam[-1] ** 2 / V[-1][-1], lam[-1] / V[-1][-1],
            " ".join("%.3g" % V[j][j] for j in range(nr - 1))))


def agls(kind, cases, order):
    """AGLS: F = e'Gamma^-1 e over the packed moments, e = y - sigma. The
    model's matrix is linear in the fit's own parameters (phi, the
    adjacent covariances, each error's variance minus the sum of its
    covariances), sigma = D z, so that the minimum is that of a weighted
    regression, z = (D'W D)^-1 D'W y, W = Gamma^-1; T = (n - 1) F, with
    Gamma of the moments before the transformation and carried through
    it."""
    n = len(cases)
    m, s, S = analysed(kind, cases)
    U = simplex(order)
    Y = mul(mul(U, S), [list(r) for r in zip(*U)])
    y = [Y[i][j] for i, j in pairs]
    model = Model(order)
    d = model.derivatives(model.full([0.0] * (2 * p - 1)))
    cols = [[d[a][i][j] for i, j in pairs] for a in range(p)]
    for k, (i0, j0) in enumerate(model.adjacent):
        cols.append([d[2 * p + k][i][j] - d[p + i0][i][j] - d[p + j0][i][j] for i, j in pairs])
    Dl = [list(r) for r in zip(*cols)]
    Dt = [list(c) for c in zip(*Dl)]
    G0 = moment_gamma(kind, cases, m, S, q)
    K = transform_packed(U)
    G1 = mul(mul(K, G0), [list(r) for r in zip(*K)])
    gammas = [("untransformed", G0), ("transformed", G1)]
    if kind == "CV":
        gammas.append(("transformed at the model (CV=M)", None))
    for name, G in gammas:
        # CV=M: the weight at the model's coefficients, formed again at
        # each turn, to its fixed point.
        z = None
        for _ in range(1 if G is not None else 200):
            if G is None:
                sig = Y if z is None else [[0.0] * p for _ in range(p)]
                if z is not None:
                    for a, (i, j) in enumerate(pairs):
                        sig[i][j] = sig[j][i] = sum(Dl[a][c] * z[c] for c in range(len(z)))
                W = inverse(model_cv_gamma(cases, m, U, K, sig))
            else:
                W = inverse(G)
            WD = mul(W, Dl)
            Wy = [sum(W[a][b] * y[b] for b in range(q)) for a in range(q)]
            M = inverse(mul(Dt, WD))
            z_new = [sum(M[c][e] * sum(Dl[a][e] * Wy[a] for a in range(q)) for e in range(len(Dt)))
                     for c in range(len(Dt))]
            done = z is not None and max(abs(u - v) for u, v in zip(z, z_new)) < 1e-14
            z = z_new
            if done:
                break
        e = [y[a] - sum(Dl[a][c] * z[c] for c in range(len(z))) for a in range(q)]
        F = sum(e[a] * W[a][b] * e[b] for a in range(q) for b in range(q))
        print("%s4 AGLS, Gamma %s: T %.6f, phi %s, adjacent covariances %s" % (
            kind, name, (n - 1) * F, " ".join("%.6f" % x for x in z[:p]), " ".join("%.6f" % x for x in z[p:])))


# Ten cases of a quasi-simplex (x_k = T_k + e_k, T_k = T_{k-1} + d_k),
# whose fits of CV4 and RA4 in the order V1, V2, V3 leave every variance
# inside its bounds (of D10 the errors' variances end at their lower
# bound 0).
S4 = [(6, 7, 10), (6, 4, 8), (7, 7, 4), (7, 4, 5), (4, 4, 6), (6, 6, 12), (8, 9, 10), (3, 2, 5), (5, 7, 9), (3, 3, 6)]
# The second group of two (another ten cases of the same kind): the
# groups share nothing, so that the information is block diagonal and
# each group's tests are its own.
S5 = [(3, 1, 2), (4, 3, 4), (5, 5, 3), (7, 6, 5), (4, 2, 5), (4, 4, 10), (4, 9, 8), (7, 5, 9), (8, 6, 7), (4, 7, 9)]

# S4 and four more cases, four values missing (MISSING=PAIR: the
# available-case means, the pairwise covariances and their pairwise
# Gamma), whose fits of the fourth form by ML leave every variance
# inside its bounds.
S4P = [[6, 7, 10], [6, 4, 8], [7, 7, None], [7, 4, 5], [4, 4, 6], [None, 6, 12], [8, 9, 10], [3, 2, 5], [5, 7, 9],
       [3, 3, 6], [5, 6, 8], [7, None, 11], [4, None, 7], [6, 5, 9]]

if __name__ == "__main__" and sys.argv[1:] == ["pairwise"]:
    # CV4 and RA4 by ML, LS (the printed LS chi-square and U in its
    # metric, scaled's LS) and GLS; RM4's statistics are RA4's (its intercepts fit
    # the untransformed means), their robust standard errors those of the
    # available-case means, sqrt(Gamma_mm / (n - 1)).
    for kind in ("CV", "RA"):
        for method in ("ML", "LS", "GLS"):
            scaled(kind, method, S4P, [0, 1, 2])
    Gm = pairwise_analysed("RM", S4P)[4]
    print("RM4 ML robust SEs of the intercepts %s" % " ".join(
        "%.7f" % math.sqrt(Gm[q + i][q + i] / (len(S4P) - 1)) for i in range(p)))
elif __name__ == "__main__":
    for kind in ("CV", "RA", "RM"):
        for method in ("LS", "ML", "GLS"):
            lm(kind, method, S4, [0, 1, 2])
        if kind != "RM":
            scaled(kind, "ML", S4, [0, 1, 2])
            agls(kind, S4, [0, 1, 2])
            robust_lm(kind, "LS", S4, [0, 1, 2])
    print("The second group:")
    for kind in ("CV", "RA", "RM"):
        for method in ("LS", "ML", "GLS"):
            lm(kind, method, S5, [0, 1, 2])
        if kind != "RM":
            scaled(kind, "ML", S5, [0, 1, 2])
            agls(kind, S5, [0, 1, 2])
            robust_lm(kind, "LS", S5, [0, 1, 2])
