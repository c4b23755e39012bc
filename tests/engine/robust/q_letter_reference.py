#!/usr/bin/env python3
"""Offline reference of the LM test of the models the CV1Q, CV2Q and CV3Q
commands generate and of RM1Q's and RM2Q's of an RM analysis
(cv_letters_lm_zavcalc_test.cpp and rm_generated_lm_zavcalc_test.cpp), with the expected information, one group
of four variables.

Plain python (no numpy). The matrix analysed C, c_ij = s_ij / (m_i m_j)
(CV) or the raw moments s + m m' with the means m beside them (RM), s the
divisor-N covariances, along the fitting order o (the run's). Each
variable gains its own error, the variance of the error of the order's
last variable (RM: first) held at zero by the generated constraint
(E,E) = 0:
  CV1Q  V_i = F_i + E_i, the factors' (co)variances Phi free under the
        chain phi_{o_b o_b} = phi_{o_b o_{b+1}}, phi_{o_b o_{c-1}} =
        phi_{o_b o_c} (each constraint +1 at its left term, -1 at its
        right, in the run's order);
  CV2Q  V_{o_k} = F_{o_1} + ... + F_{o_k} + E_{o_k}, the factors
        uncorrelated, their variances free;
  CV3Q  the chain along the factors: F_{o_1} independent, F_{o_k} =
        F_{o_{k-1}} + D_{o_k} by fixed unit paths, V_i = F_i + E_i, the
        variances of F_{o_1} and of the D's free;
  RM1Q, RM2Q  the first two with the intercepts g (the means), tied
        first: g_{o_b} = phi_{o_b o_b} (RM2Q phi_{o_1} + ... + phi_{o_b}).
Sigma = L Phi_F L' + Psi, Phi_F = A Phi A', A = (I - B)^-1 over the
factors (B the chain's paths), Psi the errors' (co)variances. The
candidates (SET=PEE): the fixed unit loadings (and CV3Q's unit paths)
beyond their 1 and the errors' covariances at 0. The fit: ML ln|Sigma| +
tr(C Sigma^-1) - ln|C| - p + e'Sigma^-1 e or LS 1/2 tr((C - Sigma)^2) +
e'e (e the mean residuals, RM), minimised over the null space of the
constraints by Newton steps (central differences), T = (n - 1) F. The
information I = (n - 1)/2 (tr(W Sigma_a W Sigma_b) + 2 mu_a' W mu_b) (W =
Sigma^-1 by ML, I by LS), the score s = (n - 1)/2 (tr(W (C - Sigma) W
Sigma_a) + 2 mu_a' W e + e' W Sigma_a W e (ML)); the bordered inverse of
I over the free parameters and the constraints' rows, P its constraint
rows, lambda = P s, each constraint's test lambda^2 / (P X P')_jj, change
lambda / (P X P')_jj, X = I by ML and by LS of a CV analysis the
multipliers' normal-theory sandwich (not tested where (P X P')_jj is 1e-9
of X's largest or less: releasing it leaves the model unidentified); each
candidate's test r^2 / v, change r / v, v = I_cc - I_cF B_FF I_Fc, r = s_c
- I_cF B_FF s_F. RM1Q and RM2Q describe the same model (phi of RM2Q the
increments of RM1Q's along the order): at the same fit their error
covariances' tests are the same. With observed=True (q_letter_more_reference.py's
observed mode) I is w times the Hessian of the fit function instead.
Run as: q_letter_reference.py.
"""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "../estimation"))
from cvrm_groups_reference import det, inverse, mul, trace  # noqa: E402
from observed_means_reference import grad, hessian  # noqa: E402
from observed_cvrm_reference import extrapolated  # noqa: E402

# Twelve cases of four variables, one a line.
F25 = [[5, 5, 2, 7], [7, 6, 3, 7], [5, 6, 4, 7], [4, 3, 3, 5], [5, 8, 5, 6], [4, 5, 4, 7],
       [5, 4, 3, 9], [7, 8, 6, 8], [5, 3, 3, 4], [7, 7, 4, 7], [5, 3, 2, 4], [4, 5, 5, 7]]
p = 4


def analysed(kind, cases):
    """The matrix analysed (CV c_ij = s_ij / (m_i m_j), RM the raw
    moments s + m m') and the means beside it (RM)."""
    n = len(cases)
    m = [sum(x[i] for x in cases) / n for i in range(p)]
    s = [[sum((x[i] - m[i]) * (x[j] - m[j]) for x in cases) / n for j in range(p)] for i in range(p)]
    if kind == "RM":
        return [[s[i][j] + m[i] * m[j] for j in range(p)] for i in range(p)], m
    return [[s[i][j] / (m[i] * m[j]) for j in range(p)] for i in range(p)], []


def q_model(form, order, rm=False):
    """The free parameters' and candidates' names, the constraints' rows
    over the free ones, Sigma and the means of the values (RM: the
    intercepts g after the variances, tied first, then the chain, the
    error held that of the order's first variable)."""
    last = order[0] if rm else order[-1]
    free, rows = [], []
    if form == 1:
        free = [("P", i, j) for i in range(p) for j in range(i + 1)]
    else:
        free = [("P", i, i) for i in range(p)]
    free += [("E", i, i) for i in range(p)]
    if rm:
        free += [("G", i, 0) for i in range(p)]
    at = {f: k for k, f in enumerate(free)}
    ph = lambda i, j: at[("P", max(i, j), min(i, j))]

    def row(plus, minus=None):
        r = [0.0] * len(free)
        r[plus] += 1.0
        if minus is not None:
            r[minus] -= 1.0
        rows.append(r)
    if rm:
        # The intercept of the order's b-th variable: its factor's variance
        # (RM3Q: F_{o_1}'s, then the D's), RM2Q the sum of the first b.
        for b in range(p):
            v = order[b]
            r = [0.0] * len(free)
            r[at[("G", v, 0)]] = 1.0
            for u in (order[:b + 1] if form == 2 else [v]):
                r[ph(u, u)] -= 1.0
            rows.append(r)
    if form == 1:
        for b in range(p - 1):
            v = order[b]
            row(ph(v, v), ph(v, order[b + 1]))
            for c in range(b + 2, p):
                row(ph(v, order[c - 1]), ph(v, order[c]))
    row(at[("E", last, last)])
    if form == 2:
        loads = [(order[k], order[i]) for k in range(p) for i in range(k + 1)]
    else:
        loads = [(i, i) for i in range(p)]
    cands = [("L", v, f) for v, f in loads]
    if form == 3:
        cands += [("B", order[k], order[k - 1]) for k in range(1, p)]
    cands += [("E", i, j) for i in range(p) for j in range(i)]
    names = ["V%d,F%d" % (c[1] + 1, c[2] + 1) if c[0] == "L" else
             "F%d,F%d" % (c[1] + 1, c[2] + 1) if c[0] == "B" else "E%d,E%d" % (c[1] + 1, c[2] + 1)
             for c in cands]
    everything = free + cands
    nf = len(free)

    def sigma(t):
        L = [[0.0] * p for _ in range(p)]
        IB = [[float(i == j) for j in range(p)] for i in range(p)]
        Ph = [[0.0] * p for _ in range(p)]
        Ps = [[0.0] * p for _ in range(p)]
        for v, f in loads:
            L[v][f] = 1.0
        if form == 3:
            for k in range(1, p):
                IB[order[k]][order[k - 1]] = -1.0
        for k, (kind, i, j) in enumerate(everything):
            x = t[k]
            if kind == "P":
                Ph[i][j] = Ph[j][i] = x
            elif kind == "E" and k < nf:
                Ps[i][i] = x
            elif kind == "E":
                Ps[i][j] = Ps[j][i] = x
            elif kind == "L":
                L[i][j] += x
            elif kind == "B":
                IB[i][j] -= x
        A = inverse(IB)
        PF = mul(mul(A, Ph), [list(r) for r in zip(*A)])
        LPL = mul(mul(L, PF), [list(r) for r in zip(*L)])
        return [[LPL[i][j] + Ps[i][j] for j in range(p)] for i in range(p)]
    def mean(t):
        return [t[at[("G", i, 0)]] for i in range(p)] if rm else []
    return dict(nf=nf, rows=rows, names=names, count=len(everything), sigma=sigma, mean=mean)


def null_space(rows, n):
    """An orthonormal basis of the vectors x with rows x = 0: the rows
    made orthonormal, then each unit vector with them and the basis so far
    projected out."""
    def orthonormal(vectors, against):
        out = []
        for x in vectors:
            for u in against + out:
                c = sum(a * b for a, b in zip(x, u))
                x = [a - c * b for a, b in zip(x, u)]
            norm = math.sqrt(sum(v * v for v in x))
            if norm > 1e-8:
                out.append([v / norm for v in x])
        return out
    return orthonormal([[float(k == a) for a in range(n)] for k in range(n)], orthonormal(rows, []))


def fit_function(method, sig, C, d):
    """ML's, GLS's or LS's function of the matrix analysed C at the model
    matrix sig, the mean residuals d (none without means); GLS's weight
    the inverse of C, held (a CV analysis)."""
    if method == "GLS":
        E = mul([[C[i][j] - sig[i][j] for j in range(p)] for i in range(p)], inverse(C))
        return 0.5 * trace(mul(E, E))
    if method == "ML":
        A = inverse(sig)
        return (math.log(det(sig)) + trace(mul(C, A)) - math.log(det(C)) - p +
                sum(d[i] * A[i][j] * d[j] for i in range(len(d)) for j in range(len(d))))
    E = [[C[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
    return 0.5 * trace(mul(E, E)) + sum(v * v for v in d)


def lm_q(form, method, cases, order, start, kind="CV", observed=False):
    n = len(cases)
    C, m = analysed(kind, cases)
    mdl = q_model(form, order, kind == "RM")
    nf, rows, sigma, mean, count = mdl["nf"], mdl["rows"], mdl["sigma"], mdl["mean"], mdl["count"]
    resid = lambda t: [a - b for a, b in zip(m, mean(t))]
    N = null_space(rows, nf)
    # The start projected onto the constraints (they are homogeneous).
    t0 = [sum(sum(u[b] * start[b] for b in range(nf)) * u[a] for u in N) for a in range(nf)]
    full = lambda z: [t0[a] + sum(z[k] * N[k][a] for k in range(len(N))) for a in range(nf)] + [0.0] * (count - nf)

    def T(z, fit=method):
        sig = sigma(full(z))
        if any(det([r[:k] for r in sig[:k]]) <= 0.0 for k in range(1, p + 1)):
            return float("inf")
        return (n - 1) * fit_function(fit, sig, C, resid(full(z)))

    def descend(z, fit):
        f = lambda u: T(u, fit)
        for _ in range(40):
            g = grad(f, z)
            Hi = inverse(hessian(f, z, 1e-4))
            step = [sum(Hi[a][b] * g[b] for b in range(len(z))) for a in range(len(z))]
            k = 1.0
            while f([z[a] - k * step[a] for a in range(len(z))]) > f(z) + 1e-13 and k > 1e-9:
                k /= 2
            z = [z[a] - k * step[a] for a in range(len(z))]
        return z
    # CV: LS first (quadratic in the values of the first two forms), ML
    # from there; RM's ML from the start.
    z = [0.0] * len(N)
    if kind == "CV" or method == "LS":
        z = descend(z, "LS")
    if method != "LS":
        z = descend(z, method)
    t = full(z)
    sig = sigma(t)
    W = inverse(sig) if method == "ML" else inverse(C) if method == "GLS" else [[float(i == j) for j in range(p)]
                                                                                for i in range(p)]
    d, dm = [], []
    for k in range(count):
        up, dn = t[:], t[:]
        up[k] += 1e-6
        dn[k] -= 1e-6
        A, B = sigma(up), sigma(dn)
        d.append([[(A[i][j] - B[i][j]) / 2e-6 for j in range(p)] for i in range(p)])
        dm.append([(a - b) / 2e-6 for a, b in zip(mean(up), mean(dn))])
    w = (n - 1) / 2.0
    WdW = [mul(mul(W, d[a]), W) for a in range(count)]
    # The means' part: 2 mu_a' W mu_b in the information, 2 mu_a' W e (and
    # by ML e' W Sigma_a W e) in the score, e the mean residuals.
    e = resid(t)
    quad = lambda u, X, v: sum(u[i] * X[i][j] * v[j] for i in range(len(u)) for j in range(len(v)))
    I = [[w * (trace(mul(WdW[a], d[b])) + 2.0 * quad(dm[a], W, dm[b])) for b in range(count)]
         for a in range(count)]
    if observed:
        # The observed information: w times the Hessian of the fit
        # function over all the parameters at the fit (steps 1e-5 and 2e-5
        # extrapolated; q_letter_more_reference.py).
        H = extrapolated(lambda u: fit_function(method, sigma(u), C, resid(u)), t, 1e-5)
        I = [[w * v for v in r] for r in H]
    R = [[C[i][j] - sig[i][j] for j in range(p)] for i in range(p)]
    s = [w * (trace(mul(WdW[a], R)) + 2.0 * quad(dm[a], W, e) + (quad(e, WdW[a], e) if method == "ML" else 0.0))
         for a in range(count)]
    print("%s%dQ %s %s LM, order %s, T %.6f, estimates %s" % (
        "CV" if kind == "CV" else "RM", form, method, "observed" if observed else "expected", " ".join("V%d" % (v + 1) for v in order), T(z),
        " ".join("%.6f" % v for v in t[:nf])))
    nr = len(rows)
    Bi = inverse([[I[a][b] for b in range(nf)] + [r[a] for r in rows] for a in range(nf)] +
                 [r + [0.0] * nr for r in rows])
    P = [Bi[nf + j][:nf] for j in range(nr)]
    lam = [sum(r[a] * s[a] for a in range(nf)) for r in P]
    X = I
    if method == "LS" and kind == "CV":
        # LS's constraints on the multipliers' normal-theory sandwich: the
        # score's covariance w^2 G Gamma_N G' / (n - 1), G = -2 wt D' the
        # gradient's derivative in the moments (wt 1/2 for a variance, 1
        # for a covariance), Gamma_N sigma_ik sigma_jl + sigma_il sigma_jk
        # at the model.
        pairs = [(i, j) for i in range(p) for j in range(i + 1)]
        G = [[-2.0 * (0.5 if i == j else 1.0) * d[a][i][j] for i, j in pairs] for a in range(nf)]
        GN = [[sig[i][k] * sig[j][l] + sig[i][l] * sig[j][k] for k, l in pairs] for i, j in pairs]
        GG = mul(mul(G, GN), [list(c) for c in zip(*G)])
        X = [[w * w * GG[a][b] / (n - 1) for b in range(nf)] for a in range(nf)]
    V = [[sum(r1[a] * X[a][b] * r2[b] for a in range(nf) for b in range(nf)) for r2 in P] for r1 in P]
    top = max(abs(X[a][a]) for a in range(nf))
    for j in range(nr):
        if V[j][j] <= 1e-9 * top:
            print("  CONSTR %d not tested (V %.3g)" % (j + 1, V[j][j]))
        else:
            print("  CONSTR %d %.6f  change %.6f" % (j + 1, lam[j] ** 2 / V[j][j], lam[j] / V[j][j]))
    for c, name in enumerate(mdl["names"]):
        a = nf + c
        v = I[a][a] - sum(I[a][i] * Bi[i][j] * I[j][a] for i in range(nf) for j in range(nf))
        r = s[a] - sum(I[a][i] * Bi[i][j] * s[j] for i in range(nf) for j in range(nf))
        if abs(v) < 1e-9 * max(1.0, abs(I[a][a])):
            print("  %s not identified (v %.3g)" % (name, v))
            continue
        print("  %-6s %.6f  change %.6f" % (name, r * r / v, r / v))
    return dict(t=t, sig=sig, d=d, I=I, s=s, nf=nf, rows=rows, names=mdl["names"], count=count, C=C, m=m)


# Twelve cases of four variables of an RM analysis, one a line.
F30 = [[4, 7, 3, 6], [4, 8, 6, 8], [8, 9, 8, 12], [4, 6, 7, 8], [5, 8, 4, 6], [2, 4, 1, 3],
       [7, 6, 7, 9], [5, 6, 3, 9], [5, 4, 4, 6], [4, 7, 7, 8], [8, 10, 6, 6], [5, 7, 4, 5]]


def starts(form, C, m=(), order=()):
    """Half the diagonal for the factors' variances and the errors' (CV);
    RM: the means along the order for the factors' (RM2Q their
    increments), half the covariances' diagonal for the errors, the means
    for the intercepts (projected onto the constraints)."""
    phi = [(i, j) for i in range(p) for j in range(i + 1)] if form == 1 else [(i, i) for i in range(p)]
    if not m:
        return [0.5 * C[i][i] if i == j else 0.0 for i, j in phi] + [0.5 * C[i][i] for i in range(p)]
    place = {v: k for k, v in enumerate(order)}
    first = lambda i, j: i if place[i] < place[j] else j
    before = lambda i: m[order[place[i] - 1]] if place[i] > 0 else 0.0
    u = [m[first(i, j)] if form == 1 else m[i] - before(i) if form == 2 else m[i] for i, j in phi]
    return u + [0.5 * (C[i][i] - m[i] * m[i]) for i in range(p)] + list(m)


if __name__ == "__main__":
    C = analysed("CV", F25)[0]
    # The run's fitting orders: CV V4, V1, V2, V3; RM V1, V3, V2, V4.
    for form in (1, 2, 3):
        for method in ("ML", "LS", "GLS"):
            lm_q(form, method, F25, [3, 0, 1, 2], starts(form, C))
    C, m = analysed("RM", F30)
    for form in (1, 2):
        lm_q(form, "ML", F30, [0, 2, 1, 3], starts(form, C, m, [0, 2, 1, 3]), "RM")
